/*
 * Brings the game from an empty start to its first playable view, then keeps a few services up to
 * date. Start launches FirstRun, which fixes the install time and tracking before StartLoadingGame
 * walks through splash, device identity, configuration, game view and ads. Missing content ends
 * the game, whereas a slow device, configuration or ad service is logged and passed over. After
 * booting, event handlers mostly set flags that Update turns into reports, and regaining focus
 * repeats the online checks. Routines and callbacks hold a Ref to the object because it can be
 * destroyed while they wait.
 */
#include "app/boot/Boot.h"

#include <memory>

#include <charconv>
#include <cmath>
#include <sstream>

#include "app/boot/ContentErrorWatch.h"
#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/Utils.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/EventsDef.h"
#include "online/backend/TrackingManager.h"
#include "online/config/RemoteConfig.h"
#include "online/crosspromo/CrossPromo.h"
#include "online/push/FireBaseMgr.h"
#include "online/push/LumafoxTenjin.h"
#include "platform/core/Application.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "ui/localization/Localization.h"
#include "ui/views/UIManager.h"
#include "views/NewVersionChecker.h"

namespace LumaFox {

namespace {
// Exists for the side effect of its initialiser, which registers the class under this name during
// static initialisation.
const auto kRegisterBoot = platform::Register<Boot>("LumaFox.Boot");

using SDK::DeviceInfo;
using SDK::EventsDef;
using SDK::LumaFoxSDK;
using SDK::SaveString;

// Numbers in log lines and event values, written the short way ("1.8", "3.02").
template <class T>
std::string Decimal(T value) {
  // The stream's default of six significant digits applies, so 12.3456789 is written as "12.3457".
  std::ostringstream out;
  out << value;
  return out.str();
}

// Upper bounds in ascending order: the first nine run from 0.001 to 0.009 in steps of a
// thousandth, then index 9 is 0.01, index 10 is 0.02 and so on in hundredths.
constexpr std::array<float, Boot::LTV_BIN_COUNT> MakeLtvBins() {
  std::array<float, Boot::LTV_BIN_COUNT> bins{};
  for (int i = 0; i < Boot::LTV_BIN_COUNT; ++i)
    bins[i] = i < 9 ? static_cast<float>((i + 1) / 1000.0) : static_cast<float>((i - 8) / 100.0);
  return bins;
}
}  // namespace

const std::array<float, Boot::LTV_BIN_COUNT> Boot::LTV_BIN = MakeLtvBins();

// Picks the first bin whose bound is not below the value, which relies on the ascending order of
// LTV_BIN. 0.0015 passes 0.001 and lands on 0.002, index 1; a value equal to a bound stays in that
// bin, 0 gives bin 0, and anything above the last bound gives the last bin.
int Boot::FindLTVBin(float value) {
  for (int i = 0; i < LTV_BIN_COUNT; ++i)
    if (LTV_BIN[i] >= value) return i;
  return LTV_BIN_COUNT - 1;
}

const char* Boot::StatusText(AuthorizationTrackingStatus status) {
  switch (status) {
    case AuthorizationTrackingStatus::NOT_DETERMINED: return "not_determined";
    case AuthorizationTrackingStatus::RESTRICTED: return "restricted";
    case AuthorizationTrackingStatus::DENIED: return "denied";
    case AuthorizationTrackingStatus::AUTHORIZED: return "authorized";
  }
  // Can be reached, since OnRequestTrackingAuthorizationCompleted casts a parsed number to the
  // enum without checking that it names a status.
  return "unknown";
}

// ================================================================ broken content

void Boot::QuitForBrokenContent(const std::string& what) {
  // Callers must still stop on their own after this: LoadBootScene returns null, and Start tests
  // gameInfo again although Awake has already asked to quit.
  Logger::Error(what, TAG);
  platform::Application::Quit(EXIT_BROKEN_CONTENT);
}

// Returns the scene only if it loaded, raised no content error on the way and left a Boot instance
// behind; each other case quits with its own message.
platform::Scene* Boot::LoadBootScene(const std::string& name) {
  ContentErrorWatch watch;
  platform::Scene* scene = platform::SceneManager::LoadScene(name, platform::LoadSceneMode::Single);
  // Stopped before the checks so that the error lines written below fall outside the watched span.
  watch.Stop();
  if (!scene) {
    QuitForBrokenContent("The boot scene \"" + name + "\" could not be loaded");
    return nullptr;
  }
  if (watch.Any()) {
    QuitForBrokenContent("The boot scene \"" + name + "\" is broken: " + watch.First());
    return nullptr;
  }
  if (!Instance()) {
    QuitForBrokenContent("The boot scene \"" + name + "\" holds no start-up component");
    return nullptr;
  }
  return scene;
}

// ================================================================ creation

void Boot::Awake() {
  // The base class goes first because the IsInstance test that follows depends on its work.
  SingletonPersistent::Awake();
  if (!IsInstance()) return;  // a duplicate on its way out
  platform::Application::SetTargetFrameRate(BOOT_FRAME_RATE);
  isInternetConnected = false;
  // Nothing can start without the build's settings: the game ends.
  if (!gameInfo) QuitForBrokenContent(MISSING_GAME_INFO);
}

void Boot::Start() {
  if (!IsInstance() || hasStarted) return;
  // Set before the settings are tested, so a second call does nothing in either case.
  hasStarted = true;
  if (!gameInfo) return;  // nothing can start without the build's settings
  if (MaxMediation* ads = MaxMediation::Instance()) {
    platform::Ref<Boot> self(this);
    // The handler just marks the value as changed; Update does the sending, so several changes
    // within one frame lead to one conversion update. The token is kept for OnDestroy.
    ltvToken = ads->MaxLTVChanged += [self](float) {
      if (self) self->MarkDirtyLTV();
    };
    // Remembers which object was subscribed to, so that OnDestroy unsubscribes from that one and
    // not from whatever Instance returns by then.
    ltvSource = ads;
  }
  StartCoroutine(FirstRun());
}

void Boot::OnDestroy() {
  if (MaxMediation* ads = ltvSource.get()) ads->MaxLTVChanged -= ltvToken;
  ltvSource = nullptr;
}

// The quoted strings are the names the visitor sees. Renaming a member leaves them alone, but
// changing a string changes the name its value goes by.
void Boot::Fields(platform::FieldVisitor& v) {
  SingletonPersistent::Fields(v);
  v("gameInfo", gameInfo)("ForceTestOfflineData", ForceTestOfflineData)("ShowATTPopup", ShowATTPopup)(
      "SetupAdsAtStart", SetupAdsAtStart)("ShowBannerAfterLoad", ShowBannerAfterLoad);
}

// ================================================================ first run

platform::Routine Boot::FirstRun() {
  // Comes first because newInstall decides the attribution step later in start-up and installTime
  // limits CheckConversionValue.
  InitInstallTime();
  LumaFoxSDK::SetupSoundModeDetector();
  LumafoxTenjin::Instance()->Init();
  SDK::TrackingManager* tracking = SDK::TrackingManager::Instance();
  tracking->Initialize(gameInfo.get());
  // The OPEN event is sent from the callback, so its moment depends on FBAppActive and not on this
  // routine's progress.
  tracking->FBAppActive([] { SendEvent(EventsDef::OPEN); });
  co_await StartLoadingGame(SPLASH_VIEW);
}

void Boot::InitInstallTime() {
  const int64_t now = Utils::GetTimeStamp();
  const std::string stored = OfflineData::GetString(SaveString::INSTALL_TIME, "");
  int64_t value = 0;
  const char* end = stored.data() + stored.size();
  auto [ptr, err] = std::from_chars(stored.data(), end, value);
  // The stored text must be a nonzero whole number with nothing after it. An empty entry, "0" or
  // "12x" is treated as a new install and overwritten with the current time.
  if (!stored.empty() && err == std::errc() && ptr == end && value != 0) {
    installTime = value;
    newInstall = false;
    return;
  }
  installTime = now;
  OfflineData::SetString(SaveString::INSTALL_TIME, std::to_string(now));
  newInstall = true;
}

float Boot::SecondsSinceLoadingStart() const {
  // Subtracts in the clock's own precision and narrows afterwards, so a long uptime does not
  // coarsen the result. Unscaled time keeps the game's time scale out of it.
  return static_cast<float>(platform::Time::unscaledTime() - loadingStartTime);
}

void Boot::SendEvent(const std::string& name, const std::string& value, const std::string& level) {
  SDK::TrackingManager::Instance()->SendEvent(name, value, level);
}

// ================================================================ the start routine

platform::Routine Boot::StartLoadingGame(std::string splashScreenPath) {
  // The path is a by-value parameter, so the coroutine owns its copy across suspensions.
  platform::Ref<UIManager> ui = UIManager::Instance();
  if (!ui) {
    QuitForBrokenContent("The boot scene has no view manager");
    co_return;
  }
  platform::Ref<Boot> self(this);

  // 0: the splash goes up.
  SendEvent(EventsDef::LOADING_START);
  Logger::Important(std::string("Sent ") + EventsDef::LOADING_START, TAG);
  loadingStartTime = platform::Time::unscaledTime();
  OnStartBooting();
  ui->PushView(splashScreenPath, UILayer::OVERLAY);
  co_await ui->WaitForReady();

  // 1: the device identity. The ready call may come after this routine has
  // gone, so the flag lives on its own.
  DeviceInfo* device = DeviceInfo::Instance();
  auto deviceReadyFlag = std::make_shared<bool>(false);
  InitDeviceInfo([deviceReadyFlag] { *deviceReadyFlag = true; });
  isInternetConnected = LumaFoxSDK::IsInternetConnected();

  // 2: the user id, the texts and the default cross-promotion.
  const double deviceWaitStart = platform::Time::unscaledTime();
  // Polls once per frame and touches only locals and constants, which is why `self` need not be
  // tested until the loop is over.
  while (!*deviceReadyFlag) {
    if (platform::Time::unscaledTime() - deviceWaitStart >= DEVICE_READY_TIMEOUT) {
      Logger::Error("The device identity did not report ready within " + Decimal(DEVICE_READY_TIMEOUT) +
                        " seconds; start-up goes on with what it has",
                    TAG);
      break;
    }
    co_await platform::NextFrame{};
  }
  if (!self) co_return;
  // The user id reaches the tracking manager before FIRST_OPEN is sent below. After a timeout this
  // passes on whatever id the device has at that point.
  OnLXUIDCallback(device->LXUID());
  if (device->ShouldTrackFirstOpen()) {
    const std::string& adId = device->AdvertisingID();
    // The value is a pair, advertising id then device id. "unk" fills an empty first half, giving
    // for example "unk,abc".
    SendEvent(EventsDef::FIRST_OPEN, (adId.empty() ? std::string("unk") : adId) + "," + device->DeveloperDeviceID());
  }
  if (Localization* texts = Localization::Instance()) texts->Initialize();
  if (CrossPromo* promo = CrossPromo::Instance()) co_await promo->LoadDefaultData();
  if (!self) co_return;

  // 3: the game configuration.
  const bool buildChanged = OfflineData::GetString(SaveString::BUILD_NUMBER, "") != gameInfo->buildNumber;
  // Shared by the offline and online loads. configReceived records that a configuration arrived,
  // which the check after the loads uses to decide on the fallback.
  RemoteConfig::ConfigCallback onConfig = [self](const GameConfig& config) {
    if (!self) return;
    self->configReceived = true;
    self->OnGameConfigResponse(config);
  };
  RemoteConfig* remote = RemoteConfig::Instance();
  if (!isInternetConnected) {
    co_await remote->LoadOfflineConfig(onConfig, buildChanged);
  } else {
    // Started alongside and not awaited, so renewing the id does not hold up the configuration.
    if (device->ShouldReAuthen()) StartCoroutine(device->RequestingLXUID(*gameInfo, false));
    if (NewVersionChecker* checker = NewVersionChecker::Instance()) checker->StartCheckingNewVersion(*gameInfo);
    // Lets the offline configuration be used on a connected device; the id renewal and version
    // check above still run.
    if (ForceTestOfflineData)
      co_await remote->LoadOfflineConfig(onConfig, buildChanged);
    else
      co_await remote->StartLoadingConfig(*gameInfo, onConfig);
  }
  if (!self) co_return;
  if (!configReceived) {
    Logger::Error("No game configuration could be loaded; the built-in defaults are played", TAG);
    // From here on OnGameConfigResponse has run at least once, with loaded values or the built-in
    // ones.
    configReceived = true;
    OnGameConfigResponse(FallbackGameConfig());
  }

  // 4, 5, 6: the splash stays up its minimum time.
  const float remain = SPLASH_SECONDS - SecondsSinceLoadingStart();
  Logger::Important("-------------- Remain : " + Decimal(remain) + " seconds", TAG);
  // Loading that took longer than SPLASH_SECONDS leaves a negative remainder and adds no wait. The
  // wait itself counts real time.
  if (remain > 0) co_await platform::SecondsRealtime{remain};

  // 7: attribution of a new install and the tracking-permission prompt.
  if (newInstall) {
    Logger::Important("Register App For Network Attribution", Logger::TAG);
    LumaFoxSDK::SkAdNetworkRegisterAppForNetworkAttribution();
    // Starts at bin 0; CheckConversionValue sends later bins as the ad value changes.
    LumaFoxSDK::SkAdNetworkUpdateConversionValue(0);
  }
  if (ShowATTPopup) {
    // No callback is needed, since TriggerATTPopup registers the status report itself when it
    // asks. Start-up gives the prompt one frame and does not wait for the answer.
    TriggerATTPopup(nullptr);
    co_await platform::NextFrame{};
  }

  // 8: the in-game view, still under the splash.
  co_await PushGameView();
  if (!self) co_return;

  // 9: the splash goes.
  if (!ui) co_return;
  // The view manager is held by a Ref and tested just above because it may have gone during the
  // waits.
  ui->PopView(UILayer::OVERLAY);
  co_await ui->WaitForReady();

  // 10: booting is over.
  isBootLoaded = true;
  // Written only once booting has got this far. A run that ends earlier leaves the old number, so
  // the next start still passes buildChanged as true to an offline load.
  OfflineData::SetString(SaveString::BUILD_NUMBER, gameInfo->buildNumber);
  const float loadingTime = SecondsSinceLoadingStart();
  Logger::Important("-------------- Loading time : " + Decimal(loadingTime) + " seconds", TAG);
  SendEvent(EventsDef::LOADING_END, Decimal(loadingTime));
  Logger::Important(std::string("Sent ") + EventsDef::LOADING_END + " " + Decimal(loadingTime), TAG);
  OnEndBooting();
  std::shared_ptr<platform::AsyncOperation> release = platform::SceneManager::UnloadUnusedAssets();
  co_await release;

  // 11, 12: the ads and the banner.
  if (SetupAdsAtStart) {
    SetupAds();
    const double adsWaitStart = platform::Time::unscaledTime();
    bool adsTimedOut = false;
    // The lambda may capture adsTimedOut by reference because the variable lives in the
    // coroutine's frame, which persists while it is suspended.
    co_await platform::Until{[adsWaitStart, &adsTimedOut] {
      MaxMediation* ads = MaxMediation::Instance();
      // Tested before the clock, so a missing service, or one that is ready at the last moment,
      // ends the wait without counting as a timeout.
      if (!ads || ads->IsInitialized()) return true;
      adsTimedOut = platform::Time::unscaledTime() - adsWaitStart >= ADS_INIT_TIMEOUT;
      return adsTimedOut;
    }};
    if (!self) co_return;
    // After a timeout this routine does not come back to the banner, even if the service becomes
    // ready later.
    if (adsTimedOut) {
      Logger::Error("The ad service did not report itself initialised within " + Decimal(ADS_INIT_TIMEOUT) +
                        " seconds; start-up goes on without the banner",
                    TAG);
    } else if (MaxMediation* ads = MaxMediation::Instance(); ads && ShowBannerAfterLoad) {
      ads->ShowBanner();
    }
  }

  // The sound mode as booting found it, then its changes.
  soundMode = LumaFoxSDK::GetSoundMode();
  ReportSoundMode();
  LumaFoxSDK::StartListeningSoundModeChange();
}

// Requires gameInfo, which is dereferenced here. The tracking manager is taken as present, while
// push, cross-promotion and ads are skipped when they have no instance.
void Boot::OnLXUIDCallback(const std::string& uid) {
  SDK::TrackingManager::Instance()->SetLXUID(uid);
  if (FireBaseMgr* push = FireBaseMgr::Instance()) push->SetupInfo(*gameInfo, uid);
  if (CrossPromo* promo = CrossPromo::Instance()) promo->CheckCrossPromoLink(*gameInfo);
  if (MaxMediation* ads = MaxMediation::Instance()) ads->SetUserID(uid);
}

// Runs during start-up and again when a later check delivers a new configuration, so its effects
// have to bear repeating. The debug code is masked in a copy made for the log; the rest works from
// the original.
void Boot::OnGameConfigResponse(const GameConfig& config) {
  GameConfig shown = config;
  if (!shown.debugCode.empty()) shown.debugCode = MASKED_DEBUG_CODE;
  Logger::Important("[GameConfig]: " + shown.ToJson(), Logger::TAG);
  SDK::TrackingManager::Instance()->cfgId = config.cfgId;
  OfflineData::SetString(SaveString::CFGID, config.cfgId);
  if (CrossPromo* promo = CrossPromo::Instance()) promo->SetEnableCP(config.showCrossPromote);
  if (MaxMediation* ads = MaxMediation::Instance()) ads->SetAdsFrequency(config.adsFrequencyDef);
}

// Pushes nothing itself: it yields one frame and ends, after which start-up removes the splash.
platform::Routine Boot::PushGameView() { co_await platform::NextFrame{}; }

void Boot::InitDeviceInfo(std::function<void()> ready) { DeviceInfo::Instance()->Init(std::move(ready)); }

void Boot::OnStartBooting() { Logger::Important("Start Booting!", Logger::TAG); }

void Boot::OnEndBooting() { Logger::Important("End Booting!", Logger::TAG); }

void Boot::SetupAds() {
  MaxMediation* ads = MaxMediation::Instance();
  // Makes repeated calls harmless. With no ad service nothing is set up, and the wait in
  // StartLoadingGame ends at once.
  if (!ads || ads->IsInitialized() || !gameInfo) return;
  ads->Initialize(gameInfo->adMediationKey);
}

// ================================================================ after booting

void Boot::Update() {
  // Each flag is cleared before its work is done, so a change raised during that work is kept for
  // the next frame instead of being wiped.
  if (soundModeChanged) {
    soundModeChanged = false;
    ReportSoundMode();
  }
  if (dirtyLTV) {
    dirtyLTV = false;
    CheckConversionValue();
  }
}

// Stores and flags only. If several changes arrive between two frames, the last one is reported.
void Boot::OnSoundModeChanged(const std::string& newSoundMode) {
  soundMode = newSoundMode;
  soundModeChanged = true;
}

void Boot::ReportSoundMode() {
  const std::string& uid = DeviceInfo::Instance()->LXUID();
  Logger::Important("Sound Mode: " + soundMode + " " + uid, Logger::TAG);
  // The third parameter is called level, but this event carries the user id in it.
  SendEvent(EventsDef::SOUND_MODE, soundMode, uid);
}

void Boot::CheckConversionValue() {
  // The limit is inclusive: at exactly CONVERSION_WINDOW_MS after the install a value is still
  // sent. A clock set back gives a negative difference, which also counts as inside the window.
  if (Utils::GetTimeStamp() - installTime > CONVERSION_WINDOW_MS) return;
  MaxMediation* ads = MaxMediation::Instance();
  // Without an ad service the value is 0, which falls into bin 0.
  const float value = ads ? ads->GetMaxLTV() : 0.0f;
  const int bin = FindLTVBin(value);
  Logger::Important("Update Conversion Value: " + std::to_string(bin) + " " + Decimal(value), Logger::TAG);
  LumaFoxSDK::SkAdNetworkUpdateConversionValue(bin);
}

void Boot::OnApplicationFocus(bool focused) {
  if (!IsInstance()) return;
  Logger::Info(std::string("ApplicationFocus: ") + (focused ? "True" : "False"), TAG);
  // Focus changes during booting are logged and nothing more, because StartLoadingGame makes its
  // own connection check and a second set of requests would overlap with it.
  if (focused && isBootLoaded) OnInternetConnectionResponse(LumaFoxSDK::IsInternetConnected());
}

void Boot::OnApplicationPause(bool paused) {
  if (!IsInstance()) return;
  Logger::Info(std::string("OnApplicationPause: ") + (paused ? "True" : "False"), TAG);
}

void Boot::OnInternetConnectionResponse(bool connected) {
  Logger::Info(std::string("OnInternetConnectionResponse: ") + (connected ? "True" : "False"), TAG);
  const bool wasConnected = isInternetConnected;
  // Stored before the early return, so a loss of connection is remembered and the next connected
  // response is recognised as a reconnection.
  isInternetConnected = connected;
  if (!connected || !gameInfo) return;
  // Repeated only on the change from offline to online; the checks below run on each connected
  // response.
  if (!wasConnected) LumafoxTenjin::Instance()->Init();
  DeviceInfo* device = DeviceInfo::Instance();
  if (device->ShouldReAuthen()) StartCoroutine(device->RequestingLXUID(*gameInfo, false));
  if (NewVersionChecker* checker = NewVersionChecker::Instance()) checker->StartCheckingNewVersion(*gameInfo);
  if (!ForceTestOfflineData) {
    platform::Ref<Boot> self(this);
    StartCoroutine(RemoteConfig::Instance()->StartCheckingNewConfig(*gameInfo, [self](const GameConfig& config) {
      // A configuration found here takes the same path as the one at start-up, unless the object
      // has gone by the time it arrives.
      if (self) self->OnGameConfigResponse(config);
    }));
  }
}

// ================================================================ tracking permission

void Boot::TriggerATTPopup(AuthorizationStatusCallback callback) {
  // The first call with an undetermined status keeps the callback and asks the user. In the other
  // cases the callback gets the current status at once, so a second call made while the prompt is
  // still open receives NOT_DETERMINED and is not told the final answer.
  const AuthorizationTrackingStatus status = LumaFoxSDK::GetAuthorizationTrackingStatus();
  if (!isTriggeredATT) {
    // Set even if the status was already decided, so CanTriggerATT is false after any call.
    isTriggeredATT = true;
    if (status == AuthorizationTrackingStatus::NOT_DETERMINED) {
      RegisterAuthorizationStatusCallback(std::move(callback));
      // Registered after the caller's callback and therefore run after it. A repeated registration
      // of this plain function is dropped.
      RegisterAuthorizationStatusCallback(&Boot::ReportAuthorizationStatus);
      RequestAuthorizationTrackingWithCompletionHandler();
      return;
    }
  }
  if (callback) callback(status);
}

bool Boot::CanTriggerATT() const {
  return !isTriggeredATT && LumaFoxSDK::GetAuthorizationTrackingStatus() == AuthorizationTrackingStatus::NOT_DETERMINED;
}

void Boot::RegisterAuthorizationStatusCallback(AuthorizationStatusCallback callback) {
  if (!callback) return;
  using Plain = void (*)(AuthorizationTrackingStatus);
  // std::function objects cannot be compared with each other, so duplicates are detected for plain
  // function pointers alone; the same lambda registered twice is kept twice.
  if (const Plain* fn = callback.target<Plain>()) {
    for (const auto& kept : authorizationStatusDelegates)
      if (const Plain* other = kept.target<Plain>(); other && *other == *fn) return;
  }
  authorizationStatusDelegates.push_back(std::move(callback));
}

void Boot::OnRequestTrackingAuthorizationCompleted(const std::string& value) {
  if (authorizationStatusDelegates.empty()) return;
  int16_t parsed = 0;
  const char* end = value.data() + value.size();
  auto [ptr, err] = std::from_chars(value.data(), end, parsed);
  // Text that is not entirely a number, or does not fit 16 bits, counts as 0: "3" gives 3, while
  // "3x" and "70000" give 0.
  if (err != std::errc() || ptr != end) parsed = 0;
  const auto status = static_cast<AuthorizationTrackingStatus>(parsed);
  // The list is taken out before the calls, so a callback that registers another adds to a fresh
  // list and cannot disturb this loop. Each one is therefore called for a single answer.
  std::vector<AuthorizationStatusCallback> callbacks = std::move(authorizationStatusDelegates);
  authorizationStatusDelegates.clear();
  for (const auto& callback : callbacks) callback(status);
}

void Boot::RequestAuthorizationTrackingWithCompletionHandler() { LumaFoxSDK::RequestAuthorizationTracking(); }

void Boot::ReportAuthorizationStatus(AuthorizationTrackingStatus status) {
  const std::string& uid = DeviceInfo::Instance()->LXUID();
  Logger::Important(std::string("Authorization Tracking Status: ") + StatusText(status) + " " + uid, Logger::TAG);
  // As with the sound mode, the user id travels in the level argument.
  SendEvent(EventsDef::AUTHORIZATION_TRACKING_STATUS, StatusText(status), uid);
}

}  // namespace LumaFox
