#pragma once
// Ad services for tests: they record every call the game makes and raise a
// callback only when the test says so, so a test decides exactly when an ad
// loads, shows, pays and closes.
//
//   auto scripted = std::make_unique<ScriptedAdService>();
//   ScriptedAdService* ads = scripted.get();
//   AdServices::SetMediation(std::move(scripted));
//   ... mediation->Initialize("key"); ads->CompleteInitialization();
//   ads->Loaded(AdFormat::REWARDED);
//   EXPECT_EQ(ads->CallCount("ShowRewardedAd"), 1);
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online/ads/AdMediationService.h"
#include "online/ads/AudioAdService.h"

namespace LumaFox::SDK {

class ScriptedAdService final : public AdMediationService {
 public:
  // One call the game made: its name and the ad unit (or the key, the user id).
  struct Call {
    std::string name;
    std::string argument;
  };

  void SetSdkKey(const std::string& key) override { Record("SetSdkKey", key); }
  void InitializeSdk() override { Record("InitializeSdk"); }
  bool IsInitialized() const override { return initialized; }
  void SetUserId(const std::string& id) override { Record("SetUserId", id); }
  void CreateBanner(const std::string& adUnit, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnit, const platform::Color& color) override;
  void ShowBanner(const std::string& adUnit) override { Record("ShowBanner", adUnit); }
  void HideBanner(const std::string& adUnit) override { Record("HideBanner", adUnit); }
  void LoadInterstitial(const std::string& adUnit) override {
    lastUnits[1] = adUnit;
    Record("LoadInterstitial", adUnit);
  }
  bool IsInterstitialReady(const std::string& adUnit) const override;
  void ShowInterstitial(const std::string& adUnit) override;
  void LoadRewardedAd(const std::string& adUnit) override {
    lastUnits[2] = adUnit;
    Record("LoadRewardedAd", adUnit);
  }
  void ShowRewardedAd(const std::string& adUnit) override { Record("ShowRewardedAd", adUnit); }

  // ---- what the game did
  const std::vector<Call>& calls() const { return calls_; }
  int CallCount(const std::string& name) const;
  void ClearCalls() { calls_.clear(); }
  BannerPosition bannerPosition = BannerPosition::TOP_CENTER;
  platform::Color bannerColor{};

  // ---- the SDK's side, raised now
  void CompleteInitialization();
  // A unit of "" is the unit the game last asked for in that format.
  void Loaded(AdFormat format, const std::string& adUnit = "");
  void LoadFailed(AdFormat format, int errorCode = -1, const std::string& adUnit = "");
  void Displayed(AdFormat format, const std::string& adUnit = "");
  void DisplayFailed(AdFormat format, int errorCode = -1, const std::string& adUnit = "");
  void Hidden(AdFormat format, const std::string& adUnit = "");
  void Clicked(AdFormat format, const std::string& adUnit = "");
  void RewardReceived(const std::string& adUnit = "");
  // `info` none: a report without a record.
  void RevenuePaid(AdFormat format, const std::string& adUnit, const AdInfo* info);
  // IsInterstitialReady's answer by unit (Loaded sets it, a show clears it).
  std::map<std::string, bool> interstitialReady;

 private:
  void Record(std::string name, std::string argument = "") { calls_.push_back({std::move(name), std::move(argument)}); }
  std::string LastUnit(AdFormat format) const { return lastUnits[static_cast<int>(format)]; }
  std::vector<Call> calls_;
  // The unit last created or loaded, by format.
  std::string lastUnits[3];
  bool initialized = false;
};

// The audio-ad side for tests: one unit whose availability the test sets.
class ScriptedAudioAdUnit final : public AudioAdUnit {
 public:
  void SetFadeOtherSounds(bool fade, float volume) override {
    fadeOthers = fade;
    fadeVolume = volume;
  }
  void SetInteractiveButton(AudioAdPosition position, int x, int y, int size, const platform::Color& color,
                            bool pulse) override;
  void SetPopupEnabled(bool enabled) override { popupEnabled = enabled; }
  void SetMute(bool isMuted) override { muted = isMuted; }
  bool IsAdAvailable() const override {
    ++availabilityChecks;
    return available;
  }
  void ShowAd() override { ++shows; }

  bool available = false;
  bool muted = true;
  bool popupEnabled = true;
  bool fadeOthers = false;
  float fadeVolume = 0.0f;
  AudioAdPosition buttonPosition = AudioAdPosition::BOTTOM_RIGHT;
  int buttonX = 0, buttonY = 0, buttonSize = 0;
  platform::Color buttonColor{};
  bool buttonPulse = true;
  int shows = 0;
  mutable int availabilityChecks = 0;
};

class ScriptedAudioAdService final : public AudioAdService {
 public:
  void SetTestMode(bool on) override { testMode = on; }
  void Initialize(const std::string& appKey) override {
    ++initializeCalls;
    key = appKey;
    initialized = true;
  }
  bool IsInitialized() const override { return initialized; }
  std::unique_ptr<AudioAdUnit> CreateAudioLogoAd() override;
  void OnPause(bool paused) override { pauses.push_back(paused); }

  // The unit the game created last (owned by the game); none before.
  ScriptedAudioAdUnit* unit = nullptr;
  bool testMode = false;
  bool initialized = false;
  int initializeCalls = 0;
  int unitsCreated = 0;
  std::string key;
  std::vector<bool> pauses;
};

}  // namespace LumaFox::SDK
