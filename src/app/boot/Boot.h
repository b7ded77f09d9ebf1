#pragma once
// The start-up component of the boot scene. Its first run records the install
// time, starts the native helpers and the analytics client, and then drives the
// start-up as one routine: the splash, the device identity, the texts and the
// default cross-promotion, the game configuration (from the backend, or from
// the cached or built-in file when offline), at least SPLASH_SECONDS of splash,
// the in-game view, the end of booting, the ads and the banner, and the first
// sound-mode report. Afterwards it reconnects to the backend on focus gains,
// reports sound-mode changes and, during the first day after install, turns the
// ad revenue into an attribution conversion value.
//
// The game derives from it (BootExt) to hand the configuration to its own
// objects and to push its in-game view.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "online/backend/GameConfig.h"
#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "platform/core/Routine.h"

namespace platform {
class Scene;
}

namespace LumaFox {

class MaxMediation;

class Boot : public Utilities::SingletonPersistent<Boot> {
 public:
  using AuthorizationStatusCallback = std::function<void(AuthorizationTrackingStatus)>;

  static constexpr const char* TAG = "[Boot]";
  static constexpr const char* SPLASH_VIEW = "UI/Views/Splash";
  static constexpr const char* MISSING_GAME_INFO = "Please add your GameInfo object to run the game";
  // The splash stays up at least this long after "loading_start".
  static constexpr float SPLASH_SECONDS = 3.0f;
  static constexpr int BOOT_FRAME_RATE = 45;
  // Ad revenue counts toward the conversion value up to this age of the install.
  static constexpr int64_t CONVERSION_WINDOW_MS = 86399999;
  // The configuration's debug code is never written to the log.
  static constexpr const char* MASKED_DEBUG_CODE = "***";
  // The process's exit code when the build's read-only content is broken (a
  // boot scene that cannot be loaded, a settings asset that is missing).
  static constexpr int EXIT_BROKEN_CONTENT = 3;
  // The longest waits of the start-up, in seconds of unscaled game time: for
  // the device identity's ready call and for the ad service to report itself
  // initialised. Start-up goes on (with a logged error) when one is reached.
  static constexpr float DEVICE_READY_TIMEOUT = 10.0f;
  static constexpr float ADS_INIT_TIMEOUT = 15.0f;

  // Upper bounds of the conversion-value bins, ascending: 0.001 to 0.009 in
  // steps of 0.001, then 0.01 to 0.55 in steps of 0.01.
  static constexpr int LTV_BIN_COUNT = 64;
  static const std::array<float, LTV_BIN_COUNT> LTV_BIN;
  // The first bin whose bound is at least `value`; the last bin when none is
  // (also for a value that compares with nothing).
  static int FindLTVBin(float value);

  static const char* StatusText(AuthorizationTrackingStatus status);

  // Loads `name` as the game's first scene, in place of every loaded scene. A
  // boot scene that cannot be read, that leaves out an object, a template or
  // a component, or that holds no start-up component logs an error naming it
  // and asks the application to quit with EXIT_BROKEN_CONTENT; then none is
  // returned.
  static platform::Scene* LoadBootScene(const std::string& name);
  // Logs `what` as an error and asks the application to quit with
  // EXIT_BROKEN_CONTENT.
  static void QuitForBrokenContent(const std::string& what);

  // ---- settings of the boot scene
  platform::Ref<GameInfo> gameInfo;  // required
  // Online, take the configuration from the offline route, and skip the
  // configuration check on reconnection.
  bool ForceTestOfflineData = false;
  bool ShowATTPopup = false;
  bool SetupAdsAtStart = true;
  bool ShowBannerAfterLoad = true;

  // ---- state
  bool IsInternetConnected() const { return isInternetConnected; }
  bool IsBootLoaded() const { return isBootLoaded; }
  bool IsNewInstall() const { return newInstall; }
  int64_t InstallTime() const { return installTime; }
  const std::string& SoundMode() const { return soundMode; }

  // The ad revenue changed: the next frame may report a new conversion value.
  void MarkDirtyLTV() { dirtyLTV = true; }
  // Starts the ad mediation with the build's key unless it already runs.
  void SetupAds();

  // The native mute detector's report; the next frame sends it.
  void OnSoundModeChanged(const std::string& newSoundMode);

  // ---- the tracking-permission prompt (this platform always knows the status)
  void TriggerATTPopup(AuthorizationStatusCallback callback);
  bool CanTriggerATT() const;
  // Keeps a non-empty callback; the same plain function is kept once.
  static void RegisterAuthorizationStatusCallback(AuthorizationStatusCallback callback);
  // The native answer: calls every kept callback with the status in `value`
  // (0 when it is not a number) in registration order, then forgets them.
  static void OnRequestTrackingAuthorizationCompleted(const std::string& value);
  static void RequestAuthorizationTrackingWithCompletionHandler();

  // ---- start-up steps the game may extend
  // The start-up routine (see the class comment); ends when booting is over.
  virtual platform::Routine StartLoadingGame(std::string splashScreenPath);
  // A configuration arrived (backend, cache or built-in file).
  virtual void OnGameConfigResponse(const GameConfig& config);
  // Shows the in-game view; the base only waits one frame.
  virtual platform::Routine PushGameView();
  virtual void OnStartBooting();
  virtual void OnEndBooting();
  // Used when no configuration could be had at all.
  virtual GameConfig FallbackGameConfig() const { return GameConfig{}; }
  // Gathers the device identity and calls `ready` when it is known
  // (DeviceInfo::Init); start-up waits at most DEVICE_READY_TIMEOUT for it.
  virtual void InitDeviceInfo(std::function<void()> ready);

  // ---- engine hooks
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void Fields(platform::FieldVisitor& v) override;

 protected:
  // Sends an analytics event through the tracking client.
  static void SendEvent(const std::string& name, const std::string& value = "", const std::string& level = "");
  // Seconds since "loading_start" (unscaled game time).
  float SecondsSinceLoadingStart() const;

 private:
  platform::Routine FirstRun();
  void InitInstallTime();
  void OnLXUIDCallback(const std::string& uid);
  void OnInternetConnectionResponse(bool connected);
  void ReportSoundMode();
  void CheckConversionValue();
  static void ReportAuthorizationStatus(AuthorizationTrackingStatus status);

  bool isInternetConnected = false;
  bool isBootLoaded = false;
  std::string soundMode;
  bool soundModeChanged = false;
  bool isTriggeredATT = false;
  int64_t installTime = 0;
  bool dirtyLTV = false;
  bool newInstall = false;

  bool hasStarted = false;
  bool configReceived = false;
  double loadingStartTime = 0.0;
  int ltvToken = 0;
  platform::Ref<MaxMediation> ltvSource;  // the ad mediation whose revenue changes are heard

  static inline std::vector<AuthorizationStatusCallback> authorizationStatusDelegates;
};

}  // namespace LumaFox
