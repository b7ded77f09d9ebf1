// The ad mediation over the scripted SDK: interstitial cool-down and skip
// rules, reload waits after failures, the rewarded video's callbacks and
// reward time limit, the banner's delayed show, ads turned off, and revenue.
#include <cmath>
#include <limits>

#include "AdsFixture.h"
#include "foundation/OfflineData.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"

namespace ads_tests {
namespace {

using LumaFox::SDK::AdInfo;

// ---------------------------------------------------------------- interstitial

struct InterstitialCase {
  // Also becomes the suffix of the generated test name, so it must be unique within the suite and
  // made of letters and digits.
  const char* name;
  float seconds;        // since the SDK was set up
  bool loaded;          // the SDK reported a loaded interstitial
  bool sdkReady;        // and still says it is ready
  bool videoDisplayed;  // a rewarded video was displayed before
  bool adsOff;
  bool shown;
};

// WithParamInterface is used instead of TestWithParam because AdsFixture already derives from
// testing::Test, and a second Test base would make the class ambiguous.
class InterstitialRules : public AdsFixture, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialRules, ShowOrCallBackAtOnce) {
  const InterstitialCase& c = GetParam();
  StartAds();
  if (c.loaded) ads->Loaded(AdFormat::INTERSTITIAL);
  // Cleared after the load report, so the mediation has been told of a loaded ad while the SDK,
  // when asked, says it is not ready.
  if (!c.sdkReady) ads->interstitialReady[kInterstitial] = false;
  if (c.videoDisplayed) ads->Displayed(AdFormat::REWARDED);
  if (c.adsOff) mediation->TurnOffAds();
  // Half-second frames add up exactly in binary, which the boundary rows need: 90 seconds is 180
  // frames and 90.5 is 181. Frames of 0.1 would collect rounding errors and could land on either
  // side of the limit.
  Wait(c.seconds, 0.5f);

  int closed = 0;
  mediation->ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(ads->CallCount("ShowInterstitial"), c.shown ? 1 : 0);
  EXPECT_EQ(closed, c.shown ? 0 : 1) << "the callback runs at once exactly when nothing is shown";
}

// The limit is the default Interstitial time of 90 seconds, counted from set-up, and it must be
// exceeded: 90 shows nothing, 90.5 does. The later rows wait 91 seconds so that the cool-down is
// over and only their own condition can stop the ad.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialRules,
    ::testing::Values(InterstitialCase{"BeforeTheFirstCoolDown", 60, true, true, false, false, false},
                      InterstitialCase{"ExactlyAtTheCoolDown", 90, true, true, false, false, false},
                      InterstitialCase{"AfterTheCoolDown", 90.5f, true, true, false, false, true},
                      InterstitialCase{"NothingLoaded", 91, false, true, false, false, false},
                      InterstitialCase{"LoadedButNotReady", 91, true, false, false, false, false},
                      InterstitialCase{"RightAfterARewardedVideo", 91, true, true, true, false, false},
                      InterstitialCase{"AdsTurnedOff", 91, true, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsFixture, InterstitialCallbackFollowsTheCloseAndTheCoolDownCountsFromThere) {
  StartAds();
  ads->Loaded(AdFormat::INTERSTITIAL);
  Wait(91, 0.5f);
  int closed = 0, ignored = 0;
  mediation->ShowInterstitial([&] { ++closed; });
  ASSERT_EQ(ads->CallCount("ShowInterstitial"), 1);
  Wait(1);
  // This differs from a call refused by the cool-down, which runs its callback at once. A caller
  // that continues its flow from the callback must therefore not ask again while an ad is up.
  mediation->ShowInterstitial([&] { ++ignored; });
  EXPECT_EQ(ads->CallCount("ShowInterstitial"), 1) << "one at a time";
  EXPECT_EQ(ignored, 0) << "a call while one shows is dropped without a callback";
  EXPECT_EQ(closed, 0);

  ads->Displayed(AdFormat::INTERSTITIAL);
  ads->Hidden(AdFormat::INTERSTITIAL);
  EXPECT_EQ(closed, 0) << "the callback comes from the waiting routine";
  t.Step();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(ads->CallCount("LoadInterstitial"), 1) << "the next one is requested after the close";
  EXPECT_EQ(Events("closed_interstitial").size(), 1u);

  ads->Loaded(AdFormat::INTERSTITIAL);
  // The cool-down restarts at the close. Counted from set-up, more than 150 seconds would have
  // passed and the ad would show; counted from the close it is 60, so it is refused. The next 31
  // seconds make 91, which is enough.
  Wait(60, 0.5f);
  mediation->ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(closed, 2) << "60 seconds after the close: none, callback at once";
  Wait(31, 0.5f);
  mediation->ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(ads->CallCount("ShowInterstitial"), 2);
  // No Displayed report comes first here, so the waiting routine has to end on the failure alone,
  // or the caller would never get its callback.
  ads->DisplayFailed(AdFormat::INTERSTITIAL);
  t.Step();
  EXPECT_EQ(closed, 3) << "a failed display ends it too";
}

TEST_F(AdsFixture, TheInterstitialAfterARewardedVideoIsSkippedOnce) {
  StartAds();
  ads->Loaded(AdFormat::INTERSTITIAL);
  // The skip is a flag, not a timer: it still applies 91 seconds later and is used up by the first
  // request. The second request, made in the same frame, shows the ad that is still loaded, and
  // its own callback stays pending, so the count remains 1.
  ads->Displayed(AdFormat::REWARDED);
  Wait(91, 0.5f);
  int closed = 0;
  mediation->ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(closed, 1);
  mediation->ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(ads->CallCount("ShowInterstitial"), 1);
  EXPECT_EQ(closed, 1);
}

// ---------------------------------------------------------------- reloads after failures

struct RetryCase {
  const char* name;
  AdFormat format;
  // The name under which the scripted service records a reload of this format; SecondsUntilCall
  // looks for it.
  const char* loadCall;
  std::vector<float> waits;  // after each failure in a row
};

class ReloadWaits : public AdsFixture, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(ReloadWaits, RetryTimeWithinARunWaitingTimeAfterIt) {
  const RetryCase& c = GetParam();
  AdsFrequencyDef timing;
  // The two waits are far enough apart that the measured time tells which was used, given a
  // tolerance of 0.15 seconds on frames of 0.1.
  timing.RetryTime = 2;
  timing.WaitingTime = 7;
  timing.NumOfRetry = 3;
  // Without a delay the second rewarded request is made during set-up, and StartAds clears it from
  // the record. A later one would be mistaken for a reload.
  timing.DelayLoadRV = 0;
  StartAds(timing);
  // No load succeeds between the failures, so they form one continuous row. Each measurement runs
  // the clock up to the next request, which the following failure then answers.
  for (size_t i = 0; i < c.waits.size(); ++i) {
    ads->LoadFailed(c.format, -1);
    EXPECT_NEAR(SecondsUntilCall(c.loadCall), c.waits[i], 0.15f) << "failure " << i + 1;
  }
}

// With NumOfRetry at 3, the banner takes the long wait on its third failure, while the other two
// formats get three short waits and take the long one on the fourth. After the long wait the count
// starts again, which is why the lists repeat.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReloadWaits,
    ::testing::Values(RetryCase{"Banner", AdFormat::BANNER, "CreateBanner", {2, 2, 7, 2, 2, 7}},
                      RetryCase{"Interstitial", AdFormat::INTERSTITIAL, "LoadInterstitial", {2, 2, 2, 7, 2, 2, 2, 7}},
                      RetryCase{"RewardedVideo", AdFormat::REWARDED, "LoadRewardedAd", {2, 2, 2, 7, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero is handled differently from a negative value. A RetryTime of 0 becomes 2, while -5 becomes
// the default 10. For Interstitial and DelayLoadBanner zero is a valid setting, meaning no wait,
// and is kept.
TEST_F(AdsFixture, ZeroRetryTimingsAreReplacedAndAMissingRecordIsIgnored) {
  AdsFrequencyDef zeros{0, 0, 0, 0, 0, 0, 0};
  mediation->SetAdsFrequency(zeros);
  EXPECT_EQ(mediation->AdsFrequency.NumOfRetry, 3);
  EXPECT_EQ(mediation->AdsFrequency.WaitingTime, 2);
  EXPECT_EQ(mediation->AdsFrequency.RetryTime, 2);
  EXPECT_EQ(mediation->AdsFrequency.Interstitial, 0);
  EXPECT_EQ(mediation->AdsFrequency.DelayLoadBanner, 0);
  // With no record the current settings stay: RetryTime is still 2 and has not gone back to its
  // default of 10.
  mediation->SetAdsFrequency(std::nullopt);
  EXPECT_EQ(mediation->AdsFrequency.RetryTime, 2);
}

TEST_F(AdsFixture, TheSecondRewardedRequestWaitsDelayLoadRV) {
  AdsFrequencyDef timing;
  timing.DelayLoadRV = 4;
  mediation->SetAdsFrequency(timing);
  // The steps of StartAds are written out because it would clear the calls, and the first rewarded
  // request is made while initialisation completes.
  mediation->Initialize("key");
  ads->CompleteInitialization();
  EXPECT_EQ(ads->CallCount("LoadRewardedAd"), 1);
  EXPECT_NEAR(SecondsUntilCall("LoadRewardedAd"), 4.0f, 0.15f);
}

// ---------------------------------------------------------------- rewarded video

constexpr float kNever = std::numeric_limits<float>::infinity();

struct RewardCase {
  const char* name;
  float rewardAfterClose;  // seconds; negative: before the close; kNever: no reward
  // When set, neither Displayed nor Hidden is reported; the failure takes the place of both.
  bool displayFails;
  bool rewarded;
};

class RewardedVideoResult : public AdsFixture, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedVideoResult, ClosedFirstThenTheRewardWithinThreeSeconds) {
  const RewardCase& c = GetParam();
  AdsFrequencyDef timing;
  timing.DelayLoadRV = 0;
  StartAds(timing);
  ads->Loaded(AdFormat::REWARDED);
  ASSERT_TRUE(mediation->IsRewardedVideoReady());
  std::vector<std::string> log;
  mediation->ShowRewardedVideo([&](bool earned) { log.push_back(earned ? "reward:true" : "reward:false"); },
                               [&] { log.push_back("closed"); });
  EXPECT_EQ(ads->CallCount("ShowRewardedAd"), 1);
  EXPECT_FALSE(mediation->IsRewardedVideoReady());

  if (c.displayFails) {
    ads->DisplayFailed(AdFormat::REWARDED);
  } else {
    ads->Displayed(AdFormat::REWARDED);
    // Only the sign counts here: any negative value means the reward arrives while the video is
    // still open. It has to be remembered until the close, two seconds later, because the closed
    // callback must run first.
    if (c.rewardAfterClose < 0) ads->RewardReceived();
    Wait(2);
    ads->Hidden(AdFormat::REWARDED);
  }
  // One frame is enough for the closed callback. A reward already earned may follow in the same
  // frame, so only the first entry is checked here.
  t.Step();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "closed");
  // kNever is greater than zero too, so it needs its own test. Wait turns the seconds into an int
  // frame count, which is undefined for infinity.
  if (c.rewardAfterClose > 0 && c.rewardAfterClose != kNever) {
    Wait(c.rewardAfterClose);
    ads->RewardReceived();
  }
  // Longer than the three-second limit, so a reward that never came has been settled as false by
  // now. In the four-second case the false is already out when the reward arrives, and the exact
  // comparison below shows that no second result follows.
  Wait(5);
  EXPECT_EQ(log, (std::vector<std::string>{"closed", c.rewarded ? "reward:true" : "reward:false"}));
  EXPECT_EQ(ads->CallCount("LoadRewardedAd"), 1) << "the next video is requested once the result is out";
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedVideoResult,
                         ::testing::Values(RewardCase{"RewardBeforeTheClose", -1, false, true},
                                           RewardCase{"RewardOneSecondAfterTheClose", 1.0f, false, true},
                                           RewardCase{"RewardJustInTime", 2.8f, false, true},
                                           RewardCase{"RewardFourSecondsAfterTheClose", 4.0f, false, false},
                                           RewardCase{"ClosedEarlyWithoutReward", kNever, false, false},
                                           RewardCase{"FailedToDisplay", kNever, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reward callback is not even called with false, so a caller that must always continue has to
// do so from the closed callback.
TEST_F(AdsFixture, WithNoVideoReadyOnlyTheClosedCallbackRuns) {
  StartAds();
  bool rewardCalled = false, closed = false;
  mediation->ShowRewardedVideo([&](bool) { rewardCalled = true; }, [&] { closed = true; });
  EXPECT_TRUE(closed);
  EXPECT_FALSE(rewardCalled);
  EXPECT_EQ(ads->CallCount("ShowRewardedAd"), 0);
}

TEST_F(AdsFixture, ARewardedVideoShowingIgnoresAnotherShow) {
  StartAds();
  ads->Loaded(AdFormat::REWARDED);
  mediation->ShowRewardedVideo([](bool) {});
  // Makes another video ready, so the second show can only be refused because one is already up.
  // Without it the call would take the path for no video ready, which does run the closed
  // callback.
  ads->Loaded(AdFormat::REWARDED);
  int calls = 0;
  mediation->ShowRewardedVideo([&](bool) { ++calls; }, [&] { ++calls; });
  Wait(5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ads->CallCount("ShowRewardedAd"), 1);
}

TEST_F(AdsFixture, LoadedVideosNotifyRegisteredCallbacksAndStatusListeners) {
  StartAds();
  std::vector<std::string> log;
  // The returned id is what unregistering needs. Callbacks run in the order they were registered,
  // and the status listeners come after them.
  const int first = mediation->RegisterRewardedLoadedCallback([&] { log.push_back("first"); });
  mediation->RegisterRewardedLoadedCallback([&] { log.push_back("second"); });
  mediation->RewardedVideoStatusChange += [&](bool ready) { log.push_back(ready ? "ready" : "gone"); };
  ads->Loaded(AdFormat::REWARDED);
  mediation->UnRegisterRewardedLoadedCallback(first);
  // Unregistering the same id twice must do nothing; the second callback still has to run on the
  // next load.
  mediation->UnRegisterRewardedLoadedCallback(first);
  ads->Loaded(AdFormat::REWARDED);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "ready", "second", "ready"}));
}

// ---------------------------------------------------------------- banner

TEST_F(AdsFixture, ABannerWantedEarlyWaitsOutTheDelayAfterSetUp) {
  StartAds();  // DelayLoadBanner 5
  ads->Loaded(AdFormat::BANNER);
  EXPECT_EQ(ads->CallCount("HideBanner"), 1) << "loaded but not wanted";
  Wait(2);
  // Two of the five seconds have passed, so the call only records the wish and the banner appears
  // when the remaining three are over.
  mediation->ShowBanner();
  EXPECT_TRUE(mediation->shouldShowBanner);
  EXPECT_EQ(ads->CallCount("ShowBanner"), 0);
  EXPECT_NEAR(SecondsUntilCall("ShowBanner"), 3.0f, 0.15f);
  EXPECT_EQ(ads->calls().back().argument, kBanner);
  EXPECT_EQ(ads->bannerPosition, LumaFox::SDK::BannerPosition::BOTTOM_CENTER);
}

TEST_F(AdsFixture, HideBannerCancelsAPendingDelayedShow) {
  StartAds();
  ads->Loaded(AdFormat::BANNER);
  Wait(2);
  mediation->ShowBanner();
  Wait(1);
  mediation->HideBanner();
  // The hide came three seconds after set-up. Waiting until eight goes well past the end of the
  // delay at five, so a delayed show that survived the hide would appear in the record.
  Wait(5);
  EXPECT_EQ(ads->CallCount("ShowBanner"), 0);
  EXPECT_FALSE(mediation->shouldShowBanner);
  mediation->ShowBanner();
  EXPECT_EQ(ads->CallCount("ShowBanner"), 1) << "past the delay it shows at once";
}

TEST_F(AdsFixture, ABannerWantedBeforeItLoadsShowsWhenItLoads) {
  StartAds();
  mediation->ShowBanner();
  EXPECT_TRUE(mediation->shouldShowBanner);
  // Six seconds is past the banner delay, so the load itself shows the banner at once. Since it is
  // already wanted, it is not hidden first, unlike a banner that loads unasked.
  Wait(6);
  ads->Loaded(AdFormat::BANNER);
  EXPECT_EQ(ads->CallCount("ShowBanner"), 1);
  EXPECT_EQ(ads->CallCount("HideBanner"), 0);
}

TEST_F(AdsFixture, PauseHidesAWantedBannerAndResumeShowsIt) {
  StartAds();
  ads->Loaded(AdFormat::BANNER);
  Wait(6);
  mediation->ShowBanner();
  ASSERT_EQ(ads->CallCount("ShowBanner"), 1);
  // The unwanted load has already caused a HideBanner, so the pause is measured against the count
  // so far.
  const int hidden = ads->CallCount("HideBanner");
  t->SetPaused(true);
  EXPECT_EQ(ads->CallCount("HideBanner"), hidden + 1);
  t->SetPaused(false);
  EXPECT_EQ(ads->CallCount("ShowBanner"), 2);
}

TEST_F(AdsFixture, AdsTurnedOffHideTheBannerAndStopInterstitialsButKeepRewardedVideos) {
  StartAds();
  ads->Loaded(AdFormat::BANNER);
  ads->Loaded(AdFormat::INTERSTITIAL);
  ads->Loaded(AdFormat::REWARDED);
  // Long enough for both the banner delay and the interstitial cool-down, so that turning ads off
  // is the only reason left for not showing them.
  Wait(91, 0.5f);
  mediation->ShowBanner();
  ASSERT_EQ(ads->CallCount("ShowBanner"), 1);

  mediation->TurnOffAds();
  EXPECT_EQ(ads->calls().back().name, "HideBanner");
  EXPECT_FALSE(mediation->shouldShowBanner);
  mediation->ShowBanner();
  EXPECT_FALSE(mediation->shouldShowBanner);
  EXPECT_EQ(ads->CallCount("ShowBanner"), 1);
  bool closed = false;
  mediation->ShowInterstitial([&] { closed = true; });
  EXPECT_TRUE(closed);
  EXPECT_EQ(ads->CallCount("ShowInterstitial"), 0);
  mediation->ShowRewardedVideo([](bool) {});
  EXPECT_EQ(ads->CallCount("ShowRewardedAd"), 1);
}

// Only the banner is left out at set-up. The interstitial is still requested, although
// ShowInterstitial will refuse to show it while ads are off.
TEST_F(AdsFixture, AdsTurnedOffBeforeSetUpLoadNoBanner) {
  mediation->TurnOffAds();
  mediation->Initialize("key");
  ads->CompleteInitialization();
  EXPECT_EQ(ads->CallCount("CreateBanner"), 0);
  EXPECT_EQ(ads->CallCount("LoadInterstitial"), 1);
}

// ---------------------------------------------------------------- events and revenue

TEST_F(AdsFixture, LoadEventsCarryTheSecondsComponentSinceTheRequest) {
  StartAds();
  // 65 seconds is one minute and five seconds, and the event carries only the 5. Waits that differ
  // by whole minutes therefore look the same in the analytics.
  Wait(65, 0.5f);
  ads->Loaded(AdFormat::BANNER);
  ads->Loaded(AdFormat::INTERSTITIAL);
  EXPECT_EQ(Events("loaded_banner"), std::vector<std::string>{"5/0"});
  EXPECT_EQ(Events("loaded_interstitial"), std::vector<std::string>{"5/0"});
}

struct RevenueCase {
  const char* name;
  std::string unit;
  const char* event;  // nullptr: no impression event
};

class RevenueKinds : public AdsFixture, public ::testing::WithParamInterface<RevenueCase> {};

TEST_P(RevenueKinds, TheUnitTellsTheKindAndAdvancesItsCounter) {
  const RevenueCase& c = GetParam();
  StartAds();
  AdInfo info{c.unit, "Network", "placement", "creative", 0.25};
  // The format is BANNER in every case, even for the interstitial and rewarded units, so the right
  // event can only come from comparing the unit id.
  ads->RevenuePaid(AdFormat::BANNER, c.unit, &info);
  ads->RevenuePaid(AdFormat::BANNER, c.unit, nullptr);
  if (c.event) {
    // The level is the counter before it advances: 0 for the first report, 1 for the second. The
    // report without a record counts as an impression although it adds no revenue.
    EXPECT_EQ(Events(c.event), (std::vector<std::string>{"0/0", "0/1"}));
  } else {
    for (const char* name : {"impression_banner", "impression_interstitial", "impression_rewarded_video"})
      EXPECT_TRUE(Events(name).empty()) << name;
  }
  EXPECT_FLOAT_EQ(mediation->GetMaxLTV(), 0.25f) << "only the report with a record adds revenue";
}

INSTANTIATE_TEST_SUITE_P(Units, RevenueKinds,
                         ::testing::Values(RevenueCase{"Banner", kBanner, "impression_banner"},
                                           RevenueCase{"Interstitial", kInterstitial, "impression_interstitial"},
                                           RevenueCase{"Rewarded", kRewarded, "impression_rewarded_video"},
                                           RevenueCase{"OtherUnit", "someone-else", nullptr},
                                           RevenueCase{"NoUnit", "", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Listeners are called with the current sum even when the report did not change it, so they must
// not read each call as new revenue.
TEST_F(AdsFixture, TinyRevenueIsNotSummedButEveryReportIsAnnounced) {
  StartAds();
  std::vector<float> announced;
  mediation->MaxLTVChanged += [&](float sum) { announced.push_back(sum); };
  AdInfo tiny{kRewarded, "Network", "placement", "creative", 0.000005};
  ads->RevenuePaid(AdFormat::REWARDED, kRewarded, &tiny);
  EXPECT_FLOAT_EQ(mediation->GetMaxLTV(), 0.0f);
  AdInfo real{kRewarded, "Network", "placement", "creative", 0.5};
  ads->RevenuePaid(AdFormat::REWARDED, kRewarded, &real);
  ads->RevenuePaid(AdFormat::REWARDED, kRewarded, &real);
  EXPECT_FLOAT_EQ(mediation->GetMaxLTV(), 1.0f);
  EXPECT_FLOAT_EQ(LumaFox::OfflineData::GetFloat("MAX_LTV"), 1.0f);
  // Exact comparison works because 0, 0.5 and 1 have exact float values.
  EXPECT_EQ(announced, (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

TEST_F(AdsFixture, EveryRevenueReportWithARecordIsPostedAsAnImpression) {
  LumaFox::GameInfo* info = LumaFox::GameInfo::Load();
  ASSERT_NE(info, nullptr);
  info->SetBackendAddress("http://backend.test/");
  LumaFox::SDK::TrackingManager::Instance()->Initialize(info);
  // The address given above ends in a slash and the tracking path is joined to it; a reply has to
  // be registered for the full result.
  http->On("http://backend.test/tracking/impression", platform::FakeHttpTransport::Reply::Ok("{}"));
  LumaFox::SDK::DeviceInfo::Instance()->lxUID = "user-7";
  StartAds();
  AdInfo report{kInterstitial, "Network", "placement-3", "creative-9", 0.125};
  ads->RevenuePaid(AdFormat::INTERSTITIAL, kInterstitial, &report);
  ads->RevenuePaid(AdFormat::INTERSTITIAL, kInterstitial, nullptr);
  t.Step(3);
  // DeviceInfo is shared by the whole process, so the user id is cleared before the assertions. A
  // failing ASSERT returns early and would otherwise leave it set for later tests.
  LumaFox::SDK::DeviceInfo::Instance()->Reset();

  auto posts = http->RequestsTo("http://backend.test/tracking/impression");
  // Must be an ASSERT, since the next line reads posts[0].
  ASSERT_EQ(posts.size(), 1u) << "a report without a record posts nothing";
  const platform::Json body = platform::Json::parse(posts[0].bodyText());
  EXPECT_EQ(body["adUnitId"], kInterstitial);
  EXPECT_EQ(body["adUnit"], "interstitial");
  EXPECT_EQ(body["currency"], "USD");
  EXPECT_DOUBLE_EQ(body["revenue"].get<double>(), 0.125);
  EXPECT_EQ(body["adNetwork"], "Network");
  EXPECT_EQ(body["placement"], "placement-3");
  EXPECT_EQ(body["adgroupPriority"], -1);
  EXPECT_EQ(body["impressions"], 1);
  EXPECT_EQ(body["userId"], "user-7");
  EXPECT_EQ(body["mediation"], "max");
  EXPECT_EQ(body["platform"], "android");
  EXPECT_EQ(body["bundleId"], platform::Application::identifier());
  EXPECT_EQ(body["eId"], "creative-9");
  EXPECT_GT(body["timestamp"].get<double>(), 0.0);
}

TEST_F(AdsFixture, InitialisationWaitsForTheSdkAndHandsOverKeyAndUser) {
  mediation->Initialize("the-key");
  mediation->SetUserID("user-1");
  EXPECT_FALSE(mediation->IsInitialized());
  EXPECT_EQ(ads->CallCount("LoadRewardedAd"), 0);
  ads->CompleteInitialization();
  EXPECT_TRUE(mediation->IsInitialized());
  // Guards the three indexed reads below. Their order matters as well: the key has to reach the
  // SDK before it is told to initialise.
  ASSERT_GE(ads->calls().size(), 3u);
  EXPECT_EQ(ads->calls()[0].name, "SetSdkKey");
  EXPECT_EQ(ads->calls()[0].argument, "the-key");
  EXPECT_EQ(ads->calls()[1].name, "InitializeSdk");
  EXPECT_EQ(ads->calls()[2].name, "SetUserId");
  EXPECT_EQ(ads->CallCount("CreateBanner"), 1);
  EXPECT_EQ(ads->CallCount("LoadInterstitial"), 1);
  // Just one so far, because the second rewarded request waits for DelayLoadRV and the clock has
  // not moved.
  EXPECT_EQ(ads->CallCount("LoadRewardedAd"), 1);
}

}  // namespace
}  // namespace ads_tests
