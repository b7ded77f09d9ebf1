/*
 * Turns deployment settings into the one hosted-services application of the process. Load layers
 * the deployment file and then the environment over the struct's defaults, and Current keeps that
 * result in a process-wide slot. DefaultCloudApp reads it once to build a local or network
 * application, held in a second slot. A registered engine system drains CloudDispatcher on
 * platform events, which is when completions run.
 */
#include "platform/cloud/CloudSettings.h"

#include <cstdlib>
#include <optional>

#include "platform/cloud/LocalCloud.h"
#include "platform/cloud/NetworkCloud.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/Files.h"

namespace platform::cloud {

namespace {

struct Setting {
  const char* key;
  const char* variable;
  void (*apply)(CloudSettings&, const std::string&);
};

// Both passes of Load walk this table from top to bottom, so a later row overwrites an earlier one
// that sets the same field. That holds only within a pass: LUMAFOX_CLOUD_AUTH_ADDRESS in the
// environment still beats cloudAccountsAddress in the file.
const Setting kSettings[] = {
    {"cloudBackend", "LUMAFOX_CLOUD_BACKEND", [](CloudSettings& s, const std::string& v) { s.backend = v; }},
    {"cloudFile", "LUMAFOX_CLOUD_FILE", [](CloudSettings& s, const std::string& v) { s.cloudFile = v; }},
    // The older name of the accounts address, read first so the newer one wins.
    {"cloudAuthAddress", "LUMAFOX_CLOUD_AUTH_ADDRESS", [](CloudSettings& s, const std::string& v) { s.accountsAddress = v; }},
    {"cloudAccountsAddress", "LUMAFOX_CLOUD_ACCOUNTS_ADDRESS",
     [](CloudSettings& s, const std::string& v) { s.accountsAddress = v; }},
    {"cloudTokenAddress", "LUMAFOX_CLOUD_TOKEN_ADDRESS", [](CloudSettings& s, const std::string& v) { s.tokenAddress = v; }},
    {"cloudDatabaseAddress", "LUMAFOX_CLOUD_DATABASE_ADDRESS",
     [](CloudSettings& s, const std::string& v) { s.databaseAddress = v; }},
    {"cloudRemoteConfigAddress", "LUMAFOX_CLOUD_REMOTE_CONFIG_ADDRESS",
     [](CloudSettings& s, const std::string& v) { s.remoteConfigAddress = v; }},
    {"cloudAppId", "LUMAFOX_CLOUD_APP_ID", [](CloudSettings& s, const std::string& v) { s.appId = v; }},
    {"cloudApiKey", "LUMAFOX_CLOUD_API_KEY", [](CloudSettings& s, const std::string& v) { s.apiKey = v; }},
    {"cloudProjectId", "LUMAFOX_CLOUD_PROJECT_ID", [](CloudSettings& s, const std::string& v) { s.projectId = v; }},
    {"platformKind", "LUMAFOX_PLATFORM_KIND", [](CloudSettings& s, const std::string& v) { s.platformKind = v; }},
    {"simulatedGoogleAccount", "LUMAFOX_SIM_GOOGLE_ACCOUNT",
     [](CloudSettings& s, const std::string& v) { s.googleAccount = v; }},
    {"simulatedFacebookAccount", "LUMAFOX_SIM_FACEBOOK_ACCOUNT",
     [](CloudSettings& s, const std::string& v) { s.facebookAccount = v; }},
    {"simulatedAppleAccount", "LUMAFOX_SIM_APPLE_ACCOUNT",
     [](CloudSettings& s, const std::string& v) { s.appleAccount = v; }},
    {"simulatedGamesAccount", "LUMAFOX_SIM_GAMES_ACCOUNT",
     [](CloudSettings& s, const std::string& v) { s.gamesAccount = v; }},
    {"signInAtStart", "LUMAFOX_SIGN_IN_AT_START", [](CloudSettings& s, const std::string& v) { s.signInAtStart = v; }},
};

constexpr const char* kTag = "[Cloud] ";

std::optional<CloudSettings>& CurrentSlot() {
  static std::optional<CloudSettings> slot;
  return slot;
}

std::shared_ptr<CloudApp>& AppSlot() {
  static std::shared_ptr<CloudApp> app;
  return app;
}
// Kept apart from the pointer because null is also a remembered result: after an unknown backend,
// later calls return null without building or logging again.
bool& AppMade() {
  static bool made = false;
  return made;
}

// Runs the main-thread completions once per frame.
class CloudSystem final : public EngineSystem {
 public:
  explicit CloudSystem(Engine&) {}
  ~CloudSystem() override {
    // Completions of this engine's run must not reach the next engine's objects.
    CloudDispatcher::Instance().Clear();
  }
  const char* SystemName() const override { return "cloud"; }
  void OnPlatformEvents() override { CloudDispatcher::Instance().Drain(); }
  int order() const override { return -90; }
};

// The comma expression runs Add while statics are initialised and yields true to initialise the
// constant.
const bool kRegistered =
    (EngineSystems::Add("cloud", [](Engine& e) { return std::make_unique<CloudSystem>(e); }), true);

}  // namespace

CloudSettings CloudSettings::Load() {
  CloudSettings s;
  const std::filesystem::path file = Application::persistentDataPath() / kFileName;
  if (FileExists(file)) {
    const std::optional<std::string> text = ReadFileText(file);
    // With exceptions turned off, malformed text gives a discarded value and an unreadable file
    // gives null. Neither is an object, so both reach the error below and the environment pass
    // still runs.
    const Json doc = text ? Json::parse(*text, nullptr, false) : Json();
    if (!doc.is_object()) {
      Log::Error(std::string(kTag) + file.string() + " is not a JSON object; its cloud settings are ignored");
    } else {
      for (const Setting& setting : kSettings) {
        auto it = doc.find(setting.key);
        if (it == doc.end()) continue;
        // A value such as 5 or true is logged by key and skipped, while the other rows still
        // apply. An empty string is applied.
        if (it->is_string())
          setting.apply(s, it->get<std::string>());
        else
          Log::Error(std::string(kTag) + file.string() + ": \"" + setting.key + "\" is not a text; ignored");
      }
    }
  }
  // An empty variable counts as unset, so the environment can replace a file value but cannot
  // blank it.
  for (const Setting& setting : kSettings)
    if (const char* value = std::getenv(setting.variable); value && *value) setting.apply(s, value);
  // Checked after both passes, so only the final value matters. The match is case-sensitive: "ios"
  // passes through IsIos, but "android" is logged and replaced.
  if (s.platformKind != "Android" && !s.IsIos()) {
    Log::Error(std::string(kTag) + "Unknown platform kind \"" + s.platformKind + "\"; Android is used");
    s.platformKind = "Android";
  }
  return s;
}

CloudSettings& CloudSettings::Current() {
  if (!CurrentSlot()) CurrentSlot() = Load();
  return *CurrentSlot();
}

// Called before the first Current, this keeps Load from running there. An application already
// built is not rebuilt.
void CloudSettings::SetCurrent(CloudSettings settings) { CurrentSlot() = std::move(settings); }

// A relative path hangs off the data folder, not the working directory: "shared/a.db" becomes
// <data>/shared/a.db.
std::filesystem::path CloudSettings::CloudFilePath() const {
  if (cloudFile.empty()) return Application::persistentDataPath() / "cloud.db";
  if (cloudFile.is_relative()) return Application::persistentDataPath() / cloudFile;
  return cloudFile;
}

std::shared_ptr<CloudApp> DefaultCloudApp() {
  if (AppMade()) return AppSlot();
  AppMade() = true;
  const CloudSettings& s = CloudSettings::Current();
  if (s.backend == "local" || s.backend.empty()) {
    // The session file stays in this data folder even when cloudFile points elsewhere, so two
    // folders sharing one cloud file keep separate session files.
    AppSlot() = std::make_shared<LocalCloudApp>(s.CloudFilePath(),
                                                Application::persistentDataPath() / "cloud_session.json");
  } else if (s.backend == "network") {
    NetworkCloudConfig config;
    config.accountsAddress = s.accountsAddress;
    config.tokenAddress = s.tokenAddress;
    config.databaseAddress = s.databaseAddress;
    config.remoteConfigAddress = s.remoteConfigAddress;
    config.apiKey = s.apiKey;
    config.projectId = s.projectId;
    config.appId = s.appId;
    config.sessionFile = Application::persistentDataPath() / "cloud_session_network.json";
    config.remoteConfigFile = Application::persistentDataPath() / "cloud_remote_config.json";
    AppSlot() = std::make_shared<NetworkCloudApp>(config.WithPublicDefaults());
  } else {
    Log::Error(std::string(kTag) + "Unknown cloud backend \"" + s.backend + "\"; playing without an account");
  }
  return AppSlot();
}

void SetDefaultCloudApp(std::shared_ptr<CloudApp> app) {
  AppSlot() = std::move(app);
  // Tests the slot because `app` has been moved from. Passing null clears the flag, so the next
  // DefaultCloudApp builds again from the current settings.
  AppMade() = static_cast<bool>(AppSlot());
}

}  // namespace platform::cloud
