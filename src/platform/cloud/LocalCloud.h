#pragma once
// The local hosted services, the game's default: auth users and the database
// tree live in one SQLite file, one row per account and per database record.
// Every request is one transaction that reads and writes only the rows it
// changes, so two data folders (or two processes) pointed at the same file act
// as two devices sharing accounts and records, and never undo each other's
// writes. A request that cannot read or write the file fails and says so. The
// signed-in user of this device is kept in a small file of its own data folder.
//
// The database applies the rules of a real deployment below `rootPath`:
//   users/{uid}, user-friends/{uid}: read and written by {uid} only; a users/{uid}
//     record with a version "v" is replaced only by one with a higher version;
//   user-scores: read by any signed-in user, user-scores/{uid} written by {uid};
//   user-messages/{uid}: read, written and removed by {uid}; any signed-in user may add
//     a new message user-messages/{uid}/{key};
//   facebook-users/{id}: read by any signed-in user; written or removed only when it is
//     absent or holds the writer's own uid, and only with the writer's own uid;
//   parameters: read by any signed-in user, never written;
//   .info/serverTimeOffset: read by anyone.
// Everything else, and every write from a signed-out client, is refused with
// kErrorPermissionDenied. The same rules ship for a hosted deployment in
// resources/Backend/database.rules.json. Completions arrive on the main thread a frame later.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/cloud/Cloud.h"

namespace platform::cloud {

class LocalCloudApp final : public CloudApp {
 public:
  // `lockWait`: how long a request waits for another process's lock on the file before
  // it fails (the file is then left exactly as it is).
  LocalCloudApp(std::filesystem::path cloudFile, std::filesystem::path sessionFile, std::string rootPath = {},
                std::chrono::milliseconds lockWait = std::chrono::milliseconds(2000));
  ~LocalCloudApp() override;

  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  AuthService& Auth() override;
  DatabaseService& Database() override;
  RemoteConfigService& RemoteConfig() override;

  // The database root below which the rules hold (the account settings' root path).
  void SetRootPath(std::string rootPath);
  void SetDatabaseRootPath(const std::string& rootPath) override { SetRootPath(rootPath); }

  struct State;
  struct Services;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<Services> services_;
};

}  // namespace platform::cloud
