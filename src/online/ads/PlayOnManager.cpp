/*
 * Plays an audio logo ad after an interstitial is hidden or fails to display. Initialize prepares
 * the audio service, creates the single ad unit and subscribes to the mediation service's
 * interstitial events. Those events lead to CheckShowAds, which enforces the gap between ads and
 * starts ShowRoutine to wait for an available ad. Callbacks that touch the component, and the
 * routine, hold a Ref and test it first, because either can run after the component is gone.
 * OnDestroy removes the subscriptions and releases the unit.
 */
#include "online/ads/PlayOnManager.h"

#include <chrono>

#include "foundation/Logger.h"
#include "online/ads/AdServices.h"
#include "online/backend/GameInfo.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace LumaFox {

namespace {

const auto kRegisterPlayOnManager = platform::Register<PlayOnManager>("LumaFox.PlayOnManager");

// The audio-ad network's event names.
constexpr const char* kImpression = "impression_OdeeoAds";
constexpr const char* kClosed = "closed_OdeeoAds";
constexpr const char* kClicked = "clicked_OdeeoAds";
constexpr const char* kRewarded = "rewarded_OdeeoAds";

PlayOnManager::DateTime Now() { return PlayOnManager::DateTime(std::chrono::milliseconds(Utils::GetTimeStamp())); }

void SendEvent(const std::string& name, const std::string& value = "", const std::string& level = "") {
  if (auto* tracking = SDK::TrackingManager::Instance()) tracking->SendEvent(name, value, level);
}

float SecondsSinceStartUp() { return static_cast<float>(platform::Time::realtimeSinceStartup()); }

}  // namespace

void PlayOnManager::Start() {
  if (IsInitializeAtStart) Initialize();
}

void PlayOnManager::Initialize() {
  SDK::AudioAdService* service = SDK::AdServices::Audio();
  // Once the service reports itself initialized, a repeated call neither replaces the ad unit nor
  // restarts the gap.
  if (!service || service->IsInitialized()) return;
  // The first audio ad waits a whole gap.
  startTimer = SecondsSinceStartUp();
  service->SetTestMode(testMode);
  // The keys are deployment settings; a component that was given none takes them from there.
  if (const GameInfo* info = GameInfo::Load()) {
    if (YOUR_APP_KEY.empty()) YOUR_APP_KEY = info->audioAdAppKey;
    if (IOS_APPSTORE_ID.empty()) IOS_APPSTORE_ID = info->audioAdStoreId;
  }
  // Both values must be present, although only the app key is passed on. The unit and the
  // subscriptions below are made whichever branch is taken.
  if (!YOUR_APP_KEY.empty() && !IOS_APPSTORE_ID.empty()) {
    service->Initialize(YOUR_APP_KEY);
  } else if (!service->NeedsAppKey()) {
    service->Initialize("");  // the simulation plays without keys, so the feature can be seen
  }
  CreateAdUnit();
  SubscribeToInterstitials();
}

void PlayOnManager::CreateAdUnit() {
  SDK::AudioAdService* service = SDK::AdServices::Audio();
  if (!service) return;
  adUnit = service->CreateAudioLogoAd();
  if (!adUnit) return;
  adUnit->SetFadeOtherSounds(true, 0.1f);
  adUnit->SetInteractiveButton(SDK::AudioAdPosition::TOP_LEFT, 20, 120, 64, platform::Color(0.5f, 0.5f, 0.5f, 1.0f),
                               false);
  platform::Ref<PlayOnManager> self(this);
  adUnit->OnAvailabilityChanged += [self](bool available) {
    platform::Log::Info(std::string("BannerOnAvailabilityChanged Callback ") + (available ? "True" : "False"));
    if (self) self->banReqTimer = Now();
  };
  adUnit->OnShow += [self] {
    Logger::Info("BannerOnShow Callback", TAG);
    if (!self) return;
    // Only the seconds within the minute are sent: a wait of 75 seconds gives 75 % 60 = 15. The
    // level is the number of ads shown before this one, starting at 0.
    const auto passed = std::chrono::duration_cast<std::chrono::seconds>(Now() - self->banReqTimer).count();
    SendEvent(kImpression, std::to_string(passed % 60), std::to_string(self->banCount));
    ++self->banCount;
  };
  adUnit->OnClose += [] {
    Logger::Info("BannerOnClose Callback", TAG);
    SendEvent(kClosed);
  };
  adUnit->OnClick += [] {
    Logger::Info("BannerOnClick Callback", TAG);
    SendEvent(kClicked);
  };
  adUnit->OnReward += [] { SendEvent(kRewarded); };
  adUnit->SetPopupEnabled(false);
  banCount = 0;
}

void PlayOnManager::SubscribeToInterstitials() {
  // Dropping earlier subscriptions first keeps one interstitial from triggering two checks after a
  // repeated set-up.
  UnsubscribeFromInterstitials();
  SDK::AdMediationService* mediation = SDK::AdServices::Mediation();
  if (!mediation) return;
  platform::Ref<PlayOnManager> self(this);
  hiddenToken = mediation->Interstitial.OnAdHiddenEvent += [self](const std::string& unit) {
    if (self) self->ShowAudioAds(unit);
  };
  failedToken = mediation->Interstitial.OnAdDisplayFailedEvent += [self](const std::string& unit, int code) {
    if (self) self->ShowAudioAds(unit, code);
  };
  subscribedService = mediation;
}

void PlayOnManager::UnsubscribeFromInterstitials() {
  SDK::AdMediationService* mediation = SDK::AdServices::Mediation();
  // Tokens mean something only to the service that issued them. If the mediation service was
  // replaced or removed, they are just forgotten; the stored pointer is compared and never
  // dereferenced.
  if (subscribedService && mediation == subscribedService) {
    mediation->Interstitial.OnAdHiddenEvent -= hiddenToken;
    mediation->Interstitial.OnAdDisplayFailedEvent -= failedToken;
  }
  hiddenToken = failedToken = 0;
  subscribedService = nullptr;
}

void PlayOnManager::ShowBanner() {
  if (!adUnit) return;
  adUnit->SetMute(false);
  adUnit->ShowAd();
}

void PlayOnManager::CheckShowAds() {
  const float now = SecondsSinceStartUp();
  // With a gap of 30 and a start at 100 seconds, an interstitial at 120 is ignored and one at 130
  // passes. The time is stamped before an ad is known to be available, so a fruitless wait uses up
  // the gap too.
  if (now - startTimer < delayTimer) return;
  startTimer = now;
  if (showing) StopCoroutine(showing);
  showing = StartCoroutine(ShowRoutine(platform::Ref<PlayOnManager>(this)));
}

void PlayOnManager::ShowAudioAds(const std::string&) { CheckShowAds(); }
void PlayOnManager::ShowAudioAds(const std::string&, const std::string&) { CheckShowAds(); }
void PlayOnManager::ShowAudioAds(const std::string&, int) { CheckShowAds(); }

// The first check is immediate, then about 20 follow at 0.1 second steps. The nominal steps are
// added up, not measured time, so slow frames stretch the wait.
platform::Routine PlayOnManager::ShowRoutine(platform::Ref<PlayOnManager> self) {
  float waited = 0.0f;
  while (self && waited < MAX_WAIT) {
    if (self->adUnit && self->adUnit->IsAdAvailable()) {
      self->ShowBanner();
      co_return;
    }
    co_await platform::SecondsRealtime{CHECK_INTERVAL};
    waited += CHECK_INTERVAL;
  }
}

void PlayOnManager::OnApplicationPause(bool paused) {
  if (SDK::AudioAdService* service = SDK::AdServices::Audio()) service->OnPause(paused);
}

void PlayOnManager::OnDestroy() {
  UnsubscribeFromInterstitials();
  adUnit.reset();
}

void PlayOnManager::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  // The app key and the store id are deployment settings (GameInfo), never scene fields.
  v("IsInitializeAtStart", IsInitializeAtStart)("testMode", testMode)("delayTimer", delayTimer)("isMuteEnabled", isMuteEnabled);
}

}  // namespace LumaFox
