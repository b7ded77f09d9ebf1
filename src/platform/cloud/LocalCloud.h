#pragma once
// The local hosted services, the game's default: auth users and the database
// tree live in one SQLite file (through the key-value store), read and written
// afresh by every request, so two data folders pointed at the same file act as
// two devices sharing accounts and records. The signed-in user of this device
// is kept in a small file of its own data folder.
//
// The database applies the rules of a real deployment below `rootPath`:
//   users/{uid}, user-friends/{uid}: read and written by {uid} only;
//   user-scores: read by any signed-in user, user-scores/{uid} written by {uid};
//   user-messages/{uid}: read and removed by {uid}, written by any signed-in user;
//   facebook-users/{id}: read by any signed-in user, written with the writer's own uid;
//   parameters: read by any signed-in user, never written;
//   .info/serverTimeOffset: read by anyone.
// Everything else, and every write from a signed-out client, is refused with
// kErrorPermissionDenied. Completions arrive on the main thread a frame later.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/cloud/Cloud.h"

namespace platform::cloud {

class LocalCloudApp final : public CloudApp {
 public:
  LocalCloudApp(std::filesystem::path cloudFile, std::filesystem::path sessionFile, std::string rootPath = {});
  ~LocalCloudApp() override;

  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  AuthService& Auth() override;
  DatabaseService& Database() override;
  RemoteConfigService& RemoteConfig() override;

  // The database root below which the rules hold (the account settings' root path).
  void SetRootPath(std::string rootPath);

  struct State;
  struct Services;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<Services> services_;
};

}  // namespace platform::cloud
