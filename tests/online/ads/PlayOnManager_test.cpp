// The audio ads: set-up of the SDK and its unit, one audio ad per gap after
// an interstitial ends, the short polling for an available ad, the events.
#include "AdsFixture.h"
#include "online/ads/PlayOnManager.h"

namespace ads_tests {
namespace {

using LumaFox::PlayOnManager;
using LumaFox::SDK::AudioAdPosition;
using LumaFox::SDK::ScriptedAudioAdService;
using LumaFox::SDK::ScriptedAudioAdUnit;

// Puts a scripted audio service in place of the real one and adds the manager to a fresh object.
// Nothing starts until Begin steps the first frame, so a test can still change the manager's
// fields after SetUp. The scripted service and its unit then record what the manager asks of them.
class AudioAdsTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    auto scripted = std::make_unique<ScriptedAudioAdService>();
    // The raw pointer is taken before the move, because AdServices owns the service afterwards. It
    // is valid for as long as that service stays installed.
    audio = scripted.get();
    LumaFox::SDK::AdServices::SetAudio(std::move(scripted));
    manager = platform::GameObject::Create("AudioAds")->AddComponent<PlayOnManager>();
    manager->YOUR_APP_KEY = "app-key";
    manager->IOS_APPSTORE_ID = "store-id";
    manager->testMode = true;
  }
  // Starts the manager in its first frame, as a scene does.
  ScriptedAudioAdUnit* Begin() {
    t.Step();
    return audio->unit;
  }
  // Moves the clock to `seconds` after the manager started.
  void WaitUntil(float seconds) {
    // Wait takes a duration, so the time already passed is subtracted: the marks 31, 50 and 62
    // wait 31, 19 and 12 seconds. Marks must therefore rise within a test.
    Wait(seconds - elapsed, 0.5f);
    elapsed = seconds;
  }

  ScriptedAudioAdService* audio = nullptr;
  PlayOnManager* manager = nullptr;
  // Counts the time passed through WaitUntil; frames stepped or waited for in other ways are not
  // added.
  float elapsed = 0.0f;
};

// SetUp gives the manager two keys and the test mode, so the fade, position, size and colour
// expected here are not inputs of the test.
TEST_F(AudioAdsTest, StartInitialisesTheSdkAndSetsUpTheUnitOnce) {
  ScriptedAudioAdUnit* unit = Begin();
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(audio->testMode);
  EXPECT_EQ(audio->key, "app-key");
  EXPECT_TRUE(unit->fadeOthers);
  EXPECT_FLOAT_EQ(unit->fadeVolume, 0.1f);
  EXPECT_EQ(unit->buttonPosition, AudioAdPosition::TOP_LEFT);
  EXPECT_EQ(unit->buttonX, 20);
  EXPECT_EQ(unit->buttonY, 120);
  EXPECT_EQ(unit->buttonSize, 64);
  EXPECT_FLOAT_EQ(unit->buttonColor.r, 0.5f);
  EXPECT_FLOAT_EQ(unit->buttonColor.a, 1.0f);
  EXPECT_FALSE(unit->buttonPulse);
  EXPECT_FALSE(unit->popupEnabled);
  manager->Initialize();
  EXPECT_EQ(audio->unitsCreated, 1) << "an initialised SDK is not set up again";
}

TEST_F(AudioAdsTest, WithoutBothKeysTheSdkIsNotInitialised) {
  // Taking away one of the two keys is enough. It works here because the manager has not had its
  // first frame yet.
  manager->IOS_APPSTORE_ID.clear();
  ScriptedAudioAdUnit* unit = Begin();
  EXPECT_EQ(audio->initializeCalls, 0);
  EXPECT_NE(unit, nullptr) << "the unit is still made";
}

// One row of the gap table. The end times must rise, and audioAds is the total shown over the
// whole list, not per interstitial. With failedDisplay the interstitials end by failing to show
// instead of being hidden.
struct GapCase {
  const char* name;
  std::vector<float> interstitialEnds;  // seconds after start-up
  bool failedDisplay;
  int audioAds;
};

class AudioAdGaps : public AudioAdsTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(AudioAdGaps, AtMostOneAudioAdPerGap) {
  const GapCase& c = GetParam();
  ScriptedAudioAdUnit* unit = Begin();
  ASSERT_NE(unit, nullptr);
  // An ad is on offer from the start, so the count depends on the gaps alone and one frame after
  // each end is enough to see it shown.
  unit->available = true;
  for (float end : c.interstitialEnds) {
    WaitUntil(end);
    if (c.failedDisplay)
      ads->DisplayFailed(AdFormat::INTERSTITIAL);
    else
      ads->Hidden(AdFormat::INTERSTITIAL);
    t.Step();
  }
  EXPECT_EQ(unit->shows, c.audioAds);
}

// In the third case the ad at 31 starts a new gap. The end at 50 is 19 seconds later and shows
// nothing, and it does not restart the gap: 62 is 31 seconds after the last ad but just 12 after
// that end, and an ad is shown, making two. The case names become part of the test names, so they
// must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, AudioAdGaps,
                         ::testing::Values(GapCase{"TenSecondsAfterStart", {10}, false, 0},
                                           GapCase{"AWholeGapAfterStart", {30.5f}, false, 1},
                                           GapCase{"GapCountsFromTheLastAudioAd", {31, 50, 62}, false, 2},
                                           GapCase{"AFailedInterstitialCountsToo", {31}, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioAdsTest, AnAdThatBecomesAvailableWithinTwoSecondsIsShownUnmuted) {
  ScriptedAudioAdUnit* unit = Begin();
  WaitUntil(31);
  ads->Hidden(AdFormat::INTERSTITIAL);
  // One second is inside the two-second window, so the manager is still polling when the ad turns
  // up. The 0.2 seconds that follow leave room for the next poll, which comes about every tenth of
  // a second.
  Wait(1);
  EXPECT_EQ(unit->shows, 0);
  unit->available = true;
  Wait(0.2f);
  EXPECT_EQ(unit->shows, 1);
  EXPECT_FALSE(unit->muted);
}

TEST_F(AudioAdsTest, PollingGivesUpAfterTwoSeconds) {
  ScriptedAudioAdUnit* unit = Begin();
  WaitUntil(31);
  // Cleared so that checks made before the interstitial ended do not count. Two seconds at about
  // ten checks a second give 20; 19 is accepted as well because the last one may fall on either
  // side of the limit.
  unit->availabilityChecks = 0;
  ads->Hidden(AdFormat::INTERSTITIAL);
  Wait(2.5f);
  EXPECT_LE(unit->availabilityChecks, 20);
  EXPECT_GE(unit->availabilityChecks, 19);
  // An ad that arrives after the window must stay unused until another interstitial ends.
  unit->available = true;
  Wait(1);
  EXPECT_EQ(unit->shows, 0);
}

TEST_F(AudioAdsTest, ListenersSendTheNetworkEvents) {
  ScriptedAudioAdUnit* unit = Begin();
  unit->OnAvailabilityChanged.Invoke(true);
  Wait(3);
  unit->OnShow.Invoke();
  unit->OnShow.Invoke();
  unit->OnClose.Invoke();
  unit->OnClick.Invoke();
  unit->OnReward.Invoke();
  // The 3 agrees with the three seconds waited between availability and the first show. The second
  // number goes from 0 to 1, so a repeated show is told apart from the first.
  EXPECT_EQ(Events("impression_OdeeoAds"), (std::vector<std::string>{"3/0", "3/1"}));
  EXPECT_EQ(Events("closed_OdeeoAds").size(), 1u);
  EXPECT_EQ(Events("clicked_OdeeoAds").size(), 1u);
  EXPECT_EQ(Events("rewarded_OdeeoAds").size(), 1u);
}

TEST_F(AudioAdsTest, PauseAndResumeReachTheSdk) {
  Begin();
  t->SetPaused(true);
  t->SetPaused(false);
  // Comparing the whole list checks the order and also that each change is passed on once.
  EXPECT_EQ(audio->pauses, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace ads_tests
