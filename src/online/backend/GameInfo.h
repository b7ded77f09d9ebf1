#pragma once
// The build's settings asset ("Data/GameInfo"): the backend address, the
// endpoint paths, the ad SDK key and the build identity. The token, the keys
// and the address of a deployment never live in the source tree: they come
// from the settings file "deployment.json" in the persistent data folder or
// from the environment, applied once when the asset is loaded.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Resources.h"

namespace LumaFox {

class GameInfo : public platform::DataAsset {
 public:
  static constexpr const char* ASSET_PATH = "Data/GameInfo";
  // The deployment settings file in the persistent data folder: a JSON object
  // with any of the keys "backendAddress" (plain text, for example
  // "https://api.example.com/"), "proxyAddress" (the configuration proxy's
  // base address, for example "https://proxy.example.com"), "lumafoxToken",
  // "adMediationKey", "facebookAppID", "attributionAPIKey", "audioAdAppKey",
  // "audioAdStoreId". The environment wins over the file.
  static constexpr const char* DEPLOYMENT_FILE = "deployment.json";
  static constexpr const char* ENV_BACKEND_ADDRESS = "LUMAFOX_BACKEND_ADDRESS";
  static constexpr const char* ENV_PROXY_ADDRESS = "LUMAFOX_PROXY_ADDRESS";
  static constexpr const char* ENV_TOKEN = "LUMAFOX_TOKEN";
  static constexpr const char* ENV_AD_MEDIATION_KEY = "LUMAFOX_AD_MEDIATION_KEY";
  static constexpr const char* ENV_FACEBOOK_APP_ID = "LUMAFOX_FACEBOOK_APP_ID";
  static constexpr const char* ENV_ATTRIBUTION_KEY = "LUMAFOX_ATTRIBUTION_KEY";
  static constexpr const char* ENV_AUDIO_AD_APP_KEY = "LUMAFOX_AUDIO_AD_APP_KEY";
  static constexpr const char* ENV_AUDIO_AD_STORE_ID = "LUMAFOX_AUDIO_AD_STORE_ID";
  // Every variable above, for those who must clear them.
  static constexpr const char* DEPLOYMENT_VARIABLES[] = {
      ENV_BACKEND_ADDRESS, ENV_PROXY_ADDRESS,   ENV_TOKEN,           ENV_AD_MEDIATION_KEY,
      ENV_FACEBOOK_APP_ID, ENV_ATTRIBUTION_KEY, ENV_AUDIO_AD_APP_KEY, ENV_AUDIO_AD_STORE_ID};

  // Fields in declaration order, all text.
  std::string apiURL;              // Base64 of the backend base address, which ends with "/"
  std::string remoteConfigAPI;     // path of the remote-configuration endpoint
  std::string trackingConnectAPI;  // kept for the deployment; nothing reads it
  std::string trackingEventAPI;    // path of the analytics endpoint
  std::string playerAuthAPI;       // kept for the deployment; the auth path is fixed
  std::string adMediationKey;      // the ad mediation SDK key (deployment setting)
  std::string lumafoxToken;        // the "Lumafox-Token" header (deployment setting)
  std::string iOSAppID;            // the iOS store id; nothing reads it here
  std::string buildNumber;         // decimal text
  std::string buildVersion;        // version text
  std::string skAdNetworkID;       // the iOS ad-network id; nothing reads it here
  std::string facebookAppID;       // the social-network app id (deployment setting)
  std::string bundleId;            // empty: the project's bundle id
  // The base address of the operator's proxy that retries a configuration
  // document whose host failed, without the final "/" (deployment setting);
  // empty: no proxy, a failed document falls back at once.
  std::string proxyAddress;
  // The install-attribution SDK's API key (deployment setting).
  std::string attributionAPIKey;
  // The audio-ad SDK's app key and the store id it asks for (deployment settings);
  // without them the real SDK is not started, the simulated audio ads still play.
  std::string audioAdAppKey;
  std::string audioAdStoreId;

  // The shared asset of this engine with the deployment settings applied;
  // none (logged once by the resource cache) when the build lacks it.
  static GameInfo* Load();

  // Reads the deployment file, then the environment, over the current values.
  // Called once when the asset is loaded; a broken file is logged and skipped.
  void ApplyDeploymentSettings();

  // The decoded base address; empty when none is configured.
  std::string BaseURL() const;
  // False when no backend address is configured: the game then runs offline.
  bool HasBackend() const;
  // Sets the base address from plain text, adding the final "/" when missing.
  void SetBackendAddress(std::string_view address);
  // Sets the proxy's base address from plain text, dropping a final "/".
  void SetProxyAddress(std::string_view address);
  // The base address followed by `path`, as every backend request is built.
  std::string Endpoint(std::string_view path) const;

  // `bundleId`, or the project's bundle id when empty.
  std::string BundleId() const;
  // buildVersion, "-", buildNumber: the app version of analytics events.
  std::string AppVersion() const;
  // buildNumber as a 32-bit integer; 0 when it is not a number.
  int32_t BuildNumberValue() const;

  void Fields(platform::FieldVisitor& v) override;
  void OnLoaded() override;
};

}  // namespace LumaFox
