// The shell of the view over the home scene: at RESULT one tap on continue
// lets the level loop go on; reached from a level (GAME) it pauses the level
// by switching its objects off and gives them back when it closes.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/ui/Selectable.h"
#include "shop/ShopView.h"
#include "support/TestEngine.h"
#include "ui/views/UIManager.h"

namespace {

using LumaFox::UILayer;
using LumaFox::UIManager;

class ShopViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    manager = UIManager::Instance();
    t.Step();
  }
  ShopView* Push(ShopView::Location location) {
    ShopView::location = location;
    ShopView* shown = nullptr;
    manager->PushView("UI/Views/ShopView", UILayer::FOREGROUND,
                      [&](LumaFox::UIView* v) { shown = dynamic_cast<ShopView*>(v); });
    // The view is shown once the home room has loaded under it (a few frames).
    for (int i = 0; i < 100 && !shown; ++i) t.Step();
    return shown;
  }
  static void Tap(const platform::Ref<platform::GameObject>& button) {
    ASSERT_TRUE(button && button->activeInHierarchy());
    button->GetComponent<platform::Button>()->Press();
  }

  testing_support::TestEngine t;
  UIManager* manager = nullptr;
};

TEST_F(ShopViewTest, AtTheRewardScreenOneTapLetsTheGameGoOn) {
  ShopView* shop = Push(ShopView::Location::RESULT);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->state, ShopView::State::START);
  EXPECT_FALSE(shop->CanGoNext());
  EXPECT_FALSE(shop->backButton->activeSelf());
  t.Step(100);
  EXPECT_FALSE(shop->CanGoNext()) << "it waits for the player";
  Tap(shop->continueButton);
  EXPECT_TRUE(shop->CanGoNext());
}

TEST_F(ShopViewTest, FromALevelItClosesWithItsBackButton) {
  ShopView* shop = Push(ShopView::Location::GAME);
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(shop->continueButton->activeSelf());
  Tap(shop->backButton);
  t.Step(3);
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::FOREGROUND));
}

TEST_F(ShopViewTest, SkippingTheRewardScreenGoesOnWithoutAnAdToShow) {
  ShopView* shop = Push(ShopView::Location::RESULT);
  ASSERT_NE(shop, nullptr);
  shop->Close();
  EXPECT_TRUE(shop->CanGoNext());
}

}  // namespace
