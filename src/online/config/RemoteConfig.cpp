/*
 * Finds one usable GameConfig through a chain of coroutines in which a failure leads on to the
 * next source. Loading asks the backend for a document URL; a URL that differs from the stored one
 * goes to LoadOnlineConfig, and the remaining cases go to LoadOfflineConfig, which ends at the
 * built-in file if need be. The URL stored under CONFIG_URL_KEY ties the steps together, as it is
 * meant to name the document that the cache file holds. isRequestingConfig admits one Loading at a
 * time.
 */
#include "online/config/RemoteConfig.h"

#include <exception>

#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/Utils.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "platform/core/Application.h"
#include "platform/net/Http.h"

namespace LumaFox {

namespace {

bool Failed(const platform::HttpResponse& r) { return r.isNetworkError() || r.isHttpError(); }

// A cached record must be as usable as a fresh document.
void CheckUsable(const std::optional<GameConfig>& config, const char* what) {
  // Throws instead of returning a result, so that an unusable record lands in the same handler of
  // LoadOfflineConfig as an unreadable file.
  if (!config) throw Records::RecordFileError(std::string(what) + " holds no record");
  if (!config->levelsData || config->levelsData->empty())
    throw Records::RecordFileError(std::string(what) + " lists no levels");
}

// Clears the running flag however the load ends, also when its host goes away.
struct RequestingFlag {
  bool& flag;
  ~RequestingFlag() { flag = false; }
};

}  // namespace

RemoteConfig::Endpoint RemoteConfig::ConfigEndpoint(const GameInfo& gameInfo) {
  // An empty proxy address stays empty rather than becoming the bare path, because
  // RetryingWithProxyURL recognises a missing proxy by the empty string.
  return {gameInfo.Endpoint(gameInfo.remoteConfigAPI), gameInfo.lumafoxToken, gameInfo.buildNumber,
          gameInfo.BuildNumberValue(), gameInfo.BundleId(),
          gameInfo.proxyAddress.empty() ? std::string() : gameInfo.proxyAddress + PROXY_PATH};
}

GameConfig RemoteConfig::ParseDocument(const std::string& text) {
  GameConfig config = GameConfig::FromJson(text);
  // A document without levels would leave the game nothing to play.
  if (!config.levelsData || config.levelsData->empty())
    throw Records::RecordJsonError("the configuration document lists no levels (levelsData)");
  return config;
}

std::string RemoteConfig::PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The byte must be unsigned: a negative char would give c >> 4 a negative index into kHex.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then low: "/" is 0x2F, which gives "%2F".
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

platform::Routine RemoteConfig::StartLoadingConfig(const GameInfo& gameInfo, ConfigCallback callbackRes) {
  // This is a plain function, not a coroutine, so the settings are copied during the call and
  // gameInfo need not outlive it.
  return Loading(ConfigEndpoint(gameInfo), std::move(callbackRes));
}

platform::Routine RemoteConfig::StartCheckingNewConfig(const GameInfo& gameInfo, ConfigCallback callbackRes) {
  Endpoint endpoint = ConfigEndpoint(gameInfo);
  // The lambda captures nothing on purpose: parameters are kept in the coroutine frame, while
  // captures would vanish with the temporary lambda. The flag is tested inside the routine, not
  // when it is created.
  return [](RemoteConfig* self, Endpoint endpoint, ConfigCallback callback) -> platform::Routine {
    if (self->isOnlineConfigLoaded) co_return;
    co_await self->Loading(std::move(endpoint), std::move(callback));
  }(this, std::move(endpoint), std::move(callbackRes));
}

platform::Routine RemoteConfig::Loading(Endpoint endpoint, ConfigCallback callbackRes) {
  if (isRequestingConfig) co_return;
  isRequestingConfig = true;
  // Declared after the early return, so a load that is turned away does not clear the flag of the
  // one still running.
  RequestingFlag running{isRequestingConfig};
  if (!endpoint.proxyURL.empty()) PROXY_URL = endpoint.proxyURL;

  // When the stored build number differs from this one, the failure branches below pass over the
  // cache and take the built-in file.
  const bool forceLoadDefault = OfflineData::GetString(BUILD_NUMBER_KEY, "") != endpoint.buildNumber;

  RemoteConfigRequestInfo body;
  body.bundleId = endpoint.bundleId;
  body.lxUid = SDK::DeviceInfo::Instance()->LXUID();
  body.platform = SDK::DeviceInfo::Instance()->Platform();
  body.buildNumber = endpoint.buildNumberValue;
  auto op = platform::Http::Send(Utils::GetRequest(endpoint.url, "POST", endpoint.token,
                                                   Utils::GetBodyRawFromSerializeClass(body), REQUEST_TIMEOUT));
  co_await op;

  const platform::HttpResponse& res = op->response;
  if (Failed(res)) {
    Logger::Error("Error: " + res.errorText, Logger::TAG);
    co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
  } else if (res.statusCode == 200) {
    // C++ forbids co_await inside a catch handler, so a failed parse is remembered as an empty
    // optional and handled after the block.
    std::optional<ResponseData> reply;
    try {
      reply = Records::ParseJson<ResponseData>(res.text());
    } catch (const std::exception& e) {
      // Not the backend's answer (a captive portal's page, a broken proxy): it says
      // nothing about the configuration, so the cache stands as after a failed request.
      Logger::Error("The reply of " + endpoint.url + " cannot be read: " + e.what(), TAG);
    }
    const std::string storedUrl = OfflineData::GetString(CONFIG_URL_KEY, "");
    const bool namesDocument = reply && reply->message.find("http") != std::string::npos;
    if (!reply) {
      co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
    } else if (namesDocument && reply->message != storedUrl) {
      co_await LoadOnlineConfig(reply->message, callbackRes, forceLoadDefault);
    } else {
      // The backend named no new document: an unchanged URL keeps the cache
      // valid even on a new build; a reply without a URL means the built-in file.
      isOnlineConfigLoaded = true;
      co_await LoadOfflineConfig(callbackRes, !namesDocument);
    }
  } else {
    co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
  }
  // res refers into op, so the response may be released only after its last use.
  op.reset();
  co_await platform::NextFrame{};
}

platform::Routine RemoteConfig::LoadOnlineConfig(std::string url, ConfigCallback callbackRes, bool forceLoadDefault) {
  // The document host gets no token; that goes only with the request to the backend.
  auto op = platform::Http::Send(Utils::GetRequest(url, "GET", std::nullopt, {}, DOCUMENT_TIMEOUT));
  co_await op;

  std::string text;
  if (Failed(op->response)) {
    Logger::Error("Error: " + op->response.errorText + " - url: " + url, Logger::TAG);
    // Capturing text by reference works because this frame stays alive while it awaits the proxy.
    // Text that is still empty afterwards means neither road delivered.
    co_await RetryingWithProxyURL(url, [&text](const std::string& reply) { text = reply; });
  } else {
    text = op->response.text();
  }

  if (text.empty()) {
    co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
  } else {
    bool failed = false;
    try {
      // Parsing comes before saving, so an unreadable document does not replace the cached one,
      // which the fallback below may still use.
      GameConfig config = ParseDocument(text);
      // The URL is stored only once its document is on disk. After a failed write the old URL
      // stays, so the next load that names this document sees a difference and fetches it again.
      if (Utils::SaveFile(config, CONFIG_FILE))
        OfflineData::SetString(CONFIG_URL_KEY, url);
      else
        Utils::DeleteSaveFile(CONFIG_FILE);
      if (callbackRes) callbackRes(config);
      isOnlineConfigLoaded = true;
    } catch (const std::exception& e) {
      Logger::Error("The configuration document " + url + " cannot be read: " + e.what(), TAG);
      isOnlineConfigLoaded = false;
      failed = true;
    }
    if (failed) co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
  }
  co_await platform::NextFrame{};
  op.reset();
}

platform::Routine RemoteConfig::RetryingWithProxyURL(std::string URL, TextCallback callbackDone) {
  if (PROXY_URL.empty()) {
    // No proxy is configured: nobody else is asked for the document.
    Logger::Error("no proxy address is configured", PROXY_TAG);
    // Each way out of this routine reports through the callback, with empty text standing for
    // failure.
    if (callbackDone) callbackDone("");
    co_return;
  }
  // Encoding keeps the "?" and "&" of the document's URL inside the single link value instead of
  // splitting the proxy's query.
  auto op = platform::Http::Send(Utils::GetRequest(PROXY_URL + PercentEncode(URL), "GET", std::nullopt, {}, DOCUMENT_TIMEOUT));
  co_await op;
  if (Failed(op->response)) {
    Logger::Error(op->response.errorText, PROXY_TAG);
    if (callbackDone) callbackDone("");
  } else {
    if (callbackDone) callbackDone(op->response.text());
  }
}

platform::Routine RemoteConfig::LoadOfflineConfig(ConfigCallback callbackRes, bool forceLoadDefault) {
  // Also carries a cache failure out of the handler below, where co_await is not allowed.
  bool builtIn = true;
  if (!forceLoadDefault && Utils::IsSaveFileExist(CONFIG_FILE)) {
    builtIn = false;
    try {
      std::optional<GameConfig> cached = Utils::LoadFile<GameConfig>(CONFIG_FILE);
      CheckUsable(cached, CONFIG_FILE);
      if (callbackRes) callbackRes(*cached);
    } catch (const std::exception& e) {
      Logger::Error("The cached configuration " + (platform::Application::persistentDataPath() / CONFIG_FILE).string() + " is not usable: " +
                        e.what() + "; it is deleted and the built-in configuration is used",
                    Logger::TAG);
      // Removed so that the same bad file is not read again on a later start.
      Utils::DeleteSaveFile(CONFIG_FILE);
      builtIn = true;
    }
  }
  if (builtIn) co_await LoadStreamingAssetConfig(callbackRes);
  co_await platform::NextFrame{};
}

platform::Routine RemoteConfig::LoadStreamingAssetConfig(ConfigCallback callbackRes) {
  co_await Utils::GetStreamingAssetData<GameConfig>(
      Utils::StreamingAssetPath(BUILT_IN_CONFIG).string(), [callbackRes](const GameConfig& config) {
        // Delivered before the write, so the game gets its configuration even when the disk
        // refuses the copy.
        if (callbackRes) callbackRes(config);
        if (!Utils::SaveFile(config, CONFIG_FILE)) Utils::DeleteSaveFile(CONFIG_FILE);
        // The cache no longer holds a downloaded document. A URL left here could match the
        // backend's next answer and keep the built-in file in use in place of that document.
        OfflineData::SetString(CONFIG_URL_KEY, "");
      });
}

}  // namespace LumaFox
