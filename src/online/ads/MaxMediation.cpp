/*
 * Runs banner, interstitial and rewarded-video ads on the engine's mediation service and reports
 * their events and revenue. Initialize subscribes to the service and starts it; the service's
 * answer sets up the three formats, which add their own listeners and request the first ads.
 * Callbacks of the full-screen formats record the outcome in flags, and coroutines that poll those
 * flags run the caller's callbacks and request the next ad. Failed loads are repeated after waits
 * taken from AdsFrequency. Impression counters decide when a format's request timer starts anew.
 */
#include "online/ads/MaxMediation.h"

#include <chrono>
#include <cmath>

#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "online/ads/AdServices.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/EventsDef.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace LumaFox {

namespace {

using SDK::AdFormat;
using SDK::EventsDef;

const auto kRegisterMaxMediation = platform::Register<MaxMediation>("LumaFox.MaxMediation");

constexpr const char* kBannerTag = "[Max Mediation Banner]";
constexpr const char* kInterstitialTag = "[Max Mediation Interstitial]";
constexpr const char* kRewardedTag = "[Max Mediation RV]";
// Revenue values at or below this are noise and not summed.
constexpr float kMinRevenue = 0.00001f;

// The time stamp is taken as milliseconds; the request timers and cool-downs here are all measured
// with this one clock.
MaxMediation::DateTime Now() { return MaxMediation::DateTime(std::chrono::milliseconds(Utils::GetTimeStamp())); }

double SecondsSince(MaxMediation::DateTime time) {
  return std::chrono::duration<double>(Now() - time).count();
}

// The seconds component (0 to 59) of the time since `time`, as the ad events report it.
std::string SecondsComponentSince(MaxMediation::DateTime time) {
  // Whole minutes are dropped: after 125.8 seconds the cast gives 125 and the result is "5".
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(Now() - time).count();
  return std::to_string(whole % 60);
}

// The event is dropped when there is no tracking manager, so callers need no check of their own.
void SendEvent(const std::string& name, const std::string& value = "", const std::string& level = "") {
  if (auto* tracking = SDK::TrackingManager::Instance()) tracking->SendEvent(name, value, level);
}

// Requests go to the first unit of a format's list. The static empty string lets the function
// return a reference even for an empty list.
const std::string& First(const std::vector<std::string>& units) {
  static const std::string none;
  return units.empty() ? none : units.front();
}

// The wait before the next load after a failure: RetryTime within a run of
// failures, WaitingTime (with the count reset) once the run is over. The
// banner ends a run when the count reaches NumOfRetry, the full-screen
// formats one failure later.
float RetryWait(int32_t& retryCount, const SDK::AdsFrequencyDef& timing, bool endsAtLimit) {
  // With NumOfRetry 3, RetryTime 10 and WaitingTime 20, a banner waits 10, 10, 20 seconds and then
  // starts again at 10. A full-screen format waits 10, 10, 10, 20. The count is the caller's own,
  // so the formats do not share a run.
  ++retryCount;
  const bool runOver = endsAtLimit ? retryCount >= timing.NumOfRetry : retryCount > timing.NumOfRetry;
  if (!runOver) return static_cast<float>(timing.RetryTime);
  retryCount = 0;
  return static_cast<float>(timing.WaitingTime);
}

}  // namespace

// ================================================================ set-up

SDK::AdMediationService* MaxMediation::Service() const { return SDK::AdServices::Mediation(); }

// Subscribes the callback and stores the matching undo step for Unsubscribe. The undo step holds a
// reference to the service's action, so it may run only while that service exists.
template <class... A, class F>
void MaxMediation::Listen(platform::Action<A...>& action, F&& callback) {
  const int token = action += std::function<void(A...)>(std::forward<F>(callback));
  unsubscribers.push_back([&action, token] { action -= token; });
}

void MaxMediation::Unsubscribe() {
  // A service replaced meanwhile took its subscriptions with it.
  if (subscribedService && subscribedService == Service())
    for (auto& undo : unsubscribers) undo();
  // The undo steps are dropped even when they were not run, because their references belong to a
  // service that is no longer in use.
  unsubscribers.clear();
  subscribedService = nullptr;
}

void MaxMediation::Initialize(const std::string& key) {
  SDK::AdMediationService* service = Service();
  if (!service) return;
  _bannerAdUnits = androidBannerAdUnit;
  _interstitialAdUnits = androidInterstitialAdUnit;
  _rewardedVideoAdUnits = androidRVAdUnit;
  banCount = intCount = rvCount = 0;
  // At -1 the last counts lie below the counters, so the first load of each format starts its
  // request timer.
  lastBanCount = lastIntCount = lastRVCount = -1;

  // A second call (the start-up asks again while the SDK has not answered)
  // starts over with the service in use now.
  Unsubscribe();
  isBannerSetup = isInterstitialSetup = isRewardedVideoSetup = false;
  subscribedService = service;
  // The listeners hold a Ref and test it before use, so an event that arrives after this object is
  // gone does nothing.
  platform::Ref<MaxMediation> self(this);
  Listen(service->OnSdkInitializedEvent, [self] {
    if (self) self->OnSdkInitialized();
  });
  // The listener is already in place here, so an answer given from inside InitializeSdk is not
  // missed.
  service->SetSdkKey(key);
  service->InitializeSdk();
}

void MaxMediation::OnSdkInitialized() {
  // A repeated answer from the SDK must not run the set-up again. ShowInterstitial shows nothing
  // until isInitialize is set at the end.
  if (isInitialize) return;
  platform::Log::Info("[Max Mediation] SDK initialized");
  SetupBanner();
  SetupInterstitial();
  SetupRewardedVideo();
  isInitialize = true;
}

void MaxMediation::SetUserID(const std::string& lxUid) {
  if (SDK::AdMediationService* service = Service()) service->SetUserId(lxUid);
}

// Takes over the configured timings in two steps: values outside their range go back to the
// record's default, then zeros that the retry logic cannot use are replaced. No value at all
// leaves the present timings alone. For example, a RetryTime of -5 becomes 10, while a RetryTime
// of 0 becomes 2.
void MaxMediation::SetAdsFrequency(const std::optional<SDK::AdsFrequencyDef>& def) {
  if (!def) return;
  AdsFrequency = *def;
  // A value outside its range (a negative wait would reload every frame) is
  // replaced by the record's default, with a line naming it.
  const SDK::AdsFrequencyDef defaults;
  // One row for each checked timing: its name for the log, the member it is stored in, and the
  // largest value allowed, which is itself still valid. A timing without a row here is not
  // checked.
  struct Range {
    const char* name;
    int32_t SDK::AdsFrequencyDef::*field;
    int32_t most;
  };
  static constexpr Range kRanges[] = {
      {"DelayLoadBanner", &SDK::AdsFrequencyDef::DelayLoadBanner, MAX_AD_SECONDS},
      {"DelayLoadRV", &SDK::AdsFrequencyDef::DelayLoadRV, MAX_AD_SECONDS},
      {"DelayLoadInt", &SDK::AdsFrequencyDef::DelayLoadInt, MAX_AD_SECONDS},
      {"Interstitial", &SDK::AdsFrequencyDef::Interstitial, MAX_AD_SECONDS},
      {"RetryTime", &SDK::AdsFrequencyDef::RetryTime, MAX_AD_SECONDS},
      {"WaitingTime", &SDK::AdsFrequencyDef::WaitingTime, MAX_AD_SECONDS},
      {"NumOfRetry", &SDK::AdsFrequencyDef::NumOfRetry, MAX_AD_RETRIES},
  };
  for (const Range& r : kRanges) {
    int32_t& value = AdsFrequency.*(r.field);
    if (value >= 0 && value <= r.most) continue;
    Logger::Error("The ad timing " + std::string(r.name) + " of " + std::to_string(value) + " is outside 0 to " +
                      std::to_string(r.most) + "; " + std::to_string(defaults.*(r.field)) + " is used",
                  TAG);
    value = defaults.*(r.field);
  }
  // Zero passes the range check but has no use for these three. With NumOfRetry 0 the first
  // failure would already end a run, and a wait of 0 would repeat a failed load without a pause.
  // The delays and the interstitial cool-down may stay 0.
  if (AdsFrequency.NumOfRetry == 0) AdsFrequency.NumOfRetry = 3;
  if (AdsFrequency.WaitingTime == 0) AdsFrequency.WaitingTime = 2;
  if (AdsFrequency.RetryTime == 0) AdsFrequency.RetryTime = 2;
}

// The service belongs to the engine and can outlive this object, so its listeners are taken off
// here.
void MaxMediation::OnDestroy() { Unsubscribe(); }

// ================================================================ callbacks by format

void MaxMediation::OnAdLoaded(AdFormat format, const std::string& adUnit) {
  switch (format) {
    case AdFormat::BANNER:
      Logger::Info("Banner Load", TAG);
      SendEvent(EventsDef::LOADED_BANNER, SecondsComponentSince(banReqTimer), std::to_string(banCount));
      isBannerLoaded = true;
      // The unit that loaded is remembered for the later show and hide calls; a service that names
      // none is taken to mean the first unit.
      _loadedBannerAdUnit = adUnit.empty() ? First(_bannerAdUnits) : adUnit;
      // A banner that finishes loading while it is unwanted or the app is paused is hidden
      // explicitly. Otherwise ShowBanner decides, since the first-show delay may still be running.
      if (!shouldShowBanner || isAppPaused) {
        if (SDK::AdMediationService* service = Service()) service->HideBanner(_loadedBannerAdUnit);
      } else {
        ShowBanner();
      }
      break;
    case AdFormat::INTERSTITIAL:
      Logger::Info("Interstitial Loaded and Ready", TAG);
      SendEvent(EventsDef::LOADED_INTERSTITAL, SecondsComponentSince(intReqTimer), std::to_string(intCount));
      _loadedInterstitialAdUnit = adUnit.empty() ? First(_interstitialAdUnits) : adUnit;
      isInterstitialLoaded = true;
      break;
    case AdFormat::REWARDED:
      _loadedRVAdUnit = adUnit.empty() ? First(_rewardedVideoAdUnits) : adUnit;
      isRewardedVideoReady = true;
      Logger::Info("RewardedVideoAdLoaded : " + _loadedRVAdUnit, TAG);
      SendEvent(EventsDef::LOADED_REWARDED_VIDEO, SecondsComponentSince(rvReqTimer), std::to_string(rvCount));
      // The flag and unit are set before these listeners run, so one of them may call
      // ShowRewardedVideo directly.
      rewardedVideoLoadedCallback.Invoke();
      RewardedVideoStatusChange.Invoke(true);
      break;
  }
}

void MaxMediation::OnAdLoadFailed(AdFormat format, const std::string&, int errorCode) {
  platform::Ref<MaxMediation> self(this);
  switch (format) {
    case AdFormat::BANNER:
      Logger::Error("Failed to load with error code: " + std::to_string(errorCode), kBannerTag);
      StartCoroutine(RetryLoad(self, format, RetryWait(bannerRetryCount, AdsFrequency, true)));
      break;
    case AdFormat::INTERSTITIAL:
      Logger::Error("Failed to loaded with error code: " + std::to_string(errorCode), kInterstitialTag);
      // Clearing the flag lets WaitInterstitialClosed finish, and its last step requests the next
      // ad. That is why no retry is started on this path.
      if (isShowingInterstitial) {
        isShowingInterstitial = false;
        break;
      }
      StartCoroutine(RetryLoad(self, format, RetryWait(interstitalRetryCount, AdsFrequency, false)));
      break;
    case AdFormat::REWARDED:
      Logger::Error("Failed to loaded with error code: " + std::to_string(errorCode), kRewardedTag);
      // Rewarded videos use their own coroutine, which also waits out an app pause before it
      // loads.
      StartCoroutine(DelayLoadRewardedVideo(self, RetryWait(rvRetryCount, AdsFrequency, false)));
      break;
  }
}

void MaxMediation::OnAdDisplayed(AdFormat format, const std::string&) {
  if (format == AdFormat::INTERSTITIAL) {
    Logger::Info("OnInterstitialDisplayedEvent", TAG);
    SendEvent(EventsDef::IMPRESSION_INTERSTITIAL, SecondsComponentSince(intReqTimer), std::to_string(intCount));
  } else if (format == AdFormat::REWARDED) {
    // ShowInterstitial reads and clears this flag to skip one interstitial after a video.
    isShowVideoRewarded = true;
    Logger::Info("Rewarded Video Showed", TAG);
    SendEvent(EventsDef::IMPRESSION_REWARDED, SecondsComponentSince(rvReqTimer), std::to_string(rvCount));
  }
}

void MaxMediation::OnAdDisplayFailed(AdFormat format, const std::string&, int errorCode) {
  if (format == AdFormat::INTERSTITIAL) {
    Logger::Error("Failed to display with error code:" + std::to_string(errorCode), kInterstitialTag);
    isShowingInterstitial = false;
  } else if (format == AdFormat::REWARDED) {
    Logger::Info("RewardedVideoAdShowFailed: " + std::to_string(errorCode), TAG);
    // The first flag ends the wait for the close, the second ends the wait for the reward and
    // makes the result false. The player's callback therefore gets its answer without the reward
    // time limit running out.
    isRewardedVideoShowing = false;
    isRewardedFailedToDisplay = true;
  }
}

void MaxMediation::OnAdHidden(AdFormat format, const std::string&) {
  if (format == AdFormat::INTERSTITIAL) {
    SendEvent(EventsDef::CLOSED_INTERSTITIAL);
    Logger::Info("[Max Mediation]InterstitialAdClosed", Logger::TAG);
    isShowingInterstitial = false;
  } else if (format == AdFormat::REWARDED) {
    Logger::Info("RewardedVideoAdClosed", TAG);
    SendEvent(EventsDef::CLOSED_REWARDED_VIDEO);
    // Only the close is recorded here. Whether the reward was earned is settled by
    // OnRewardReceived or by the time limit in WaitRewardedVideoResult.
    isRewardedVideoShowing = false;
  }
}

void MaxMediation::OnAdClicked(AdFormat format, const std::string&) {
  // Both tables are indexed by the numeric value of the format, so their rows have to follow the
  // order of AdFormat.
  static constexpr const char* kLines[] = {"Banner Clicked", "Interstitial Clicked", "Rewarded Video Clicked"};
  static constexpr const char* kEvents[] = {EventsDef::CLICKED_BANNER, EventsDef::CLICKED_INTERSTITAL,
                                            EventsDef::CLICKED_REWARDED_VIDEO};
  Logger::Info(kLines[static_cast<int>(format)], TAG);
  SendEvent(kEvents[static_cast<int>(format)]);
}

void MaxMediation::OnRewardReceived(const std::string& adUnit) {
  SendEvent(EventsDef::REWARD_RECEIVED);
  Logger::Info("RewardedVideoAdRewarded : " + adUnit, TAG);
  isRewardedCallbackReturn = true;
}

// Counts the impression, then sends the revenue record and adds to the lifetime sum. The two
// halves are independent: a report without info is still counted, and a report from an unknown
// unit still sends its revenue, with an empty label.
void MaxMediation::OnAdRevenuePaid(AdFormat format, const std::string& adUnit, const SDK::AdInfo* info) {
  static constexpr const char* kLines[] = {"Banner OnAdRevenuePaidEvent", "Interstitial OnAdRevenuePaidEvent",
                                           "Rewarded Video OnAdRevenuePaidEvent"};
  Logger::Info(kLines[static_cast<int>(format)], TAG);

  // The kind is told by the unit id, whichever callback reported it.
  struct Kind {
    const std::vector<std::string>& units;
    const char* event;
    const char* label;
    DateTime requested;
    // A reference, so that the increment below changes the member counter and not a copy.
    int32_t& counter;
  };
  const Kind kinds[] = {{_bannerAdUnits, EventsDef::IMPRESSION_BANNER, "banner", banReqTimer, banCount},
                        {_interstitialAdUnits, EventsDef::IMPRESSION_INTERSTITIAL, "interstitial", intReqTimer, intCount},
                        {_rewardedVideoAdUnits, EventsDef::IMPRESSION_REWARDED, "rewarded", rvReqTimer, rvCount}};
  std::string label;
  // First gives an empty string for a format without units, so an empty unit id would match such a
  // format by accident.
  if (!adUnit.empty()) {
    for (const Kind& kind : kinds) {
      if (adUnit != First(kind.units)) continue;
      SendEvent(kind.event, SecondsComponentSince(kind.requested), std::to_string(kind.counter));
      // The event carries the count before this step, so the first impression reports 0. Raising
      // the counter also lets the next load of this format restart its request timer.
      ++kind.counter;
      label = kind.label;
      break;
    }
  }
  if (!info) return;
  // The sum is kept as a float, so the value must be finite in that type too. A revenue of 1e39 is
  // a finite double but lies beyond the float range of about 3.4e38.
  if (!std::isfinite(info->revenue) || !std::isfinite(static_cast<float>(info->revenue))) {
    // Such a report would wipe out the lifetime sum and means nothing to the backend.
    Logger::Error("The revenue report of ad unit \"" + adUnit + "\" (" + info->networkName +
                      ") is not a finite number; it is ignored",
                  TAG);
    return;
  }

  SDK::TrackingImpressionEvent record;
  record.eId = info->creativeIdentifier;
  record.adUnitId = adUnit;
  record.adUnit = label;
  record.currency = "USD";
  record.adNetwork = info->networkName;
  record.placement = info->networkPlacement;
  record.revenue = info->revenue;
  record.timestamp = static_cast<double>(Utils::GetTimeStamp());
  record.adgroupPriority = -1;
  record.impressions = 1;
  if (SDK::DeviceInfo* device = SDK::DeviceInfo::Instance()) {
    record.advertisingId = device->AdvertisingID();
    record.userId = device->LXUID();
  }
  record.mediation = "max";
  record.platform = "android";
  record.bundleId = platform::Application::identifier();
  if (auto* tracking = SDK::TrackingManager::Instance()) tracking->SendImpressionData(record);

  AddMaxLTV(static_cast<float>(info->revenue));
  // Listeners are told the stored sum even when AddMaxLTV left it unchanged, as it does for a
  // revenue of 0.
  MaxLTVChanged.Invoke(GetMaxLTV());
}

// ================================================================ banner

void MaxMediation::SetupBanner() {
  if (isBannerSetup) return;
  isBannerSetup = true;
  SDK::AdMediationService* service = Service();
  if (!service) return;
  platform::Ref<MaxMediation> self(this);
  SDK::AdFormatCallbacks& banner = service->Banner;
  Listen(banner.OnAdLoadedEvent, [self](const std::string& unit) {
    if (self) self->OnAdLoaded(AdFormat::BANNER, unit);
  });
  Listen(banner.OnAdLoadFailedEvent, [self](const std::string& unit, int code) {
    if (self) self->OnAdLoadFailed(AdFormat::BANNER, unit, code);
  });
  Listen(banner.OnAdRevenuePaidEvent, [self](const std::string& unit, const SDK::AdInfo* info) {
    if (self) self->OnAdRevenuePaid(AdFormat::BANNER, unit, info);
  });
  Listen(banner.OnAdClickedEvent, [self](const std::string& unit) {
    if (self) self->OnAdClicked(AdFormat::BANNER, unit);
  });
  // ShowBanner measures the first-show delay from this moment, not from the time the banner
  // finishes loading.
  BannerLoadTime = Now();
  if (!isAdsTurnedOff) LoadBanner();
}

void MaxMediation::LoadBanner() {
  SDK::AdMediationService* service = Service();
  if (!service) return;
  // The timer moves only if an impression was counted since the last stamp. At first -1 < 0 stamps
  // it; a retry then finds 0 < 0 and keeps it, so the reported load time includes the failed
  // attempts. After one impression 0 < 1 stamps it again.
  if (lastBanCount < banCount) {
    lastBanCount = banCount;
    banReqTimer = Now();
  }
  const std::string& unit = First(_bannerAdUnits);
  service->CreateBanner(unit, SDK::BannerPosition::BOTTOM_CENTER);
  service->SetBannerBackgroundColor(unit, bannerBackground);
}

// Shows the banner now, later or once it has loaded. A banner that is not loaded yet, or an app
// that is paused, only leaves the wish in shouldShowBanner, which OnAdLoaded and
// OnApplicationPause act on.
void MaxMediation::ShowBanner() {
  if (isAdsTurnedOff || delayShowBanner.IsRunning()) return;
  if (isBannerLoaded && !isAppPaused) {
    const double passed = SecondsSince(BannerLoadTime);
    if (passed > AdsFrequency.DelayLoadBanner) {
      ShowLoadedBanner();
    } else {
      // Cutting the fraction off makes the wait run slightly past the limit, since the test above
      // needs strictly more. With a delay of 5 and 2.7 seconds passed, the wait is 3 seconds and
      // ends at about 5.7.
      const float wait = static_cast<float>(AdsFrequency.DelayLoadBanner) - std::trunc(static_cast<float>(passed));
      delayShowBanner = StartCoroutine(DelayShowBanner(platform::Ref<MaxMediation>(this), wait));
    }
  }
  shouldShowBanner = true;
}

void MaxMediation::ShowLoadedBanner() {
  if (SDK::AdMediationService* service = Service()) service->ShowBanner(_loadedBannerAdUnit);
}

void MaxMediation::HideBanner() {
  shouldShowBanner = false;
  // A show still waiting for the banner's first delay would bring it back.
  if (delayShowBanner) StopCoroutine(delayShowBanner);
  delayShowBanner = {};
  // Until a banner has loaded there is nothing to hide; OnAdLoaded will hide it on arrival because
  // shouldShowBanner is now false.
  if (_loadedBannerAdUnit.empty()) return;
  if (SDK::AdMediationService* service = Service()) service->HideBanner(_loadedBannerAdUnit);
}

platform::Routine MaxMediation::DelayShowBanner(platform::Ref<MaxMediation> self, float seconds) {
  co_await platform::SecondsRealtime{seconds};
  if (!self) co_return;
  // This coroutine is still running at this point, so ShowBanner would return at once if the
  // handle were not cleared first.
  self->delayShowBanner = {};
  self->ShowBanner();
}

// Stops banners and interstitials. ShowRewardedVideo does not look at this flag, so videos the
// player asks for remain available.
void MaxMediation::TurnOffAds() {
  HideBanner();
  isAdsTurnedOff = true;
}

// HideBanner cleared the wish for a banner, so one does not come back until ShowBanner is called
// again.
void MaxMediation::TurnOnAds() { isAdsTurnedOff = false; }

void MaxMediation::ShowMediationDebugger() {
  Logger::Info("Show mediation debugger", TAG);
  if (SDK::AdMediationService* service = Service()) service->ShowMediationDebugger();
}

void MaxMediation::OnApplicationPause(bool paused) {
  // Stored before anything else because ShowBanner checks it. shouldShowBanner is left as it is
  // during a pause, which is how the return to the app knows to bring the banner back.
  isAppPaused = paused;
  if (!shouldShowBanner) return;
  if (paused) {
    if (SDK::AdMediationService* service = Service()) service->HideBanner(First(_bannerAdUnits));
  } else {
    ShowBanner();
  }
}

// ================================================================ retries

platform::Routine MaxMediation::RetryLoad(platform::Ref<MaxMediation> self, AdFormat format, float seconds) {
  co_await platform::SecondsRealtime{seconds};
  if (!self) co_return;
  // Rewarded videos do not come here; OnAdLoadFailed sends them to DelayLoadRewardedVideo.
  if (format == AdFormat::BANNER)
    self->LoadBanner();
  else
    self->LoadInterstitial();
}

platform::Routine MaxMediation::DelayLoadRewardedVideo(platform::Ref<MaxMediation> self, float seconds) {
  co_await platform::SecondsRealtime{seconds};
  if (!self) co_return;
  // The pause is looked at only after the wait, so one that began and ended meanwhile costs
  // nothing. If the app is still paused, loading waits for the return and then a further
  // DELAY_AFTER_INTERRUPT_TIMER seconds.
  if (self->isAppPaused) {
    // The condition also ends when the object is gone; the check after the second wait then stops
    // the coroutine.
    co_await platform::While{[self] { return self && self->isAppPaused; }};
    co_await platform::SecondsRealtime{DELAY_AFTER_INTERRUPT_TIMER};
    if (!self) co_return;
  }
  self->LoadRewardedVideo();
}

// ================================================================ interstitial

void MaxMediation::SetupInterstitial() {
  if (isInterstitialSetup) return;
  isInterstitialSetup = true;
  SDK::AdMediationService* service = Service();
  if (!service) return;
  platform::Ref<MaxMediation> self(this);
  SDK::AdFormatCallbacks& ads = service->Interstitial;
  Listen(ads.OnAdHiddenEvent, [self](const std::string& unit) {
    if (self) self->OnAdHidden(AdFormat::INTERSTITIAL, unit);
  });
  Listen(ads.OnAdDisplayFailedEvent, [self](const std::string& unit, int code) {
    if (self) self->OnAdDisplayFailed(AdFormat::INTERSTITIAL, unit, code);
  });
  Listen(ads.OnAdLoadFailedEvent, [self](const std::string& unit, int code) {
    if (self) self->OnAdLoadFailed(AdFormat::INTERSTITIAL, unit, code);
  });
  Listen(ads.OnAdRevenuePaidEvent, [self](const std::string& unit, const SDK::AdInfo* info) {
    if (self) self->OnAdRevenuePaid(AdFormat::INTERSTITIAL, unit, info);
  });
  Listen(ads.OnAdLoadedEvent, [self](const std::string& unit) {
    if (self) self->OnAdLoaded(AdFormat::INTERSTITIAL, unit);
  });
  Listen(ads.OnAdClickedEvent, [self](const std::string& unit) {
    if (self) self->OnAdClicked(AdFormat::INTERSTITIAL, unit);
  });
  Listen(ads.OnAdDisplayedEvent, [self](const std::string& unit) {
    if (self) self->OnAdDisplayed(AdFormat::INTERSTITIAL, unit);
  });
  LoadInterstitial();
  // The first interstitial waits a whole cool-down.
  InterSeenTime = Now();
}

void MaxMediation::LoadInterstitial() {
  // A retry that fires after an ad has already loaded makes no second request.
  if (isInterstitialLoaded) return;
  SDK::AdMediationService* service = Service();
  if (!service) return;
  if (lastIntCount < intCount) {
    lastIntCount = intCount;
    intReqTimer = Now();
  }
  Logger::Info("[Max Mediation]Request Load Interstitial", Logger::TAG);
  service->LoadInterstitial(First(_interstitialAdUnits));
}

// Shows an interstitial if one is allowed and ready, and calls callbackClosed after it closes. If
// none is shown the callback runs at once, so the caller's flow goes on either way. A call made
// while one is already showing is ignored, callback included.
void MaxMediation::ShowInterstitial(ClosedCallback callbackClosed) {
  if (isShowingInterstitial) return;
  SDK::AdMediationService* service = Service();
  if (!isAdsTurnedOff && isInitialize && service) {
    if (isShowVideoRewarded) {
      // A player who just watched a video is spared the next interstitial.
      isShowVideoRewarded = false;
    } else if (isInterstitialLoaded && service->IsInterstitialReady(_loadedInterstitialAdUnit) &&
               SecondsSince(InterSeenTime) > AdsFrequency.Interstitial) {
      interstitalRetryCount = 0;
      isInterstitialLoaded = false;
      InterstitialClosedCallback = std::move(callbackClosed);
      // Set before the show: a service may report the close from inside it.
      isShowingInterstitial = true;
      service->ShowInterstitial(_loadedInterstitialAdUnit);
      // Only one waiter may run, since there is a single stored callback. Starting it after the
      // show is fine even if the close was already reported: it finds the flag cleared and goes
      // straight on.
      if (waitingInterstitial) StopCoroutine(waitingInterstitial);
      waitingInterstitial = StartCoroutine(WaitInterstitialClosed(platform::Ref<MaxMediation>(this)));
      return;
    }
  }
  if (callbackClosed) callbackClosed();
}

platform::Routine MaxMediation::WaitInterstitialClosed(platform::Ref<MaxMediation> self) {
  while (self && self->isShowingInterstitial) co_await platform::NextFrame{};
  if (!self) co_return;
  // The callback is taken out of the member before it is called, so it cannot run twice.
  ClosedCallback closed = std::move(self->InterstitialClosedCallback);
  self->InterstitialClosedCallback = nullptr;
  if (closed) closed();
  // The callback may have destroyed this object, so the reference is tested again.
  if (!self) co_return;
  // The cool-down counts from the close.
  self->InterSeenTime = Now();
  self->LoadInterstitial();
}

// ================================================================ rewarded video

void MaxMediation::SetupRewardedVideo() {
  if (isRewardedVideoSetup) return;
  isRewardedVideoSetup = true;
  SDK::AdMediationService* service = Service();
  if (!service) return;
  platform::Ref<MaxMediation> self(this);
  SDK::AdFormatCallbacks& ads = service->Rewarded;
  Listen(ads.OnAdLoadedEvent, [self](const std::string& unit) {
    if (self) self->OnAdLoaded(AdFormat::REWARDED, unit);
  });
  Listen(ads.OnAdHiddenEvent, [self](const std::string& unit) {
    if (self) self->OnAdHidden(AdFormat::REWARDED, unit);
  });
  Listen(ads.OnAdReceivedRewardEvent, [self](const std::string& unit) {
    if (self) self->OnRewardReceived(unit);
  });
  Listen(ads.OnAdClickedEvent, [self](const std::string& unit) {
    if (self) self->OnAdClicked(AdFormat::REWARDED, unit);
  });
  Listen(ads.OnAdDisplayedEvent, [self](const std::string& unit) {
    if (self) self->OnAdDisplayed(AdFormat::REWARDED, unit);
  });
  Listen(ads.OnAdRevenuePaidEvent, [self](const std::string& unit, const SDK::AdInfo* info) {
    if (self) self->OnAdRevenuePaid(AdFormat::REWARDED, unit, info);
  });
  Listen(ads.OnAdDisplayFailedEvent, [self](const std::string& unit, int code) {
    if (self) self->OnAdDisplayFailed(AdFormat::REWARDED, unit, code);
  });
  Listen(ads.OnAdLoadFailedEvent, [self](const std::string& unit, int code) {
    if (self) self->OnAdLoadFailed(AdFormat::REWARDED, unit, code);
  });
  LoadRewardedVideo();
  // The second request follows the first by DelayLoadRV seconds, 5 by default. At 0 it is made
  // right away.
  if (AdsFrequency.DelayLoadRV != 0)
    StartCoroutine(DelayLoadRewardedVideo(self, static_cast<float>(AdsFrequency.DelayLoadRV)));
  else
    LoadRewardedVideo();
}

void MaxMediation::LoadRewardedVideo() {
  SDK::AdMediationService* service = Service();
  if (!service) return;
  // Same rule as in LoadBanner: retries keep the timer of the first request. Unlike
  // LoadInterstitial, this does not ask whether an ad is already loaded.
  if (lastRVCount < rvCount) {
    lastRVCount = rvCount;
    rvReqTimer = Now();
  }
  service->LoadRewardedAd(First(_rewardedVideoAdUnits));
}

int MaxMediation::RegisterRewardedLoadedCallback(std::function<void()> callback) {
  return rewardedVideoLoadedCallback += std::move(callback);
}

void MaxMediation::UnRegisterRewardedLoadedCallback(int token) { rewardedVideoLoadedCallback -= token; }

// Starts a video and hands its result to WaitRewardedVideoResult. When no video is ready only
// closedCallback is called, never rewardedCallback. A call during a running video is ignored and
// calls neither.
void MaxMediation::ShowRewardedVideo(RewardedCallback rewardedCallback, ClosedCallback closedCallback) {
  if (isRewardedVideoShowing) return;
  SDK::AdMediationService* service = Service();
  if (!isRewardedVideoReady || !service) {
    if (closedCallback) closedCallback();
    return;
  }
  isRewardedVideoReady = false;
  if (BoolEvent* loading = LoadingEvent.get()) loading->Raise(true);
  rewardedVideoCallback = std::move(rewardedCallback);
  rewardedVideoClosedCallback = std::move(closedCallback);
  // Results of the previous video are cleared before the show, because the service may report the
  // new ones from inside ShowRewardedAd.
  isRewardedFailedToDisplay = false;
  isRewardedCallbackReturn = false;
  isRewardedVideoShowing = true;
  service->ShowRewardedAd(_loadedRVAdUnit);
  if (waitingRewardedVideo) StopCoroutine(waitingRewardedVideo);
  waitingRewardedVideo = StartCoroutine(WaitRewardedVideoResult(platform::Ref<MaxMediation>(this)));
}

// Waits for the close, then for the reward, and reports them in that order: closedCallback first,
// rewardedCallback with the outcome second. The loading event raised by ShowRewardedVideo is
// lowered between the two, and the next video is requested last.
platform::Routine MaxMediation::WaitRewardedVideoResult(platform::Ref<MaxMediation> self) {
  while (self && self->isRewardedVideoShowing) co_await platform::NextFrame{};
  if (!self) co_return;
  ClosedCallback closed = std::move(self->rewardedVideoClosedCallback);
  self->rewardedVideoClosedCallback = nullptr;
  if (closed) closed();

  // The reward may follow the close by a little; past the limit it counts as not earned.
  bool failed = false;
  float ticker = 0.0f;
  // A reward that came before the close skips this loop and counts as earned. The flags are tested
  // before the limit, so a reward that arrives in the very last frame still counts.
  while (self && !self->isRewardedCallbackReturn && !self->isRewardedFailedToDisplay) {
    if (ticker >= REWARD_WAIT_SECONDS) {
      failed = true;
      break;
    }
    co_await platform::NextFrame{};
    // Unscaled time is used so that a slowed or stopped game clock does not stretch the limit.
    ticker += platform::Time::unscaledDeltaTime();
  }
  if (!self) co_return;
  failed = failed || self->isRewardedFailedToDisplay;

  if (BoolEvent* loading = self->LoadingEvent.get()) loading->Raise(false);
  RewardedCallback rewarded = std::move(self->rewardedVideoCallback);
  self->rewardedVideoCallback = nullptr;
  if (rewarded) rewarded(!failed);
  if (!self) co_return;
  self->isRewardedFailedToDisplay = false;
  self->LoadRewardedVideo();
}

// ================================================================ revenue sum

float MaxMediation::GetMaxLTV() const { return OfflineData::GetFloat(MAX_LTV_KEY, 0.0f); }

// Adds one revenue to the stored lifetime sum. Zero, negative and tiny values are skipped, and a
// sum that would overflow is not written, because a stored infinity would spoil every later
// addition.
void MaxMediation::AddMaxLTV(float value) {
  if (!std::isfinite(value)) {
    Logger::Error("A revenue of " + std::to_string(value) + " is not added to the lifetime revenue", TAG);
    return;
  }
  if (value <= kMinRevenue) return;
  const float sum = GetMaxLTV() + value;
  if (!std::isfinite(sum)) {
    Logger::Error("Adding " + std::to_string(value) + " would make the lifetime revenue " + std::to_string(sum) +
                      "; it is kept as it was",
                  TAG);
    return;
  }
  OfflineData::SetFloat(MAX_LTV_KEY, sum);
}

// ================================================================ fields

void MaxMediation::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  // The visitor calls are chained, and each string is the name its field goes by in the visitor.
  v("LoadingEvent", LoadingEvent)("androidBannerAdUnit", androidBannerAdUnit)(
      "androidInterstitialAdUnit", androidInterstitialAdUnit)("androidRVAdUnit", androidRVAdUnit)(
      "iOSBannerAdUnit", iOSBannerAdUnit)("iOSInterstitialAdUnit", iOSInterstitialAdUnit)("iOSRVAdUnit", iOSRVAdUnit)(
      "bannerBackground", bannerBackground);
}

}  // namespace LumaFox
