#pragma once
// The hosted services over their public REST protocols, through the engine's
// HTTP layer (deployment settings "cloudBackend": "network").
//
// Authentication, below `authAddress`: "v1/accounts:signUp" (anonymous),
// "v1/accounts:signInWithIdp" (a provider credential; with the current id
// token it links, and "FEDERATED_USER_ID_ALREADY_LINKED" is the credential
// already in use), "v1/accounts:update" (profile) and "v1/token" (refresh),
// each with the project's key as the "key" parameter.
// Database, below `databaseAddress`: "<path>.json" read with GET and written
// with PUT ("null" removes), with the id token as the "auth" parameter, and
// orderBy/startAt/endAt/limitToLast for ordered queries. Listeners read the
// node's event stream (a GET with "Accept: text/event-stream": "put" and
// "patch" events of {"path", "data"}, "keep-alive", and "cancel" or
// "auth_revoked", which end the listener with an error); a dropped stream is
// opened again after a back-off. The server time offset is taken from the
// replies' "Date" header.
// Remote configuration: "v1/projects/<project>/namespaces/firebase:fetch"
// below `authAddress`, with the key; the active values are cached in
// `remoteConfigFile`.
//
// The refresh token is the device's key to the account: it is kept in the
// session file only encrypted with a key of this machine, and never logged.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/cloud/Cloud.h"

namespace platform::cloud {

struct NetworkCloudConfig {
  std::string authAddress;      // e.g. "https://auth.example/"
  std::string databaseAddress;  // e.g. "https://db.example/"
  std::string apiKey;
  std::filesystem::path sessionFile;
  std::string projectId;                 // empty: "-" (the key's project)
  std::filesystem::path remoteConfigFile;  // the active remote configuration; empty: not kept
  double timeoutSeconds = 10.0;
  double fetchTimeoutSeconds = 10.0;      // the remote-configuration fetch's bound
  // A listener's stream ends after this long without data (the service sends
  // a keep-alive every 30 seconds); a dropped one is opened again after
  // reconnectMinSeconds, doubled with each drop in a row up to reconnectMaxSeconds.
  double streamIdleSeconds = 90.0;
  double reconnectMinSeconds = 1.0;
  double reconnectMaxSeconds = 60.0;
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
