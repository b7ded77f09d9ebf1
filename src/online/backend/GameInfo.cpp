/*
 * Loads the build's settings asset, lays the deployment values over it and derives addresses and
 * version texts from the result. Loading ends in OnLoaded, which runs ApplyDeploymentSettings on
 * the asset. The file and the environment walk the same settings table, file first, so a variable
 * overwrites what the file gave. The base address is kept encoded in apiURL: its setter encodes,
 * BaseURL decodes, and HasBackend and Endpoint build on BaseURL.
 */
#include "online/backend/GameInfo.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/Logger.h"
#include "foundation/Utils.h"
#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterGameInfo = platform::Register<GameInfo>("GameInfo");
constexpr const char* kTag = "[GameInfo]";

// One deployment setting: its key in the file, its variable, and where it goes.
struct DeploymentSetting {
  const char* key;
  const char* variable;
  void (*apply)(GameInfo&, const std::string&);
};

// A new row makes a setting readable from both sources. The two addresses go through their
// setters, which normalise the slashes; the other values are stored as given.
const DeploymentSetting kSettings[] = {
    {"backendAddress", GameInfo::ENV_BACKEND_ADDRESS, [](GameInfo& g, const std::string& v) { g.SetBackendAddress(v); }},
    {"proxyAddress", GameInfo::ENV_PROXY_ADDRESS, [](GameInfo& g, const std::string& v) { g.SetProxyAddress(v); }},
    {"lumafoxToken", GameInfo::ENV_TOKEN, [](GameInfo& g, const std::string& v) { g.lumafoxToken = v; }},
    {"adMediationKey", GameInfo::ENV_AD_MEDIATION_KEY, [](GameInfo& g, const std::string& v) { g.adMediationKey = v; }},
    {"facebookAppID", GameInfo::ENV_FACEBOOK_APP_ID, [](GameInfo& g, const std::string& v) { g.facebookAppID = v; }},
    {"attributionAPIKey", GameInfo::ENV_ATTRIBUTION_KEY,
     [](GameInfo& g, const std::string& v) { g.attributionAPIKey = v; }},
    {"audioAdAppKey", GameInfo::ENV_AUDIO_AD_APP_KEY, [](GameInfo& g, const std::string& v) { g.audioAdAppKey = v; }},
    {"audioAdStoreId", GameInfo::ENV_AUDIO_AD_STORE_ID,
     [](GameInfo& g, const std::string& v) { g.audioAdStoreId = v; }},
};
}  // namespace

GameInfo* GameInfo::Load() { return platform::Resources::Load<GameInfo>(ASSET_PATH); }

void GameInfo::ApplyDeploymentSettings() {
  const std::filesystem::path file = platform::Application::persistentDataPath() / DEPLOYMENT_FILE;
  // With an error code, a failed lookup yields false instead of throwing, so a missing file leaves
  // the asset's values alone.
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // fails the object test below.
    const platform::Json doc = platform::Json::parse(text.str(), nullptr, false);
    if (!doc.is_object()) {
      Logger::Error(file.string() + " is not a JSON object; its settings are ignored", kTag);
    } else {
      for (const auto& s : kSettings) {
        auto it = doc.find(s.key);
        if (it == doc.end()) continue;
        // A wrong type costs only its own key. An empty string is still applied and clears the
        // value.
        if (it->is_string()) {
          s.apply(*this, it->get<std::string>());
        } else {
          Logger::Error(file.string() + ": \"" + s.key + "\" is not a text; ignored", kTag);
        }
      }
    }
  }
  for (const auto& s : kSettings) {
    // An empty variable counts as unset, so it cannot clear a value.
    if (const char* value = std::getenv(s.variable); value && *value) s.apply(*this, value);
  }
}

std::string GameInfo::BaseURL() const { return apiURL.empty() ? std::string() : Utils::DecodeBase64(apiURL); }

bool GameInfo::HasBackend() const { return !BaseURL().empty(); }

void GameInfo::SetBackendAddress(std::string_view address) {
  std::string a(address);
  if (!a.empty() && a.back() != '/') a += '/';
  apiURL = a.empty() ? std::string() : Utils::EncodeBase64(a);
}

void GameInfo::SetProxyAddress(std::string_view address) {
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  proxyAddress = std::string(address);
}

std::string GameInfo::Endpoint(std::string_view path) const { return BaseURL() + std::string(path); }

std::string GameInfo::BundleId() const { return bundleId.empty() ? platform::Application::identifier() : bundleId; }

std::string GameInfo::AppVersion() const { return buildVersion + "-" + buildNumber; }

// The whole text must parse: "120" gives 120, while "12a", an empty text and the too large
// "99999999999" give 0.
int32_t GameInfo::BuildNumberValue() const {
  int32_t value = 0;
  const char* end = buildNumber.data() + buildNumber.size();
  auto [ptr, err] = std::from_chars(buildNumber.data(), end, value);
  return (err == std::errc() && ptr == end) ? value : 0;
}

void GameInfo::Fields(platform::FieldVisitor& v) {
  DataAsset::Fields(v);
  // The token and the keys are deliberately not fields: the asset lives in
  // the source tree, and secrets of a deployment must never land there.
  v("apiURL", apiURL)("remoteConfigAPI", remoteConfigAPI)("trackingConnectAPI", trackingConnectAPI)(
      "trackingEventAPI", trackingEventAPI)("playerAuthAPI", playerAuthAPI)("iOSAppID", iOSAppID)(
      "buildNumber", buildNumber)("buildVersion", buildVersion)("skAdNetworkID", skAdNetworkID)("bundleId", bundleId);
}

void GameInfo::OnLoaded() { ApplyDeploymentSettings(); }

}  // namespace LumaFox
