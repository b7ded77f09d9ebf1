// Rewarded videos in the shop, through the desktop's simulated ads: a video
// toward an item's unlock and the free-cash button, with their analytics
// events, the count kept per item, and the flying reward.
#include <gtest/gtest.h>

#include <algorithm>

#include "online/ads/AdServices.h"
#include "online/ads/MaxMediation.h"
#include "online/ads/SimulatedAdService.h"
#include "online/backend/TrackingManager.h"
#include "support/QuickAds.h"
#include "shop/ShopGridFixture.h"
#include "shop/cash/FlyerManager.h"
#include "shop/cash/FreeCashButton.h"

namespace {

using namespace shop_test;
using LumaFox::MaxMediation;
using LumaFox::SDK::SimulatedAdService;

// Drives the shop's video buttons on top of the grid fixture. A test presses a button, then calls
// WatchToTheEnd, and reads the payout or the tracking queue afterwards.
class ShopVideosTest : public ShopGridTest {
 protected:
  // The base fixture comes first, since the rest uses its engine `t`. A failed assertion here
  // keeps the test body from running with a null service or no video loaded.
  void SetUp() override {
    ShopGridTest::SetUp();
    service = dynamic_cast<SimulatedAdService*>(LumaFox::SDK::AdServices::Mediation());
    ASSERT_NE(service, nullptr);
    mediation = testing_support::StartQuickAds(t);
    ASSERT_TRUE(mediation->IsRewardedVideoReady());
  }
  // Lets the ad on screen play to its end.
  void WatchToTheEnd() {
    // Two short frames bring the pressed ad up. It then gets its full length in 0.05 s frames plus
    // ten more, half a second of slack for closing and paying.
    t.Step(2, 0.05f);
    ASSERT_NE(service->CurrentAd(), nullptr) << "an ad is up";
    t.Step(static_cast<int>(service->rewardedSeconds / 0.05f) + 10, 0.05f);
    ASSERT_EQ(service->CurrentAd(), nullptr);
  }
  // A copy of the queue as it stands at the call; events tracked later are not in it.
  static std::vector<std::pair<std::string, std::string>> Events() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : LumaFox::SDK::TrackingManager::Instance()->GetQueue()) out.emplace_back(e.eventName, e.value);
    return out;
  }
  static bool Has(const std::vector<std::pair<std::string, std::string>>& events, const std::string& name,
                  const std::string& value) {
    return std::find(events.begin(), events.end(), std::make_pair(name, value)) != events.end();
  }

  SimulatedAdService* service = nullptr;
  MaxMediation* mediation = nullptr;
};

TEST_F(ShopVideosTest, AWatchedVideoCountsTowardTheUnlock) {
  // The price of a "video" item is a number of videos, here two, which is why the progress reads
  // "1/2" after the first.
  auto items = StockCategory("hat", {{"video", 2}});
  ShopView* view = OpenOn("hat");
  ASSERT_NE(view, nullptr);
  Tile(view, items[0])->SelectItem();
  // Taken before the ad is watched, so both events must come from the press itself.
  const auto events = Events();
  EXPECT_TRUE(Has(events, "rewarded_video_place", "unlock_quib"));
  EXPECT_TRUE(Has(events, "RV_SHOPVIEW_UNLOCK_QUIB", ""));
  WatchToTheEnd();
  EXPECT_EQ(LumaFox::OfflineData::GetInt(items[0]->name + "_video"), 1);
  EXPECT_EQ(Tile(view, items[0])->videoCount, 1);
  EXPECT_EQ(Tile(view, items[0])->progressText->text->text(), "1/2");
  EXPECT_FALSE(app->HasShopItem(items[0]));

  // Forty frames of 0.05 s make two seconds.
  t.Step(40, 0.05f);  // the next video loads
  ASSERT_TRUE(mediation->IsRewardedVideoReady());
  Tile(view, items[0])->SelectItem();
  WatchToTheEnd();
  EXPECT_TRUE(app->HasShopItem(items[0]));
  // The last video both unlocks the hat and puts it on.
  EXPECT_EQ(app->GetShopActiveItem("hat"), items[0]);
  EXPECT_EQ(Tile(view, items[0])->statusType, Status::ACTIVE);
}

TEST_F(ShopVideosTest, TheFreeCashButtonPaysThroughTheFlyingCash) {
  app->playerData->SetCash(10);
  ShopView* view = Open();
  ASSERT_NE(view, nullptr);
  auto buttons = platform::FindObjectsOfType<FreeCashButton>();
  ASSERT_EQ(buttons.size(), 1u);
  FreeCashButton* button = buttons.front();
  ASSERT_TRUE(button->notificationObj);
  EXPECT_TRUE(button->notificationObj->activeSelf()) << "the badge shows while a video is ready";
  EXPECT_EQ(button->CashEarn->text(), "+2,000 <sprite=0>");
  // Created after the cash is set and the shop is open, so it counts just the writes of the
  // payout: one save, however many icons fly.
  SaveCounter saves(app->SaveFilePath());
  button->OnRewardedVideoPressed();
  WatchToTheEnd();
  EXPECT_TRUE(Has(Events(), "free_cash", view->gameObject()->name)) << "with the top view's name";
  EXPECT_FALSE(view->gameObject()->name.empty());
  // The cash arrives with the flight, some frames after the ad ends: 10 + 2,000 = 2,010.
  for (int frame = 0; frame < 600 && app->GetCashAmount() < 2010; ++frame) t.Step();
  EXPECT_EQ(app->GetCashAmount(), 2010);
  EXPECT_EQ(Counter(view), CashText(2010));
  EXPECT_EQ(saves.Writes(), 1);

  // The badge follows the availability while the button shows.
  mediation->RewardedVideoStatusChange.Invoke(false);
  // No frame is stepped after the invoke, so the badge has to change within the callback.
  EXPECT_FALSE(button->notificationObj->activeSelf());
  mediation->RewardedVideoStatusChange.Invoke(true);
  EXPECT_TRUE(button->notificationObj->activeSelf());
}

}  // namespace
