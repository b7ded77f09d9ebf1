// The shop view drawn on the OpenGL backend at phone resolution, closed and
// on each tab: the cash counter's coin, the tiles of a category on the
// sheet, the cash tab's offer. Skipped where no EGL display can be made.
// With LUMAFOX_SHOP_SHOTS=<folder> each frame is also written there as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/render/ImageIO.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "shop/ShopGridFixture.h"
#include "support/ImageProbe.h"
#include "shop/cash/FlyerManager.h"
#include "ui/localization/Localization.h"

namespace {

using namespace shop_test;
using platform::Color32;

// The mean colour around a point given as fractions of the frame (0, 0 the bottom left).
Color32 At(const platform::ImageData& image, float fx, float fy) {
  return testing_support::MeanColour(image, static_cast<int>(fx * static_cast<float>(image.width)),
                                     static_cast<int>(fy * static_cast<float>(image.height)), 2);
}

using testing_support::Describe;

class ShopViewGpu : public ShopGridTest {
 protected:
  // `frames` lets the room's camera finish its blend to a tab's view first.
  bool Shoot(const std::string& name, platform::ImageData& image, int frames = 3) {
    t.Step(frames);
    if (!platform::RenderSystem::Get()->ReadScreen(image)) return false;
    if (const char* dir = std::getenv("LUMAFOX_SHOP_SHOTS")) platform::WritePngFile(std::string(dir) + "/" + name + ".png", image);
    return true;
  }
  // The words of `language` on the buttons, as a player sees them, instead of their text ids.
  void UseLanguage(const char* language) {
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("Localizations/Localization"));
    auto* localization = LumaFox::Localization::Instance();
    ASSERT_NE(localization, nullptr);
    bool loaded = false;
    localization->LoadLanguage(language, true, [&] { loaded = true; });
    for (int i = 0; i < 200 && !loaded; ++i) t.Step();
    ASSERT_TRUE(loaded) << language;
  }
};

TEST_F(ShopViewGpu, TheShopOnEachTab) {
  platform::Screen::SetResolution(540, 960);
  UseLanguage("EN");
  app->playerData->SetCash(2750);
  app->playerData->SetEgg(3);
  ShopView* view = Open();
  ASSERT_NE(view, nullptr);
  std::string error;
  if (!platform::RenderSystem::Get()->UseOffscreenGL(&error)) GTEST_SKIP() << "no EGL context: " << error;
  platform::ImageData image;
  ASSERT_TRUE(Shoot("shop-closed", image));
  const Color32 coin = At(image, 0.55f, 0.955f);
  EXPECT_GT(coin.r, 180) << "the counter's coin " << Describe(coin);
  EXPECT_LT(int{coin.b}, 120) << Describe(coin);

  for (size_t tab = 0; tab < view->tabs.size(); ++tab) {
    SCOPED_TRACE(tab);
    view->SelectTab(static_cast<int>(tab));
    const std::string name = view->tabs[tab].name.empty() ? "cash" : view->tabs[tab].name;
    ASSERT_TRUE(Shoot("shop-" + name, image, 60));
    if (static_cast<int>(tab) == ShopView::CASH_TAB) {
      const Color32 button = At(image, 0.5f, 0.155f);
      EXPECT_GT(int{button.b}, int{button.g} + 20) << "the purple video button " << Describe(button);
    } else {
      // Tiles stand in a row across the sheet: along it, something else than the sheet shows.
      const Color32 sheet = At(image, 0.9f, 0.03f);
      int differing = 0;
      for (float x = 0.05f; x < 1.0f; x += 0.1f) {
        const Color32 c = At(image, x, 0.42f);
        if (std::abs(c.r - sheet.r) + std::abs(c.g - sheet.g) + std::abs(c.b - sheet.b) > 60) ++differing;
      }
      EXPECT_GE(differing, 3) << "tiles over the sheet " << Describe(sheet);
    }
  }
}

}  // namespace

namespace {

TEST_F(ShopViewGpu, FlyingCashHeadsForTheCounter) {
  platform::Screen::SetResolution(540, 960);
  UseLanguage("EN");
  app->playerData->SetCash(100);
  ShopView* view = Open();
  ASSERT_NE(view, nullptr);
  std::string error;
  if (!platform::RenderSystem::Get()->UseOffscreenGL(&error)) GTEST_SKIP() << "no EGL context: " << error;
  FlyerManager* flyers = FlyerManager::Instance();
  ASSERT_NE(flyers, nullptr);
  flyers->SpawnAt({0.5f, 0.3f}, 2000, 0, -1);
  platform::ImageData image;
  t.Step(25);
  ASSERT_TRUE(Shoot("shop-flying-cash", image));
  // Every icon ends on the counter's coin: in the top bar, right of the middle.
  std::vector<AutoFlyItem*> icons;
  for (AutoFlyItem* icon : platform::FindObjectsOfType<AutoFlyItem>())
    if (icon->IsFlying()) icons.push_back(icon);
  ASSERT_FALSE(icons.empty());
  for (AutoFlyItem* icon : icons) {
    const platform::Vector2 size{flyers->canvasRect->rect().width, flyers->canvasRect->rect().height};
    EXPECT_GT(icon->to.y, size.y * 0.4f) << "the counter is at the top";
    EXPECT_GT(icon->to.x, 0.0f) << "right of the middle";
  }
  for (int frame = 0; frame < 600 && app->GetCashAmount() < 2100; ++frame) t.Step();
  EXPECT_EQ(view->cashAmountText->text(), "<sprite=0> 2100");
}

}  // namespace

namespace {

// The reward screen stands over the room: the worn hero shows between the
// title and the buttons, where the view draws nothing of its own.
TEST_F(ShopViewGpu, TheRewardScreenShowsTheRoom) {
  platform::Screen::SetResolution(540, 960);
  UseLanguage("EN");
  ShopView* view = Open(ShopView::Location::RESULT);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetShopScene(), nullptr);
  std::string error;
  if (!platform::RenderSystem::Get()->UseOffscreenGL(&error)) GTEST_SKIP() << "no EGL context: " << error;
  platform::ImageData image;
  ASSERT_TRUE(Shoot("reward", image, 60));
  int blue = 0;  // the default hero's blue shirt, left of the middle
  for (int y = image.height * 2 / 5; y < image.height * 3 / 5; ++y)
    for (int x = image.width / 5; x < image.width / 2; ++x) {
      const Color32 c = image.pixels[static_cast<size_t>(y) * image.width + x];
      if (c.b > c.r + 80 && c.b > 150) ++blue;
    }
  EXPECT_GT(blue, 200) << "the room shows through the reward screen";
}

}  // namespace

#include "views/GiftView.h"

namespace {

// The reward screen on its way, in three languages: the cash offered with
// "take it", the x3 offer once a video is ready, the coin flying to the
// counter; and the gift view filling and offering its gift. The buttons are
// drawn where the view says they are.
TEST_F(ShopViewGpu, TheRewardScreenAndTheGiftOnTheirWay) {
  platform::Screen::SetResolution(540, 960);
  std::string error;
  if (!platform::RenderSystem::Get()->UseOffscreenGL(&error)) GTEST_SKIP() << "no EGL context: " << error;
  platform::Instantiate(platform::Resources::Load<platform::Prefab>("Localizations/Localization"));
  auto* localization = LumaFox::Localization::Instance();
  ASSERT_NE(localization, nullptr);
  platform::ImageData image;
  for (const char* language : {"EN", "JA", "AR"}) {
    SCOPED_TRACE(language);
    bool loaded = false;
    localization->LoadLanguage(language, false, [&] { loaded = true; });
    for (int i = 0; i < 200 && !loaded; ++i) t.Step();
    ASSERT_TRUE(loaded);
    const std::string suffix = std::string("-") + language;
    app->playerData->SetCash(1200);
    ShopView* view = Open(ShopView::Location::RESULT);
    ASSERT_NE(view, nullptr);
    view->cashMultiplier = 3;
    view->UpdateCashMultiplierText();
    view->UpdateCashEarnedDisplay(true);
    ASSERT_TRUE(Shoot("reward-claim" + suffix, image, 40));
    // The take-it button is green, in the lower third.
    const Color32 claim = At(image, 0.5f, (400.0f + 40.0f) / 1920.0f);
    EXPECT_GT(int{claim.g}, int{claim.r} + 40) << Describe(claim);

    view->isRewardedVideoReady = true;
    view->UpdateRewardedVideoStatus();
    ASSERT_TRUE(Shoot("reward-video" + suffix, image, 20));
    const Color32 offer = At(image, 0.5f, (400.0f - 60.0f) / 1920.0f);
    EXPECT_GT(int{offer.r}, int{offer.b} + 60) << "the orange x3 offer " << Describe(offer);

    const platform::ImageData beforeFlying = image;
    view->state = ShopView::State::VIEW_VIDEO;
    view->OnFinishDoubleCash(true);
    ASSERT_TRUE(Shoot("reward-flying" + suffix, image, 8));
    // The cash icon on its way to the counter is drawn where it flies: gold at
    // its middle, above the amount it left.
    platform::GameObject* coin = view->floatingCashIconObject.get();
    ASSERT_NE(coin, nullptr);
    ASSERT_TRUE(coin->activeInHierarchy()) << "the multiplied cash flies to the counter";
    ASSERT_NE(view->floatingCashIcon.get(), nullptr);
    std::array<platform::Vector3, 4> corners;
    static_cast<platform::RectTransform*>(view->floatingCashIcon.get())->GetWorldCorners(corners);
    platform::Canvas* canvas = coin->GetComponentInParent<platform::Canvas>()->rootCanvas();
    const platform::Vector3 a = canvas->WorldToScreen(corners[0]), b = canvas->WorldToScreen(corners[2]);
    const int coinX = static_cast<int>((a.x + b.x) / 2), coinY = static_cast<int>((a.y + b.y) / 2);
    // Gold pixels around the icon, which the frame before the flight did not have there.
    auto goldAround = [&](const platform::ImageData& frame) {
      int n = 0;
      for (int y = coinY - 60; y <= coinY + 60; y += 2)
        for (int x = coinX - 60; x <= coinX + 60; x += 2) {
          const Color32 c = At(frame, static_cast<float>(x) / static_cast<float>(frame.width),
                               static_cast<float>(y) / static_cast<float>(frame.height));
          n += c.r > 190 && c.g > 140 && int{c.b} < int{c.r} - 80 ? 1 : 0;
        }
      return n;
    };
    const int goldNow = goldAround(image), goldBefore = goldAround(beforeFlying);
    EXPECT_GT(goldNow, goldBefore + 40) << "the flying coin shows near " << coinX << ", " << coinY;
    EXPECT_GT(coinY, static_cast<int>(0.3f * static_cast<float>(image.height))) << "it flies up from the amount";
    manager->PopView(LumaFox::UILayer::FOREGROUND);
    t.Step(10);

    app->SetGiftProgress(40);
    manager->PushView("UI/Views/GiftView", LumaFox::UILayer::FOREGROUND);
    ASSERT_TRUE(Shoot("gift-filling" + suffix, image, 30));
    // The bar across the card's middle is filled to 40 %: orange on its left,
    // still dark on its right (two of three probes, for the confetti).
    const float barY = (960.0f - 508.0f) / 960.0f;
    int filled = 0, empty = 0;
    for (float fx : {0.22f, 0.26f, 0.30f}) {
      const Color32 c = At(image, fx, barY);
      filled += c.r > 200 && c.g > 120 && c.b < 90 ? 1 : 0;
    }
    for (float fx : {0.66f, 0.72f, 0.78f}) {
      const Color32 c = At(image, fx, barY);
      empty += int{c.b} > int{c.r} + 10 && c.r < 90 ? 1 : 0;
    }
    EXPECT_GE(filled, 2) << "the filled part " << Describe(At(image, 0.26f, barY));
    EXPECT_GE(empty, 2) << "the part still to fill " << Describe(At(image, 0.72f, barY));
    for (int i = 0; i < 600 && !manager->IsLayerEmpty(LumaFox::UILayer::FOREGROUND); ++i) t.Step();
    app->SetGiftProgress(100);
    manager->PushView("UI/Views/GiftView", LumaFox::UILayer::FOREGROUND);
    ASSERT_TRUE(Shoot("gift-offer" + suffix, image, 40));
    GiftView* gift = manager->GetActiveView<GiftView>(LumaFox::UILayer::FOREGROUND);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->state, GiftView::State::CHECK);
    gift->Cancel();
    for (int i = 0; i < 600 && !manager->IsLayerEmpty(LumaFox::UILayer::FOREGROUND); ++i) t.Step();
  }
}

}  // namespace
