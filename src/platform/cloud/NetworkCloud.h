#pragma once
// The hosted services over their public REST protocols, through the engine's
// HTTP layer (deployment settings "cloudBackend": "network").
//
// Each service on its own host, as the public protocols lay them out:
// accounts below `accountsAddress`: "v1/accounts:signUp" (anonymous),
// "v1/accounts:signInWithIdp" (a provider credential; with the current id
// token it links; "FEDERATED_USER_ID_ALREADY_LINKED", as an error reply or as
// the "errorMessage" of a 2xx one, is the credential already in use) and
// "v1/accounts:update" (profile); the secure token service below
// `tokenAddress`: "v1/token" (renewal); each with the project's key as the
// "key" parameter.
// Database, below `databaseAddress`: "<path>.json" read with GET and written
// with PUT ("null" removes), with the id token as the "auth" parameter, and
// orderBy/startAt/endAt/limitToLast for ordered queries. Reads ask for the
// node's ETag, and a write of a node read before is conditional on it
// ("if-match"): a node changed since by another device is refused with
// kErrorDataStale instead of overwritten. Listeners read the
// node's event stream (a GET with "Accept: text/event-stream": "put" and
// "patch" events of {"path", "data"}, "keep-alive", and "cancel" or
// "auth_revoked", which end the listener with an error); a dropped stream is
// opened again after a back-off. Stream data is handled on the main thread
// in the next cloud drain, never inside the HTTP layer's callbacks, so a
// listener may send requests. The server time offset is taken from the
// replies' "Date" header.
// Remote configuration: "v1/projects/<project>/namespaces/firebase:fetch"
// below `remoteConfigAddress`, with the key and the application id; the
// active values are cached in `remoteConfigFile`.
// JSON from the network nests at most kMaxContentJsonDepth levels (a put
// path's segments counted): deeper replies and events are refused and logged.
//
// The refresh token is the device's key to the account: it is kept in the
// session file only encrypted with a key of this machine, and never logged.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/cloud/Cloud.h"

namespace platform::cloud {

struct NetworkCloudConfig {
  std::string accountsAddress;      // e.g. "https://accounts.example/"
  std::string tokenAddress;         // e.g. "https://token.example/"
  std::string databaseAddress;      // e.g. "https://db.example/"
  std::string remoteConfigAddress;  // e.g. "https://config.example/"
  std::string apiKey;
  std::filesystem::path sessionFile;
  std::string projectId;                 // empty: "-" (the key's project)
  std::string appId;                     // the application id of the remote-configuration fetch
  std::filesystem::path remoteConfigFile;  // the active remote configuration; empty: not kept
  double timeoutSeconds = 10.0;
  double fetchTimeoutSeconds = 10.0;      // the remote-configuration fetch's bound
  // A listener's stream ends after this long without data (the service sends
  // a keep-alive every 30 seconds); a dropped one is opened again after
  // reconnectMinSeconds, doubled with each drop in a row up to reconnectMaxSeconds.
  double streamIdleSeconds = 90.0;
  double reconnectMinSeconds = 1.0;
  double reconnectMaxSeconds = 60.0;

  // The public layout's hosts.
  static constexpr const char* kPublicAccountsAddress = "https://identitytoolkit.googleapis.com/";
  static constexpr const char* kPublicTokenAddress = "https://securetoken.googleapis.com/";
  static constexpr const char* kPublicRemoteConfigAddress = "https://firebaseremoteconfig.googleapis.com/";
  // This configuration with every address left empty set to the public
  // layout's (the database's from the project: "https://<project>-default-rtdb.firebaseio.com/";
  // it stays empty without a project).
  NetworkCloudConfig WithPublicDefaults() const;
};

class NetworkCloudApp final : public CloudApp {
 public:
  explicit NetworkCloudApp(NetworkCloudConfig config);
  ~NetworkCloudApp() override;

  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  AuthService& Auth() override;
  DatabaseService& Database() override;
  RemoteConfigService& RemoteConfig() override;
  // The activated remote-configuration values ({name: text}).
  Json RemoteConfigValues() const;

  struct State;
  struct Services;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<Services> services_;
};

// The session file's sealing with a key of this machine (AES-256-GCM).
std::string SealForThisDevice(const std::string& plain);
std::optional<std::string> UnsealForThisDevice(const std::string& sealed);

}  // namespace platform::cloud
