#pragma once
// A scripted stand-in for the hosted services, for tests. Each request takes
// the next script queued for its call name ("CheckDependencies",
// "SignInAnonymously", "SignInWithCredential", "LinkWithCredential",
// "UpdateProfile", "Get", "Set", "Fetch"), or completes as done a frame later
// when none is queued. A script can delay the completion by frames, cancel or
// fault it, deliver it from a worker thread (which posts to the main-thread
// dispatcher), or never complete it.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/Cloud.h"

namespace platform::cloud {

struct FakeScript {
  int frames = 1;
  TaskStatus status = TaskStatus::Done;
  std::string error;
  std::string code;
  bool fromWorker = false;
  bool never = false;  // the completion never arrives

  static FakeScript After(int frames) {
    FakeScript s;
    s.frames = frames;
    return s;
  }
  static FakeScript Cancelled() {
    FakeScript s;
    s.status = TaskStatus::Cancelled;
    return s;
  }
  static FakeScript Faulted(std::string text, std::string code = {}) {
    FakeScript s;
    s.status = TaskStatus::Faulted;
    s.error = std::move(text);
    s.code = std::move(code);
    return s;
  }
  static FakeScript Worker() {
    FakeScript s;
    s.fromWorker = true;
    return s;
  }
  static FakeScript Never() {
    FakeScript s;
    s.never = true;
    return s;
  }
};

class FakeCloudApp final : public CloudApp, AuthService, DatabaseService, RemoteConfigService {
 public:
  FakeCloudApp() = default;
  ~FakeCloudApp() override = default;

  void Script(const std::string& call, FakeScript script) { scripts_[call].push_back(std::move(script)); }

  // What the dependency check reports.
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  // The user the service keeps signed in (set it to simulate an earlier run).
  std::optional<User> currentUser;
  // The user a credential signs in as; default: "uid-" + the token, one provider entry.
  std::function<User(const Credential&)> userForCredential;
  // The tree of the database.
  Json tree = Json::object();
  Json serverTimeOffset = Json(0);
  // Every call, by name, in order.
  std::vector<std::string> calls;
  std::vector<std::pair<std::string, Json>> writes;  // path, value
  bool persistenceEnabled = true;
  int signOuts = 0;

  size_t CallCount(const std::string& name) const;

  // CloudApp
  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  AuthService& Auth() override { return *this; }
  DatabaseService& Database() override { return *this; }
  RemoteConfigService& RemoteConfig() override { return *this; }

  // AuthService
  std::optional<User> CurrentUser() const override { return currentUser; }
  void SignInAnonymously(AuthCallback done) override;
  void SignInWithCredential(const Credential& credential, AuthCallback done) override;
  void LinkWithCredential(const Credential& credential, AuthCallback done) override;
  void UpdateProfile(const std::string& displayName, const std::string& photoUrl, DoneCallback done) override;
  void SignOut() override;
  int AddStateListener(std::function<void()> listener) override;
  void RemoveStateListener(int id) override;
  int AddIdTokenListener(std::function<void()> listener) override;
  void RemoveIdTokenListener(int id) override;
  size_t StateListenerCount() const { return stateListeners_.size(); }
  size_t IdTokenListenerCount() const { return idTokenListeners_.size(); }

  // DatabaseService
  void SetPersistenceEnabled(bool enabled) override { persistenceEnabled = enabled; }
  void Get(const Query& query, ReadCallback done) override;
  void Set(const std::string& path, const Json& value, DoneCallback done) override;
  void SetRawJson(const std::string& path, const std::string& json, DoneCallback done) override;
  void Remove(const std::string& path, DoneCallback done) override { Set(path, Json(), std::move(done)); }
  int AddValueListener(const std::string& path, ListenerCallback listener) override;
  int AddChildAddedListener(const std::string& path, ListenerCallback listener) override;
  void RemoveListener(int id) override;
  size_t ListenerCount() const { return listeners_.size(); }

  // RemoteConfigService
  void Fetch(int64_t cacheExpirySeconds, DoneCallback done) override;
  void Activate() override { calls.push_back("Activate"); }

 private:
  FakeScript Next(const std::string& call);
  // Delivers `fn(outcome)` as the script says.
  void Deliver(const FakeScript& script, std::function<void(const TaskOutcome&)> fn);
  void SignInAs(const FakeScript& script, std::optional<User> user, AuthCallback done);

  std::map<std::string, std::deque<FakeScript>> scripts_;
  struct Listener {
    std::string path;
    bool childAdded;
    ListenerCallback callback;
  };
  std::map<int, Listener> listeners_;
  std::map<int, std::function<void()>> stateListeners_;
  std::map<int, std::function<void()>> idTokenListeners_;
  int nextId_ = 1;
  int anonymousCount_ = 0;
};

}  // namespace platform::cloud
