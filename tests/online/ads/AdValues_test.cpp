// Values from outside that the ads must not trust blindly: a revenue report
// that is not a finite number, ad timings out of range in the configuration,
// and the audio-ad keys, which are deployment settings (without them the
// simulated audio ads still play).
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "foundation/OfflineData.h"
#include "online/ads/PlayOnManager.h"
#include "online/ads/SimulatedAdService.h"
#include "online/backend/GameInfo.h"
#include "platform/core/Log.h"

namespace ads_tests {
namespace {

using LumaFox::SDK::AdInfo;

// The sum starts from a valid 0.5 rather than zero, so a bad report that resets it fails here just
// as one that spoils it does. All cases run on the same mediation, so each has to leave 0.5 behind
// for the next.
TEST_F(AdsFixture, ARevenueThatIsNotAFiniteNumberIsRefusedAndTheSumKept) {
  StartAds();
  AdInfo real{kRewarded, "Network", "placement", "creative", 0.5};
  ads->RevenuePaid(AdFormat::REWARDED, kRewarded, &real);
  ASSERT_FLOAT_EQ(mediation->GetMaxLTV(), 0.5f);

  // 1e300 is finite as a double but far above the largest float, about 3.4e38. It becomes infinite
  // only when narrowed, so checking the double alone would let it through.
  const std::pair<const char*, double> cases[] = {
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"infinity", std::numeric_limits<double>::infinity()},
      {"minus infinity", -std::numeric_limits<double>::infinity()},
      {"beyond a float", 1e300},
  };
  for (const auto& [name, revenue] : cases) {
    SCOPED_TRACE(name);
    platform::LogCapture log;
    AdInfo bad{kRewarded, "BadNetwork", "placement", "creative", revenue};
    ads->RevenuePaid(AdFormat::REWARDED, kRewarded, &bad);
    EXPECT_FLOAT_EQ(mediation->GetMaxLTV(), 0.5f);
    EXPECT_TRUE(std::isfinite(LumaFox::OfflineData::GetFloat("MAX_LTV")));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, kRewarded)) << "the line names the unit";
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "BadNetwork"));
  }
  // Called directly, the sum is guarded too.
  mediation->AddMaxLTV(std::numeric_limits<float>::quiet_NaN());
  // NaN or infinity would stay in the sum for good, since adding a finite amount to either never
  // brings back a finite number.
  mediation->AddMaxLTV(std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(mediation->GetMaxLTV(), 0.5f);
  // Refusing bad amounts must not block later good ones: 0.5 + 0.25 gives 0.75.
  mediation->AddMaxLTV(0.25f);
  EXPECT_FLOAT_EQ(mediation->GetMaxLTV(), 0.75f);
}

TEST_F(AdsFixture, AdTimingsOutOfRangeTakeTheirDefaults) {
  using Field = int32_t AdsFrequencyDef::*;
  struct Case {
    const char* name;
    // A pointer to member lets one loop write the field in the input record and read the same
    // field back from the mediation.
    Field field;
    int32_t given;
    int32_t used;
  };
  // Both sides of the upper limits are covered: MAX_AD_SECONDS itself is kept, one more falls back
  // to 90. Zero is not listed because it follows rules of its own, tested with the mediation.
  const Case cases[] = {
      {"DelayLoadBanner", &AdsFrequencyDef::DelayLoadBanner, -1, 5},
      {"DelayLoadRV", &AdsFrequencyDef::DelayLoadRV, -30, 5},
      {"DelayLoadInt", &AdsFrequencyDef::DelayLoadInt, -2, 30},
      {"Interstitial", &AdsFrequencyDef::Interstitial, -90, 90},
      {"Interstitial", &AdsFrequencyDef::Interstitial, MaxMediation::MAX_AD_SECONDS + 1, 90},
      {"RetryTime", &AdsFrequencyDef::RetryTime, -5, 10},
      {"RetryTime", &AdsFrequencyDef::RetryTime, std::numeric_limits<int32_t>::min(), 10},
      {"WaitingTime", &AdsFrequencyDef::WaitingTime, -1, 10},
      {"WaitingTime", &AdsFrequencyDef::WaitingTime, std::numeric_limits<int32_t>::max(), 10},
      {"NumOfRetry", &AdsFrequencyDef::NumOfRetry, -3, 3},
      {"NumOfRetry", &AdsFrequencyDef::NumOfRetry, MaxMediation::MAX_AD_RETRIES + 1, 3},
      // In range: kept as given.
      {"RetryTime", &AdsFrequencyDef::RetryTime, 1, 1},
      {"Interstitial", &AdsFrequencyDef::Interstitial, MaxMediation::MAX_AD_SECONDS, MaxMediation::MAX_AD_SECONDS},
      {"NumOfRetry", &AdsFrequencyDef::NumOfRetry, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.given));
    // The other fields keep their defaults, so the field under test is the only one out of range.
    AdsFrequencyDef timing;
    timing.*(c.field) = c.given;
    platform::LogCapture log;
    mediation->SetAdsFrequency(timing);
    EXPECT_EQ(mediation->AdsFrequency.*(c.field), c.used);
    // The expected log follows from the row: RetryTime -5 becomes 10 and must be reported,
    // RetryTime 1 stays 1 and must not be.
    const bool outOfRange = c.given != c.used;
    EXPECT_EQ(log.Contains(platform::LogLevel::Error, c.name), outOfRange) << "a replaced value is named";
  }
}

// A wait of -1 seconds would count as over in every frame, so each failure would lead straight to
// another request. The default of 10 seconds has to take its place.
TEST_F(AdsFixture, ANegativeRetryTimeDoesNotReloadEveryFrame) {
  AdsFrequencyDef timing;
  timing.RetryTime = -1;
  StartAds(timing);
  ads->LoadFailed(AdFormat::BANNER);
  EXPECT_NEAR(SecondsUntilCall("CreateBanner"), 10.0f, 0.15f) << "the default wait";
}

// ---------------------------------------------------------------- audio-ad keys

class AudioAdKeysTest : public AdsFixture {
 protected:
  // Environment variables belong to the process, not to the fixture, so keys left set would reach
  // the next test, including the one that needs them absent.
  void TearDown() override {
    ::unsetenv(LumaFox::GameInfo::ENV_AUDIO_AD_APP_KEY);
    ::unsetenv(LumaFox::GameInfo::ENV_AUDIO_AD_STORE_ID);
  }
  // Install the audio service and set any keys before calling this, because the component picks
  // both up during the step.
  LumaFox::PlayOnManager* StartAudioAds() {
    auto* manager = platform::GameObject::Create("AudioAds")->AddComponent<LumaFox::PlayOnManager>();
    t.Step();  // its first frame initialises it
    return manager;
  }
};

TEST_F(AudioAdKeysTest, TheKeysComeFromTheDeploymentSettings) {
  ::setenv(LumaFox::GameInfo::ENV_AUDIO_AD_APP_KEY, "deployed-app-key", 1);
  ::setenv(LumaFox::GameInfo::ENV_AUDIO_AD_STORE_ID, "deployed-store-id", 1);
  auto scripted = std::make_unique<LumaFox::SDK::ScriptedAudioAdService>();
  // The raw pointer is taken before the move, which leaves the unique_ptr empty. AdServices owns
  // the service from then on.
  LumaFox::SDK::ScriptedAudioAdService* audio = scripted.get();
  LumaFox::SDK::AdServices::SetAudio(std::move(scripted));
  LumaFox::PlayOnManager* manager = StartAudioAds();
  EXPECT_EQ(audio->initializeCalls, 1);
  EXPECT_EQ(audio->key, "deployed-app-key");
  EXPECT_EQ(manager->IOS_APPSTORE_ID, "deployed-store-id");
}

TEST_F(AudioAdKeysTest, WithoutKeysTheSimulatedAudioAdsStillPlay) {
  LumaFox::SDK::AdServices::SetAudio(std::make_unique<LumaFox::SDK::SimulatedAudioAdService>());
  LumaFox::PlayOnManager* manager = StartAudioAds();
  EXPECT_TRUE(manager->YOUR_APP_KEY.empty());
  ASSERT_TRUE(LumaFox::SDK::AdServices::Audio()->IsInitialized());
  ASSERT_NE(manager->adUnit, nullptr);
  EXPECT_TRUE(manager->adUnit->IsAdAvailable()) << "an ad can be shown";
}

}  // namespace
}  // namespace ads_tests
