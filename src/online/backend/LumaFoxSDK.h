#pragma once
// The static bridge to the phone platform's native code: the maker's native
// support library (country code, advertising id, sound-mode detection) and a
// few system calls. Behind it sits a NativeSupportLibrary; the desktop build
// installs one that answers from the desktop's own facts, and tests install
// scripted ones with SetNative.
#include <memory>
#include <string>

namespace LumaFox {

// The tracking-permission status of the iOS prompt; Android is always AUTHORIZED.
enum class AuthorizationTrackingStatus { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };

namespace SDK {

// What the native support library offers. Calls may throw; the bridge's
// callers catch where the game expects failures.
class NativeSupportLibrary {
 public:
  virtual ~NativeSupportLibrary() = default;
  virtual std::string GetCountryCode() = 0;
  // The advertising id, or "" when the device has none.
  virtual std::string GetAdvertisingId() = 0;
  // True when an app with this bundle id can be launched.
  virtual bool IsAppInstalled(const std::string& bundleID) = 0;
  // The mute detector: created by SetupSoundModeDetector, then listened to.
  virtual void SetupSoundModeDetector() {}
  virtual void StartListeningSoundModeChange() {}
  virtual void StopListeningSoundModeChange() {}
  virtual std::string GetSoundMode() { return ""; }
  virtual void ShowToast(const std::string& /*message*/) {}
};

// The desktop's stand-in: the country from the locale's region (LANG,
// LC_ALL), no advertising id (a desktop has none to share), no other apps,
// and no mute switch.
class DesktopNativeSupport final : public NativeSupportLibrary {
 public:
  std::string GetCountryCode() override;
  std::string GetAdvertisingId() override { return ""; }
  bool IsAppInstalled(const std::string&) override { return false; }
};

class LumaFoxSDK {
 public:
  // The native library behind the bridge; none restores the desktop one.
  static void SetNative(std::shared_ptr<NativeSupportLibrary> native);
  static NativeSupportLibrary& Native();

  // May throw (the native library's failure).
  static std::string GetCountryCode();
  static std::string GetAdvertisingIdentifier();
  // False (with the log line "exception" and the message) when the check fails.
  static bool IsAppInstalled(const std::string& bundleID);

  static void SetupSoundModeDetector();
  static void StartListeningSoundModeChange();
  static void StopListeningSoundModeChange();
  // "" until the detector is set up.
  static std::string GetSoundMode();

  // True unless the platform reports no reachability, or no backend address
  // is configured (a build without a backend runs as an offline device).
  static bool IsInternetConnected();
  // The desktop has no shared audio focus to ask, so the game's sound is
  // never held back for another app.
  static bool IsOtherAudioSourcesPlaying();

  static AuthorizationTrackingStatus GetAuthorizationTrackingStatus() { return AuthorizationTrackingStatus::AUTHORIZED; }
  static void RequestAuthorizationTracking() {}
  static void SkAdNetworkUpdateConversionValue(int /*conversionValue*/) {}
  static void SkAdNetworkRegisterAppForNetworkAttribution() {}
  static bool IsAdvertisingTrackingEnabled() { return false; }
  static void ShowReview() {}
  // The version of the maker's SDK, also sent with every analytics batch.
  static std::string GetVersion() { return VERSION; }
  static void ShowToast(const std::string& message);

  static constexpr const char* VERSION = "0.7.9_sub";

 private:
  static inline bool soundDetectorReady_ = false;
};

}  // namespace SDK
}  // namespace LumaFox
