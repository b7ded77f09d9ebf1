#pragma once
// The device's identity: facts gathered once at start-up (model, system,
// country, advertising id, unique device id) and the backend user id
// "LXUID", with its announcement to the backend ("player/auth/v2").
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

#include "foundation/records/RecordFields.h"
#include "platform/core/Routine.h"

namespace LumaFox {
class GameInfo;
}

namespace LumaFox::SDK {

// The preference keys of the backend client and their neighbours.
struct SaveString {
  static constexpr const char* LXUID = "LXUID";
  static constexpr const char* NEED_ATHEN = "need_authen";
  static constexpr const char* CFGID = "CFGID";
  static constexpr const char* CONFIG_URL = "ConfigURL";
  static constexpr const char* BUILD_NUMBER = "BUILD_NUMBER";
  static constexpr const char* AUDIO_SETTING = "AUDIO_SETTING";
  static constexpr const char* LANGUAGE = "LANGUAGE";
  static constexpr const char* INSTALL_TIME = "INSTALL_TIME";
  static constexpr const char* MAX_LTV = "MAX_LTV";
};

// The body of the registration request, keys in this order.
struct AuthenInfo {
  std::string advertisingId;
  std::string developerDeviceId;
  std::string bundleId;
  std::string platform;
  std::string country;
  std::string device;
  std::string osVersion;
  std::string lxUid;
  std::string facebookId;

  static constexpr auto Fields() {
    using R = AuthenInfo;
    using Records::MakeField;
    return std::make_tuple(MakeField("advertisingId", &R::advertisingId),
                           MakeField("developerDeviceId", &R::developerDeviceId), MakeField("bundleId", &R::bundleId),
                           MakeField("platform", &R::platform), MakeField("country", &R::country),
                           MakeField("device", &R::device), MakeField("osVersion", &R::osVersion),
                           MakeField("lxUid", &R::lxUid), MakeField("facebookId", &R::facebookId));
  }
};

class DeviceInfo {
 public:
  static constexpr const char* TAG = "[DeviceInfo]";
  static constexpr const char* AUTHEN_V2 = "player/auth/v2";
  // The platform as the backend names it.
  static constexpr const char* PLATFORM = "Android";

  // The process-wide instance (a plain singleton).
  static DeviceInfo* Instance();

  // Gathers the device facts and loads or makes the user id, then calls
  // `callback`. The facts are gathered once: a later call only calls its
  // callback, so whoever waits for the device is never left waiting.
  void Init(std::function<void()> callback = {});

  // Routine: posts the registration to "player/auth/v2" (5 s time-out). The
  // address and token are read from `gameInfo` before the first suspension,
  // so the caller's asset need not outlive the request. A running request
  // makes a second unforced one end at once. Only a forced request reads the
  // reply's "lxuid" and stores it.
  platform::Routine RequestingLXUID(const GameInfo& gameInfo, bool force = false);

  // Makes and stores the user id when none is known: a random UUID without
  // `fromID`, else GenerateUID(fromID). Marks the registration as due.
  void GenerateLXUID(const std::string& fromID);
  // The name-based (MD5, version 3) id text of `uid`, 36 characters.
  static std::string GenerateUID(const std::string& uid);

  const std::string& Platform() const { return platformName; }
  const std::string& AdvertisingID() const { return advertisingID; }
  const std::string& DeveloperDeviceID() const { return developerDeviceID; }
  int32_t LimitedAdTrackingInteger() const { return limitedAdTrackingInteger; }
  // The country code; asks the native library again while it is empty.
  const std::string& Country();
  const std::string& DeviceModel() const { return deviceModel; }
  const std::string& OsVersion() const { return osVersion; }
  const std::string& LXUID() const { return lxUID; }
  bool ShouldTrackFirstOpen() const { return shouldTrackFirstOpen; }
  bool ShouldReAuthen() const { return shouldAuthen; }
  bool IsInitialized() const { return isInitialized; }
  bool IsRequestingLXUID() const { return isRequestingLXUID; }

  // Back to the state of a fresh process (tests run many engines in one).
  void Reset() { *this = DeviceInfo(); }

  // The backend user id; empty until known. The log facade reads it for
  // every line, so it stays a plain field.
  std::string lxUID;

 private:
  std::string platformName = PLATFORM;  // the field "platform"
  std::string advertisingID;
  std::string developerDeviceID;
  int32_t limitedAdTrackingInteger = 0;
  std::string country;
  std::string deviceModel;
  std::string osVersion;
  bool isInitialized = false;
  bool shouldAuthen = false;
  bool shouldTrackFirstOpen = false;
  bool isRequestingLXUID = false;
};

}  // namespace LumaFox::SDK
