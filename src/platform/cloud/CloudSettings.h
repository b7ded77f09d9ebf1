#pragma once
// Where the hosted services come from. With nothing set the game uses the
// local services: auth users and the database tree in an SQLite file in the
// data folder ("cloud.db"). Deployment settings ("deployment.json" in the
// data folder, then the environment; later wins) can point two data folders
// at one cloud file, set the simulated sign-in accounts and the platform kind.
// The API key is a secret: it is never logged.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/cloud/Cloud.h"

namespace platform::cloud {

struct CloudSettings {
  std::string backend = "local";       // "local" or "network"
  std::filesystem::path cloudFile;     // the local services' file; empty: <data>/cloud.db
  // Networked: one base address per host of the hosted services; each left
  // empty takes the public layout (NetworkCloudConfig::WithPublicDefaults).
  std::string accountsAddress;         // accounts: sign-up, sign-in, link, profile
  std::string tokenAddress;            // secure token: renewing the id token
  std::string databaseAddress;         // the realtime database (public: one per project)
  std::string remoteConfigAddress;     // the remote-configuration fetch
  std::string apiKey;                  // networked: the project's key (secret)
  std::string projectId;               // networked: the hosted project
  std::string appId;                   // networked: the application id the remote-configuration fetch sends
  std::string platformKind = "Android";  // "Android" or "iOS"
  // The account each simulated provider signs in with; empty: the sign-in is cancelled.
  std::string googleAccount;
  std::string facebookAccount;
  std::string appleAccount;
  std::string gamesAccount;
  // A provider to sign in with once the start-up finds no signed-in player
  // ("GOOGLE", "FACEBOOK", "APPLE", "ANONYMOUS"; empty: none), for trying
  // accounts before the settings view offers them.
  std::string signInAtStart;

  static constexpr const char* kFileName = "deployment.json";
  // Reads the data folder's deployment file, then the environment
  // (LUMAFOX_CLOUD_BACKEND, LUMAFOX_CLOUD_FILE, LUMAFOX_CLOUD_ACCOUNTS_ADDRESS
  // or its older name LUMAFOX_CLOUD_AUTH_ADDRESS, LUMAFOX_CLOUD_TOKEN_ADDRESS,
  // LUMAFOX_CLOUD_DATABASE_ADDRESS, LUMAFOX_CLOUD_REMOTE_CONFIG_ADDRESS,
  // LUMAFOX_CLOUD_API_KEY, LUMAFOX_CLOUD_PROJECT_ID, LUMAFOX_CLOUD_APP_ID,
  // LUMAFOX_PLATFORM_KIND,
  // LUMAFOX_SIM_GOOGLE_ACCOUNT, LUMAFOX_SIM_FACEBOOK_ACCOUNT,
  // LUMAFOX_SIM_APPLE_ACCOUNT, LUMAFOX_SIM_GAMES_ACCOUNT, LUMAFOX_SIGN_IN_AT_START).
  static CloudSettings Load();
  // The settings in force for this process (loaded on first use).
  static CloudSettings& Current();
  static void SetCurrent(CloudSettings settings);

  std::filesystem::path CloudFilePath() const;
  bool IsIos() const { return platformKind == "iOS" || platformKind == "ios"; }
};

// The hosted application of this process: a test's, or the one the settings
// name (made on first use).
std::shared_ptr<CloudApp> DefaultCloudApp();
// Installs `app` as the default (tests); none makes the next call build one.
void SetDefaultCloudApp(std::shared_ptr<CloudApp> app);

}  // namespace platform::cloud
