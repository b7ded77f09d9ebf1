// The desktop's simulated ads, through the ad mediation as the game uses it:
// a rewarded video watched to the end pays, one closed early does not, an
// interstitial ends by itself without a window, the banner strip comes and goes.
#include <gtest/gtest.h>

#include "online/ads/AdServices.h"
#include "online/ads/MaxMediation.h"
#include "online/ads/SimulatedAdService.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/QuickAds.h"
#include "support/TestEngine.h"

namespace {

using LumaFox::MaxMediation;
using LumaFox::SDK::SimulatedAdService;

// The real mediation runs over the simulated service, and time moves just by the frames a test
// steps. Tests watch two sides: the service's current ad, which is null when none is up, and the
// callbacks the game handed in.
class SimulatedAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = dynamic_cast<SimulatedAdService*>(LumaFox::SDK::AdServices::Mediation());
    ASSERT_NE(service, nullptr) << "the desktop default is the simulated service";
    mediation = testing_support::StartQuickAds(t);
    ASSERT_TRUE(mediation->IsInitialized());
    ASSERT_TRUE(mediation->IsRewardedVideoReady());
  }

  testing_support::TestEngine t;
  SimulatedAdService* service = nullptr;
  MaxMediation* mediation = nullptr;
};

TEST_F(SimulatedAdsTest, ARewardedVideoWatchedToTheEndPays) {
  std::vector<std::string> log;
  mediation->ShowRewardedVideo([&](bool earned) { log.push_back(earned ? "paid" : "unpaid"); },
                               [&] { log.push_back("closed"); });
  t.Step(2, 0.05f);
  LumaFox::SDK::SimulatedAdView* ad = service->CurrentAd();
  ASSERT_NE(ad, nullptr) << "a full-screen placeholder is up";
  auto* canvas = ad->gameObject()->GetComponent<platform::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(canvas->sortingOrder, 30) << "above every view layer and the fade";
  // Neither callback may run while the ad is still on screen.
  EXPECT_TRUE(log.empty());
  // Turns the ad's length into frames of 0.05 seconds. A five-second ad would take about 100
  // frames; the ten extra, half a second, cover the rounding of the division and the callbacks
  // that follow the end.
  t.Step(static_cast<int>(service->rewardedSeconds / 0.05f) + 10, 0.05f);
  EXPECT_EQ(service->CurrentAd(), nullptr) << "without a window a watched ad closes itself";
  // The close callback comes before the reward callback, and each comes once. Code that pays out
  // on close alone would act before the result is known.
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "paid"}));
}

TEST_F(SimulatedAdsTest, ARewardedVideoClosedEarlyDoesNotPay) {
  std::vector<std::string> log;
  mediation->ShowRewardedVideo([&](bool earned) { log.push_back(earned ? "paid" : "unpaid"); },
                               [&] { log.push_back("closed"); });
  // Twenty frames are one second, which has to stay shorter than rewardedSeconds. Otherwise the ad
  // would end by itself and count as watched; the assertion below catches that.
  t.Step(20, 0.05f);
  ASSERT_NE(service->CurrentAd(), nullptr);
  service->CurrentAd()->Close();
  // Four seconds for the callbacks to arrive. The reward callback is still called after an early
  // close, with false, so the game is not left waiting for an answer.
  t.Step(80, 0.05f);
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "unpaid"}));
  t.Step(20, 0.05f);
  EXPECT_TRUE(mediation->IsRewardedVideoReady()) << "the next one loads";
}

TEST_F(SimulatedAdsTest, AnInterstitialEndsAndCallsBack) {
  bool closed = false;
  t.Step(2, 0.05f);
  mediation->ShowInterstitial([&] { closed = true; });
  t.Step(2, 0.05f);
  ASSERT_NE(service->CurrentAd(), nullptr);
  // The callback marks the end of the interstitial, not its opening, so it must still be unset
  // here.
  EXPECT_FALSE(closed);
  t.Step(static_cast<int>(service->interstitialSeconds / 0.05f) + 10, 0.05f);
  EXPECT_TRUE(closed);
  EXPECT_EQ(service->CurrentAd(), nullptr);
}

TEST_F(SimulatedAdsTest, TheBannerIsAStripAtTheBottomWhileWanted) {
  mediation->ShowBanner();
  t.Step(2, 0.05f);
  platform::GameObject* banner = service->BannerObject();
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->activeSelf());
  platform::Transform* strip = banner->transform()->Find("Strip");
  ASSERT_NE(strip, nullptr);
  auto* rect = dynamic_cast<platform::RectTransform*>(strip);
  ASSERT_NE(rect, nullptr);
  // With both vertical anchors at zero the strip hangs on the bottom edge and does not stretch
  // with the height of the screen.
  EXPECT_EQ(rect->anchorMin().y, 0.0f);
  EXPECT_EQ(rect->anchorMax().y, 0.0f);
  mediation->HideBanner();
  // No frame is stepped in between, so hiding acts at once. The object is switched off and not
  // destroyed, which is why the pointer from above can still be read.
  EXPECT_FALSE(banner->activeSelf());
}

}  // namespace
