#pragma once
// Delivers the game configuration to the start-up: the document the backend
// names (through the proxy when its host fails), else the cached copy
// "save.bin", else the built-in "Config/data.bin". Every operation is a
// routine the caller runs to its end; the record arrives through a callback.
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

#include "foundation/Singleton.h"
#include "foundation/records/RecordFields.h"
#include "online/backend/GameConfig.h"
#include "platform/core/Routine.h"

namespace LumaFox {

class GameInfo;

// The body of the question "which configuration document is current?".
struct RemoteConfigRequestInfo {
  std::string bundleId;
  std::string lxUid;
  std::string platform;
  int32_t buildNumber = 0;

  static constexpr auto Fields() {
    using R = RemoteConfigRequestInfo;
    using Records::MakeField;
    return std::make_tuple(MakeField("bundleId", &R::bundleId), MakeField("lxUid", &R::lxUid),
                           MakeField("platform", &R::platform), MakeField("buildNumber", &R::buildNumber));
  }
};

// The backend's answer: the URL of the current configuration document.
struct ResponseData {
  std::string message;

  static constexpr auto Fields() { return std::make_tuple(Records::MakeField("message", &ResponseData::message)); }
};

class RemoteConfig : public Utilities::Singleton<RemoteConfig> {
 public:
  using ConfigCallback = std::function<void(const GameConfig&)>;
  using TextCallback = std::function<void(const std::string&)>;

  static constexpr const char* TAG = "[RemoteConfig]";
  static constexpr const char* PROXY_TAG = "[ProxyRetry-RemoteConfig]";
  static constexpr const char* CONFIG_FILE = "save.bin";
  // The built-in configuration among the read-only data files.
  static constexpr const char* BUILT_IN_CONFIG = "Config/data.bin";
  static constexpr const char* CONFIG_URL_KEY = "ConfigURL";
  static constexpr const char* BUILD_NUMBER_KEY = "BUILD_NUMBER";
  static constexpr const char* PROXY_PATH = "/game/proxy?link=";
  static constexpr int REQUEST_TIMEOUT = 5;
  // A document host (or the proxy) that never answers is given up after this.
  static constexpr int DOCUMENT_TIMEOUT = 10;

  // The backend has been heard in this process.
  bool isOnlineConfigLoaded = false;
  // A loading routine is running.
  bool isRequestingConfig = false;
  // The proxy base followed by PROXY_PATH; the document URL is appended
  // percent-encoded. The base is a deployment setting (GameInfo's
  // proxyAddress), taken when a load begins; empty: no proxy is asked.
  std::string PROXY_URL;

  // The full online road: ask the backend for the document URL, fetch it, and
  // fall back to the cache or the built-in file. Ends at once, without a
  // callback, while another load runs.
  platform::Routine StartLoadingConfig(const GameInfo& gameInfo, ConfigCallback callbackRes);
  // The cache, or the built-in file when `forceLoadDefault` or the cache fails.
  platform::Routine LoadOfflineConfig(ConfigCallback callbackRes, bool forceLoadDefault);
  // StartLoadingConfig unless the backend was already heard in this process.
  platform::Routine StartCheckingNewConfig(const GameInfo& gameInfo, ConfigCallback callbackRes);

  // Inner steps, public for the start-up's tests.
  platform::Routine LoadOnlineConfig(std::string url, ConfigCallback callbackRes, bool forceLoadDefault);
  platform::Routine RetryingWithProxyURL(std::string URL, TextCallback callbackDone);
  platform::Routine LoadStreamingAssetConfig(ConfigCallback callbackRes);

  // A fetched document is usable only when it parses and lists levels.
  // Throws Records::RecordJsonError otherwise.
  static GameConfig ParseDocument(const std::string& text);
  // The URL's text as one query value: unreserved characters stay, every
  // other byte becomes %XX.
  static std::string PercentEncode(const std::string& text);

 private:
  // What the requests need from the settings asset, copied when a call begins.
  struct Endpoint {
    std::string url;    // the decoded base address followed by the path
    std::string token;  // the backend token
    std::string buildNumber;  // as text, compared with "BUILD_NUMBER"
    int32_t buildNumberValue = 0;
    std::string bundleId;
    std::string proxyURL;  // PROXY_URL of the settings; empty when they name no proxy
  };
  static Endpoint ConfigEndpoint(const GameInfo& gameInfo);
  platform::Routine Loading(Endpoint endpoint, ConfigCallback callbackRes);
};

}  // namespace LumaFox
