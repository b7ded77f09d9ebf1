#pragma once
// The game's ads: one bottom banner, one interstitial and one rewarded video
// kept loaded through the ad mediation service, reloaded after failures with
// the timings of AdsFrequencyDef, the interstitial cool-down, the reward
// callback (a bool: earned or not) and the analytics events of every ad, and
// the sum of the reported ad revenue ("MAX_LTV").
//
//   mediation->ShowRewardedVideo([](bool rewarded) { ... }, [] { ... closed ... });
//   mediation->ShowInterstitial([] { ... over, or none shown ... });
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "foundation/Utils.h"
#include "foundation/events/BoolEvent.h"
#include "online/ads/AdMediationService.h"
#include "online/ads/AdsFrequencyDef.h"
#include "platform/core/Action.h"
#include "platform/core/Routine.h"
#include "platform/math/Color.h"

namespace LumaFox {

class MaxMediation : public Utilities::SingletonPersistent<MaxMediation> {
 public:
  using DateTime = Utils::DateTime;
  using RewardedCallback = std::function<void(bool)>;
  using ClosedCallback = std::function<void()>;

  static constexpr const char* TAG = "[Max Mediation]";
  static constexpr const char* MAX_LTV_KEY = "MAX_LTV";
  // Extra wait of a delayed reload that was held up by a pause.
  static constexpr float DELAY_AFTER_INTERRUPT_TIMER = 3.0f;
  // A reward later than this after the close counts as not earned.
  static constexpr float REWARD_WAIT_SECONDS = 3.0f;

  // ---- set on the component
  // Raised with true when a rewarded video starts, false when its result is delivered.
  platform::Ref<BoolEvent> LoadingEvent;
  // Only the first unit of each list is used. The defaults name the desktop's simulated units.
  std::vector<std::string> androidBannerAdUnit{"desktop-banner"};
  std::vector<std::string> androidInterstitialAdUnit{"desktop-interstitial"};
  std::vector<std::string> androidRVAdUnit{"desktop-rewarded"};
  std::vector<std::string> iOSBannerAdUnit, iOSInterstitialAdUnit, iOSRVAdUnit;
  platform::Color bannerBackground{225.0f / 255.0f, 225.0f / 255.0f, 225.0f / 255.0f, 0.0f};

  // ---- the game's calls
  // Starts the mediation SDK with `key`; IsInitialized turns true once it reports back.
  void Initialize(const std::string& key);
  bool IsInitialized() const { return isInitialize; }
  void SetUserID(const std::string& lxUid);
  // The largest ad timing accepted from the configuration (seconds), and the
  // largest retry count; values outside 0 to these fall back to the defaults.
  static constexpr int32_t MAX_AD_SECONDS = 86400;
  static constexpr int32_t MAX_AD_RETRIES = 1000;
  // None keeps the timings. A value out of range is logged and takes the record's
  // default; then zeros in NumOfRetry, WaitingTime and RetryTime become 3, 2 and 2.
  void SetAdsFrequency(const std::optional<SDK::AdsFrequencyDef>& def);

  // Want or drop the banner. HideBanner also cancels a pending delayed show.
  void ShowBanner();
  void HideBanner();
  // Banner and interstitials off (rewarded videos stay); debug mode calls it.
  void TurnOffAds();
  void TurnOnAds();
  // Opens the mediation SDK's own debugging screen (debug console).
  void ShowMediationDebugger();

  // Shows an interstitial when one is loaded and the cool-down is over;
  // `callbackClosed` runs when it is over, or at once when none is shown.
  // While one is showing the call is ignored and nothing is called back.
  void ShowInterstitial(ClosedCallback callbackClosed = {});

  bool IsRewardedVideoReady() const { return isRewardedVideoReady; }
  // Called in registration order whenever a rewarded video has loaded.
  int RegisterRewardedLoadedCallback(std::function<void()> callback);
  void UnRegisterRewardedLoadedCallback(int token);
  // Raised with true whenever a rewarded video has loaded.
  platform::Action<bool> RewardedVideoStatusChange;

  // Shows a rewarded video. `closedCallback` runs first when it closes, then
  // `rewardedCallback` with whether the reward was earned (false when the ad
  // failed to display or the reward did not come within 3 seconds of the
  // close). With none ready only `closedCallback` runs, at once. While one is
  // showing the call is ignored and nothing is called back.
  void ShowRewardedVideo(RewardedCallback rewardedCallback, ClosedCallback closedCallback = {});

  // The reported ad revenue so far; AddMaxLTV ignores values not above 0.00001.
  float GetMaxLTV() const;
  void AddMaxLTV(float value);
  // Raised with the sum after every revenue report (the start-up marks its value dirty).
  platform::Action<float> MaxLTVChanged;

  // ---- state
  SDK::AdsFrequencyDef AdsFrequency;
  bool isAdsTurnedOff = false;
  bool isInitialize = false;
  std::vector<std::string> _bannerAdUnits, _interstitialAdUnits, _rewardedVideoAdUnits;
  std::string _loadedBannerAdUnit, _loadedInterstitialAdUnit, _loadedRVAdUnit;
  DateTime banReqTimer{}, intReqTimer{}, rvReqTimer{};
  int32_t banCount = 0, intCount = 0, rvCount = 0;
  int32_t lastBanCount = -1, lastIntCount = -1, lastRVCount = -1;

  bool isAppPaused = false;
  bool shouldShowBanner = false;
  bool isBannerLoaded = false;
  bool isBannerSetup = false;
  DateTime BannerLoadTime{};
  int32_t bannerRetryCount = 0;
  platform::RoutineHandle delayShowBanner;

  ClosedCallback InterstitialClosedCallback;
  DateTime InterSeenTime{};
  bool isInterstitialSetup = false;
  bool isInterstitialLoaded = false;
  bool isShowingInterstitial = false;
  int32_t interstitalRetryCount = 0;
  platform::RoutineHandle waitingInterstitial;

  int32_t rvRetryCount = 0;
  bool isRewardedVideoSetup = false;
  bool isRewardedVideoReady = false;
  platform::Action<> rewardedVideoLoadedCallback;
  bool isRewardedVideoShowing = false;
  bool isRewardedCallbackReturn = false;
  bool isRewardedFailedToDisplay = false;
  RewardedCallback rewardedVideoCallback;
  ClosedCallback rewardedVideoClosedCallback;
  platform::RoutineHandle waitingRewardedVideo;

  // A rewarded video was displayed since the last interstitial opportunity.
  bool isShowVideoRewarded = false;

  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  SDK::AdMediationService* Service() const;
  void Unsubscribe();
  void OnSdkInitialized();

  void SetupBanner();
  void LoadBanner();
  void ShowLoadedBanner();
  void SetupInterstitial();
  void LoadInterstitial();
  void SetupRewardedVideo();
  void LoadRewardedVideo();

  void OnAdLoaded(SDK::AdFormat format, const std::string& adUnit);
  void OnAdLoadFailed(SDK::AdFormat format, const std::string& adUnit, int errorCode);
  void OnAdDisplayed(SDK::AdFormat format, const std::string& adUnit);
  void OnAdDisplayFailed(SDK::AdFormat format, const std::string& adUnit, int errorCode);
  void OnAdHidden(SDK::AdFormat format, const std::string& adUnit);
  void OnAdClicked(SDK::AdFormat format, const std::string& adUnit);
  void OnAdRevenuePaid(SDK::AdFormat format, const std::string& adUnit, const SDK::AdInfo* info);
  void OnRewardReceived(const std::string& adUnit);

  static platform::Routine DelayShowBanner(platform::Ref<MaxMediation> self, float seconds);
  static platform::Routine RetryLoad(platform::Ref<MaxMediation> self, SDK::AdFormat format, float seconds);
  static platform::Routine DelayLoadRewardedVideo(platform::Ref<MaxMediation> self, float seconds);
  static platform::Routine WaitInterstitialClosed(platform::Ref<MaxMediation> self);
  static platform::Routine WaitRewardedVideoResult(platform::Ref<MaxMediation> self);

  template <class... A, class F>
  void Listen(platform::Action<A...>& action, F&& callback);
  // The service the callbacks below were subscribed to, and how to undo each.
  SDK::AdMediationService* subscribedService = nullptr;
  std::vector<std::function<void()>> unsubscribers;
};

}  // namespace LumaFox
