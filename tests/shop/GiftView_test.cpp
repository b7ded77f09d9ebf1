// The gift view: the bar grows by a step per egg and tops out at 100; a
// full bar offers an unowned gift item for a rewarded video; the gift is
// owned as soon as the video pays, even when the unwrapping never reports its
// end; a cancelled offer stays for the next egg; and the shop then lands on
// the gift.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "shop/ShopGridFixture.h"
#include "platform/physics3d/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "shop/home/ShopScene.h"
#include "views/GiftView.h"

namespace {

using namespace shop_test;
using GiftState = GiftView::State;

class GiftViewTest : public ShopGridTest {
 protected:
  void SetUp() override {
    ShopGridTest::SetUp();
    app->gameParameters->data.giftProgressLevelInc = 5;
  }
  GiftView* OpenGift() {
    GiftView* shown = nullptr;
    manager->PushView("UI/Views/GiftView", LumaFox::UILayer::FOREGROUND,
                      [&](LumaFox::UIView* v) { shown = dynamic_cast<GiftView*>(v); });
    for (int i = 0; i < 100 && !shown; ++i) t.Step();
    return shown;
  }
  bool StepUntil(const std::function<bool()>& done, int frames = 1000) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      t.Step();
    }
    return done();
  }
  bool Closed() { return manager->IsLayerEmpty(LumaFox::UILayer::FOREGROUND) && manager->IsReady(); }
  // Owns every gift item but `keep` (all of them when it is empty).
  void OwnGiftsBut(const ShopItemPtr& keep) {
    for (const ShopItemPtr& item : app->Shop().Items())
      if (item->currency == "gift" && item != keep) app->SaveShopItemData(item, false);
  }
  // The reward screen with a full bar and `gift` the one unowned gift: the
  // gift view is open over it, offering `gift`. Returns the reward screen.
  ShopView* RewardWithGiftOffered(const ShopItemPtr& gift, GiftView*& gifts) {
    OwnGiftsBut(gift);
    app->SetGiftProgress(100);
    app->SetShowGiftView(true);
    ShopView* shop = Open(ShopView::Location::RESULT);
    if (!shop) return nullptr;
    gifts = nullptr;
    if (!StepUntil([&] {
          gifts = manager->GetActiveView<GiftView>(LumaFox::UILayer::FOREGROUND);
          return gifts != nullptr && manager->IsReady();
        }))
      return nullptr;
    return shop;
  }
};

TEST_F(GiftViewTest, TheBarGrowsByOneEggAndTopsOutAtTheTop) {
  struct Case {
    int32_t before;
    int32_t stored;  // the progress once the view opened
    const char* shown;
    GiftState settles;  // after the filling
  } cases[] = {
      {0, 5, "1/20", GiftState::END},
      {50, 55, "11/20", GiftState::END},
      {95, 100, "20/20", GiftState::CHECK},
      {97, 100, "20/20", GiftState::CHECK},  // not 102
      {100, 100, "20/20", GiftState::CHECK},  // already full: offered at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    app->SetGiftProgress(c.before);
    GiftView* view = OpenGift();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(app->GetGiftProgress(), c.stored) << "stored when the view opens";
    EXPECT_EQ(LumaFox::OfflineData::GetInt(GameApplication::GIFT_PROGRESS, -1), c.stored);
    ASSERT_TRUE(StepUntil([&] { return view->state != GiftState::INCREASE_PROGRESS; }));
    EXPECT_EQ(view->state, c.settles);
    EXPECT_EQ(view->progressText->text(), c.shown);
    EXPECT_FLOAT_EQ(view->fillImage->fillAmount(), static_cast<float>(c.stored) / 100.0f);
    const bool offered = c.settles == GiftState::CHECK;
    EXPECT_EQ(view->earnButton->activeSelf(), offered);
    EXPECT_EQ(view->cancelButton->activeSelf(), offered);
    EXPECT_EQ(view->itemImage->gameObject()->activeSelf(), offered);
    if (offered) {
      ASSERT_NE(view->giftItemData, nullptr);
      EXPECT_EQ(view->giftItemData->currency, "gift");
      view->Cancel();
    }
    ASSERT_TRUE(StepUntil([&] { return Closed(); }));
    EXPECT_EQ(app->GetGiftProgress(), c.stored) << "a cancelled offer stays full";
  }
}

TEST_F(GiftViewTest, TheTwentiethEggOffersTheGift) {
  app->SetGiftProgress(0);
  int eggs = 0;
  for (; eggs < 30; ++eggs) {
    GiftView* view = OpenGift();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(StepUntil([&] { return view->state != GiftState::INCREASE_PROGRESS; }));
    const bool offered = view->state == GiftState::CHECK;
    if (offered) view->Cancel();
    ASSERT_TRUE(StepUntil([&] { return Closed(); }));
    if (offered) break;
  }
  EXPECT_EQ(eggs + 1, 20);
}

TEST_F(GiftViewTest, EveryFoundEggJoinsTheEggTotalWhateverTheBarDoes) {
  struct Case {
    const char* what;
    int32_t progress;
    bool giftsLeft;
  } cases[] = {{"the bar fills", 0, true}, {"the bar is full", 100, true}, {"no gift left", 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.giftsLeft) OwnGiftsBut(nullptr);
    app->SetGiftProgress(c.progress);
    const int32_t before = app->GetEggAmount();
    GiftView* view = OpenGift();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(app->GetEggAmount(), before + GiftView::EGGS_PER_FOUND_EGG);
    if (view->state == GiftState::CHECK) view->Cancel();
    ASSERT_TRUE(StepUntil([&] { return Closed(); }));
    EXPECT_EQ(app->GetEggAmount(), before + GiftView::EGGS_PER_FOUND_EGG) << "counted once";
  }
}

TEST_F(GiftViewTest, WithNoGiftLeftTheBarStaysAndTheViewCloses) {
  OwnGiftsBut(nullptr);
  app->SetGiftProgress(40);
  GiftView* view = OpenGift();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->state, GiftState::END);
  EXPECT_EQ(view->giftItemData, nullptr);
  ASSERT_TRUE(StepUntil([&] { return Closed(); }));
  EXPECT_EQ(app->GetGiftProgress(), 40);
}

TEST_F(GiftViewTest, TheGiftIsOwnedWhenTheVideoPays) {
  struct Case {
    const char* what;
    bool rewarded;
    bool runEnds;  // the unwrapping reports its end
  } cases[] = {
      {"rewarded, unwrapped", true, true},
      {"rewarded, the unwrapping never ends", true, false},
      {"not rewarded", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->SetGiftProgress(100);
    ShopView::lastGift.clear();
    GiftView* view = OpenGift();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->state, GiftState::CHECK);
    const ShopItemPtr gift = view->giftItemData;
    ASSERT_NE(gift, nullptr) << "the catalogue has gifts left";
    ASSERT_FALSE(app->HasShopItem(gift));
    if (!c.runEnds) view->giftProgressUI->animator->SetEnabled(false);  // no animation, no end event
    view->OnFinishEarning(c.rewarded);
    EXPECT_EQ(app->HasShopItem(gift), c.rewarded) << "at the reward, before any animation";
    EXPECT_EQ(app->GetGiftProgress(), c.rewarded ? 0 : 100);
    EXPECT_EQ(ShopView::lastGift, c.rewarded ? gift->name : "");
    EXPECT_FALSE(view->earnButton->activeSelf());
    view->OnFinishEarning(c.rewarded);  // a second report changes nothing
    ASSERT_TRUE(StepUntil([&] { return Closed(); }, 600));
    EXPECT_EQ(app->HasShopItem(gift), c.rewarded);
    EXPECT_FALSE(app->IsShowGiftView());
  }
}

TEST_F(GiftViewTest, TheEndOfTheBarsUnwrappingEndsTheEarningAtOnce) {
  app->SetGiftProgress(100);
  GiftView* view = OpenGift();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->state, GiftState::CHECK);
  view->giftProgressUI->End();
  EXPECT_EQ(view->state, GiftState::CHECK) << "an end heard before the unwrapping changes nothing";
  view->giftProgressUI->animator->SetEnabled(false);  // only the call below ends it
  view->OnFinishEarning(true);
  ASSERT_EQ(view->state, GiftState::EARN);
  view->giftProgressUI->End();  // the "Run" animation's last event
  EXPECT_EQ(view->state, GiftState::END);
}

TEST_F(GiftViewTest, WithoutAVideoTheEarnButtonWaitsAndCancelIsAlwaysThere) {
  app->SetGiftProgress(100);
  GiftView* view = OpenGift();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->state, GiftState::CHECK);
  view->Earn();
  EXPECT_EQ(view->state, GiftState::CHECK) << "no video is ready";
  view->Cancel();
  EXPECT_EQ(view->state, GiftState::END);
}

TEST_F(GiftViewTest, AfterTheRewardScreensGiftTheShopLandsOnIt) {
  app->isDebugMode = true;  // the gift's video counts as watched
  const ShopItemPtr gift = app->GetRandomGiftItem();
  ASSERT_NE(gift, nullptr);
  GiftView* gifts = nullptr;
  ShopView* shop = RewardWithGiftOffered(gift, gifts);
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(gifts->state, GiftState::CHECK);
  gifts->Earn();
  EXPECT_TRUE(app->HasShopItem(gift));
  ASSERT_TRUE(StepUntil([&] { return manager->GetActiveView<GiftView>(LumaFox::UILayer::FOREGROUND) == nullptr; }));
  EXPECT_EQ(shop->activeTab, shop->FindTab(gift->category->name)) << "the gift's tab";
  EXPECT_TRUE(shop->itemPanel->IsActive());
  if (gift->category->canChange) {
    EXPECT_EQ(app->GetShopActiveItem(gift->category->name), gift) << "worn";
  }
  EXPECT_TRUE(ShopView::lastGift.empty());
  EXPECT_EQ(shop->state, ShopView::State::START) << "the reward still waits";
  app->isDebugMode = false;
}

// A decoration won over the reward screen stands in its place in the room
// at once (the room then turns to it), and only once.
TEST_F(GiftViewTest, ADecorationWonOnTheRewardScreenStandsInTheRoom) {
  app->isDebugMode = true;  // the gift's video counts as watched
  const ShopItemPtr trophy = app->FindShopItemData("item_trophy");
  ASSERT_NE(trophy, nullptr);
  ASSERT_EQ(trophy->currency, "gift");
  GiftView* gifts = nullptr;
  ShopView* shop = RewardWithGiftOffered(trophy, gifts);
  ASSERT_NE(shop, nullptr);
  ShopScene* room = shop->GetShopScene();
  ASSERT_NE(room, nullptr) << "the reward screen shows the room";
  auto standing = [&] {
    std::vector<platform::Transform*> found;
    for (int i = 0; i < room->itemRoot->childCount(); ++i)
      if (room->itemRoot->GetChild(i)->gameObject()->name == "item_trophy") found.push_back(room->itemRoot->GetChild(i));
    return found;
  };
  ASSERT_TRUE(standing().empty());
  ASSERT_EQ(gifts->giftItemData, trophy);
  gifts->Earn();
  ASSERT_TRUE(app->HasShopItem(trophy));
  ASSERT_EQ(standing().size(), 1u) << "the won decoration is placed, not just owned";
  EXPECT_EQ(standing()[0]->position(), room->GetItemPoint("item_trophy")->position());
  ASSERT_TRUE(StepUntil([&] { return manager->GetActiveView<GiftView>(LumaFox::UILayer::FOREGROUND) == nullptr; }));
  shop->AddItem(trophy);  // bought or handed over again: still one
  EXPECT_EQ(standing().size(), 1u);
  app->isDebugMode = false;
}


// The player's sight of a won decoration: once the gift view has closed and
// the shop has landed on the trophy, the room has turned to it, the trophy
// stands lit in its place within the shot above the item panel, and neither
// front character hides it from the room's camera.
TEST_F(GiftViewTest, TheRoomTurnsToTheWonDecorationAndShowsIt) {
  platform::Screen::SetResolution(540, 960);
  app->isDebugMode = true;  // the gift's video counts as watched
  const ShopItemPtr trophy = app->FindShopItemData("item_trophy");
  ASSERT_NE(trophy, nullptr);
  GiftView* gifts = nullptr;
  ShopView* shop = RewardWithGiftOffered(trophy, gifts);
  ASSERT_NE(shop, nullptr);
  ShopScene* room = shop->GetShopScene();
  ASSERT_NE(room, nullptr);
  const float startAngle = room->cameraAngle;
  gifts->Earn();
  ASSERT_TRUE(StepUntil([&] { return manager->GetActiveView<GiftView>(LumaFox::UILayer::FOREGROUND) == nullptr; }));
  ASSERT_TRUE(shop->IsPanelShown()) << "the shop lands on the gift";
  // The turn and the camera's blend to the shop shot take well under 3 s.
  for (int i = 0; i < 180; ++i) t.Step();
  EXPECT_FALSE(room->autoRotation) << "the turn has ended";
  EXPECT_NE(room->cameraAngle, startAngle) << "the trophy's spot is not straight ahead at the start";

  platform::Transform* spot = room->GetItemPoint("item_trophy");
  ASSERT_NE(spot, nullptr);
  platform::Transform* placed = nullptr;
  for (int i = 0; i < room->itemRoot->childCount(); ++i)
    if (room->itemRoot->GetChild(i)->gameObject()->name == "item_trophy") placed = room->itemRoot->GetChild(i);
  ASSERT_NE(placed, nullptr) << "the won decoration stands in the room";
  EXPECT_TRUE(placed->gameObject()->activeInHierarchy());
  EXPECT_EQ(placed->position(), spot->position());
  bool drawn = false;
  for (platform::Renderer* r : placed->gameObject()->GetComponentsInChildren<platform::Renderer>())
    drawn = drawn || (r->enabled() && r->gameObject()->activeInHierarchy());
  EXPECT_TRUE(drawn) << "the trophy has something to draw";

  // The room's own camera, driven by its rig.
  platform::Camera* eye = room->cameraRoot->gameObject()->GetComponentInChildren<platform::Camera>(true);
  ASSERT_NE(eye, nullptr);
  const platform::Vector3 cup = spot->position() + platform::Vector3(0.0f, 0.7f, 0.0f);
  const platform::Vector3 seen = eye->WorldToViewportPoint(cup);
  EXPECT_GT(seen.z, 0.0f) << "in front of the camera";
  EXPECT_GT(seen.x, 0.2f);
  EXPECT_LT(seen.x, 0.8f);
  EXPECT_GT(seen.y, 0.5f) << "above the item panel, which covers the lower half";
  EXPECT_LT(seen.y, 0.9f) << "below the top bar";
  // Nothing the room carries on its character layers stands in the way.
  const platform::Vector3 from = eye->transform()->position();
  for (const platform::Vector3 aim : {cup, spot->position() + platform::Vector3(0.0f, 0.3f, 0.0f)}) {
    const platform::Vector3 along = aim - from;
    platform::RaycastHit hit;
    const bool blocked = platform::Physics::Raycast(from, along.normalized(), hit, along.magnitude(), room->layerMask);
    EXPECT_FALSE(blocked) << "hidden behind " << (hit.transform ? hit.transform->gameObject()->name : "?");
  }
  app->isDebugMode = false;
}

}  // namespace
