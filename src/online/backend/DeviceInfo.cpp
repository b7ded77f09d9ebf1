/*
 * Collects what identifies this device and its user and registers it with the backend. Init
 * gathers the model, country, advertising id and system version once, then restores the stored
 * user id or creates one. RequestingLXUID afterwards posts those fields as a coroutine, so Init
 * has to come first or the body goes out without most of them. Only a forced request takes over a
 * user id from the reply; the id in memory and the one in OfflineData are written together.
 */
#include "online/backend/DeviceInfo.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/Singleton.h"
#include "foundation/Utils.h"
#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "platform/net/Http.h"
#include "platform/util/Digest.h"

namespace LumaFox::SDK {

namespace {

// The lambda takes an unsigned char because std::toupper is undefined for negative values other
// than EOF, which a plain char can hold.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Clears the running flag however the request routine ends, also when its
// host goes away while the request is out.
struct RequestFlag {
  bool& flag;
  ~RequestFlag() { flag = false; }
};

}  // namespace

DeviceInfo* DeviceInfo::Instance() { return Utilities::Singleton<DeviceInfo>::Instance(); }

void DeviceInfo::Init(std::function<void()> callback) {
  if (isInitialized) {
    if (callback) callback();
    return;
  }
  // Set before the work, so a later Init only runs its callback and does not gather the values
  // again.
  isInitialized = true;
  deviceModel = platform::SystemInfo::deviceModel();
  // Already a salted hash of the machine id: the raw id never leaves the machine.
  developerDeviceID = platform::SystemInfo::deviceUniqueIdentifier();

  Logger::Important("Start Getting Country", TAG);
  try {
    country = Upper(LumaFoxSDK::GetCountryCode());
  } catch (const std::exception& e) {
    Logger::Error(e.what(), TAG);
    // A failed lookup leaves the country empty, which makes Country() try again when asked.
    country.clear();
  }
  Logger::Important("Getting Country: " + country, TAG);

  Logger::Important("Getting Advertising ID", TAG);
  try {
    advertisingID = LumaFoxSDK::GetAdvertisingIdentifier();
  } catch (const std::exception& e) {
    Logger::Error(e.what(), TAG);
    advertisingID.clear();
  }
  Logger::Important("Got Advertising ID:" + advertisingID, TAG);

  Logger::Important("Get limitedAdTrackingInteger", TAG);
  limitedAdTrackingInteger = advertisingID.empty() ? 1 : 0;
  Logger::Important("Getting limitedAdTrackingInteger:" + std::to_string(limitedAdTrackingInteger), TAG);

  osVersion = platform::SystemInfo::operatingSystem();
  platformName = PLATFORM;

  lxUID = OfflineData::GetString(SaveString::LXUID, "");
  if (lxUID.empty()) {
    GenerateLXUID(advertisingID);
  } else {
    // NEED_ATHEN was stored as true when the id was created, so the need to register carries over
    // to later starts until the stored value changes.
    shouldAuthen = OfflineData::GetBool(SaveString::NEED_ATHEN, false);
  }

  Logger::Important("Init Device Done", TAG);
  if (callback) callback();
}

const std::string& DeviceInfo::Country() {
  if (!country.empty()) return country;
  try {
    country = Upper(LumaFoxSDK::GetCountryCode());
  } catch (const std::exception& e) {
    Logger::Error(e.what(), "[DeviceInfo-country]");
    country.clear();
  }
  return country;
}

void DeviceInfo::GenerateLXUID(const std::string& fromID) {
  if (!lxUID.empty()) return;
  // The same advertising id gives the same user id each time, whereas without one a new UUID is
  // used and only the stored copy keeps it stable.
  lxUID = fromID.empty() ? platform::NewUuid() : GenerateUID(fromID);
  OfflineData::SetString(SaveString::LXUID, lxUID);
  OfflineData::SetBool(SaveString::NEED_ATHEN, true);
  shouldAuthen = true;
  shouldTrackFirstOpen = true;
}

std::string DeviceInfo::GenerateUID(const std::string& uid) {
  // The MD5 digest is shaped into a version 3 UUID: the high half of byte 6 becomes 3 and the top
  // two bits of byte 8 become binary 10, so 0xA7 turns into 0x37 and 0xFF into 0xBF. The 32 hex
  // digits are then split 8-4-4-4-12.
  std::array<uint8_t, 16> digest = platform::Md5(uid);
  digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x30);
  digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);
  const std::string hex = platform::ToHexLower(digest);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

platform::Routine DeviceInfo::RequestingLXUID(const GameInfo& gameInfo, bool force) {
  if (isRequestingLXUID && !force) co_return;
  isRequestingLXUID = true;
  RequestFlag running{isRequestingLXUID};

  // Everything the request needs from the asset is copied before the first
  // suspension.
  const bool hasBackend = gameInfo.HasBackend();
  const std::string url = gameInfo.Endpoint(AUTHEN_V2);
  const std::string token = gameInfo.lumafoxToken;
  const std::string bundleId = gameInfo.BundleId();
  if (!hasBackend) {
    Logger::Error("0 - Authen Error with message: no backend address is configured", Logger::TAG);
    co_return;
  }

  if (limitedAdTrackingInteger == 1) advertisingID.clear();
  AuthenInfo body;
  body.advertisingId = advertisingID;
  body.developerDeviceId = developerDeviceID;
  body.bundleId = bundleId;
  body.platform = PLATFORM;
  body.country = country;
  body.device = deviceModel;
  body.osVersion = osVersion;
  body.lxUid = lxUID;
  body.facebookId = "";

  const std::vector<uint8_t> raw = Utils::GetBodyRawFromSerializeClass(body);
  auto op = platform::Http::Send(Utils::GetRequest(url, "POST", token, raw, 5));
  co_await op;

  const platform::HttpResponse& response = op->response;
  const std::string code = std::to_string(response.statusCode);
  if (response.isNetworkError() || response.isHttpError()) {
    Logger::Error(code + " - Authen Error with message: " + response.errorText, Logger::TAG);
  } else if (response.statusCode == 200) {
    // The reply carries the user's id and tokens: its size is logged, never its text.
    Logger::Important(code + " Authen response - the device is registered (" + std::to_string(response.body.size()) +
                          " bytes)",
                      Logger::TAG);
    // Without force a successful reply is only logged and the current id stays.
    if (force) {
      // The reply is a JSON object; its "lxuid" key (in any case) names the id.
      try {
        const platform::Json reply = platform::Json::parse(response.text());
        if (reply.is_object()) {
          for (const auto& [key, value] : reply.items()) {
            // Keys are compared in lower case, so LXUID and lxUid both match; an empty or
            // non-string value is passed over and the search goes on, while the first usable one
            // is stored and ends it.
            if (Lower(key) != "lxuid" || !value.is_string() || value.get<std::string>().empty()) continue;
            lxUID = value.get<std::string>();
            OfflineData::SetString(SaveString::LXUID, lxUID);
            break;
          }
        }
      } catch (const std::exception& e) {
        Logger::Error(std::string("The registration reply could not be read: ") + e.what(), Logger::TAG);
      }
    }
  } else {
    // A status that is neither an error nor 200 is only logged, so the id is kept.
    Logger::Info("Authen reply status " + code, Logger::TAG);
  }
}

}  // namespace LumaFox::SDK
