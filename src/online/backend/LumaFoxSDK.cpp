/*
 * Forwards the game's native calls to one replaceable library held in a process-wide slot. The
 * library is looked up on each call, so a swap through SetNative takes effect at once. The
 * sound-mode calls share a flag: until SetupSoundModeDetector has run, listening does nothing and
 * the mode is empty.
 */
#include "online/backend/LumaFoxSDK.h"

#include <cctype>
#include <cstdlib>
#include <exception>

#include "online/backend/GameInfo.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace LumaFox::SDK {

namespace {
// Built on first use, so the bridge has a library before SetNative is ever called.
std::shared_ptr<NativeSupportLibrary>& NativeSlot() {
  static std::shared_ptr<NativeSupportLibrary> native = std::make_shared<DesktopNativeSupport>();
  return native;
}
}  // namespace

std::string DesktopNativeSupport::GetCountryCode() {
  // "en_US.UTF-8" -> "US"; the first variable that names a region wins.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string locale(value);
    const size_t underscore = locale.find('_');
    if (underscore == std::string::npos) continue;
    std::string region;
    for (size_t i = underscore + 1; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
      region += locale[i];
    // "es_419" collects no letters, so the next variable is tried.
    if (region.size() == 2) return region;
  }
  return "";
}

void LumaFoxSDK::SetNative(std::shared_ptr<NativeSupportLibrary> native) {
  NativeSlot() = native ? std::move(native) : std::make_shared<DesktopNativeSupport>();
  // The new library's detector has not been set up yet.
  soundDetectorReady_ = false;
}

// The reference may dangle after the next SetNative, so don't keep it.
NativeSupportLibrary& LumaFoxSDK::Native() { return *NativeSlot(); }

std::string LumaFoxSDK::GetCountryCode() { return Native().GetCountryCode(); }

std::string LumaFoxSDK::GetAdvertisingIdentifier() { return Native().GetAdvertisingId(); }

bool LumaFoxSDK::IsAppInstalled(const std::string& bundleID) {
  try {
    return Native().IsAppInstalled(bundleID);
  } catch (const std::exception& e) {
    platform::Log::Info(std::string("exception") + e.what());
    return false;
  }
}

void LumaFoxSDK::SetupSoundModeDetector() {
  Native().SetupSoundModeDetector();
  // Set last: if the setup throws, the flag keeps its old value.
  soundDetectorReady_ = true;
}

void LumaFoxSDK::StartListeningSoundModeChange() {
  if (soundDetectorReady_) Native().StartListeningSoundModeChange();
}

void LumaFoxSDK::StopListeningSoundModeChange() {
  if (soundDetectorReady_) Native().StopListeningSoundModeChange();
}

std::string LumaFoxSDK::GetSoundMode() { return soundDetectorReady_ ? Native().GetSoundMode() : std::string(); }

bool LumaFoxSDK::IsInternetConnected() {
  if (platform::Application::internetReachability() == platform::NetworkReachability::NotReachable) return false;
  // A build without the settings asset counts as offline too.
  const GameInfo* info = GameInfo::Load();
  return info && info->HasBackend();
}

bool LumaFoxSDK::IsOtherAudioSourcesPlaying() { return false; }

void LumaFoxSDK::ShowToast(const std::string& message) { Native().ShowToast(message); }

}  // namespace LumaFox::SDK
