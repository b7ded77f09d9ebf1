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
// orderBy/startAt/endAt/limitToLast for ordered queries. Listeners read their
// node again every few seconds; the server time offset is taken from the
// replies' "Date" header.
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
  double timeoutSeconds = 10.0;
  int listenerPollFrames = 300;
};

class NetworkCloudApp final : public CloudApp {
 public:
  explicit NetworkCloudApp(NetworkCloudConfig config);
  ~NetworkCloudApp() override;

  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  AuthService& Auth() override;
  DatabaseService& Database() override;
  RemoteConfigService& RemoteConfig() override;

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
