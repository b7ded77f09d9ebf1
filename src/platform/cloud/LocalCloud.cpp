#include "platform/cloud/LocalCloud.h"

#include <algorithm>
#include <set>

#include "platform/cloud/JsonTree.h"
#include "platform/core/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/util/Digest.h"

namespace platform::cloud {

namespace {
constexpr const char* kAuthKey = "auth";
constexpr const char* kTreeKey = "db";

Json ReadKey(const std::filesystem::path& file, const char* key) {
  auto store = KeyValueStore::OpenFile(file);
  const std::string text = store->GetString(key, "");
  if (text.empty()) return Json::object();
  Json doc = Json::parse(text, nullptr, false);
  if (!doc.is_object()) {
    Log::Error("Cloud file " + file.string() + ": the \"" + key + "\" entry is not a JSON object; it reads as empty");
    return Json::object();
  }
  return doc;
}

void WriteKey(const std::filesystem::path& file, const char* key, const Json& doc) {
  auto store = KeyValueStore::OpenFile(file);
  store->SetString(key, doc.dump());
  store->Flush();
}

std::string NewUserId() {
  // 28 characters from the URL-safe alphabet, like the hosted service's ids.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  for (uint8_t b : RandomBytes(28)) id += kAlphabet[b % 62];
  return id;
}

User UserFromJson(const std::string& uid, const Json& j) {
  User u;
  u.userId = uid;
  u.displayName = j.value("displayName", "");
  u.photoUrl = j.value("photoUrl", "");
  u.isAnonymous = j.value("anonymous", false);
  if (auto it = j.find("providers"); it != j.end() && it->is_array()) {
    for (const Json& p : *it) {
      if (!p.is_object()) continue;
      u.providerData.push_back(
          {p.value("providerId", ""), p.value("uid", ""), p.value("displayName", ""), p.value("photoUrl", "")});
    }
  }
  return u;
}

// The provider's own account id in a credential: the id token, else the access token.
std::string ProviderUid(const Credential& c) { return !c.idToken.empty() ? c.idToken : c.accessToken; }

std::string LinkKey(const Credential& c) { return c.providerId + "|" + ProviderUid(c); }

// The simulated providers' account text: "Name <id>" or a plain id.
std::string DisplayNameOf(const std::string& account) {
  const size_t lt = account.find(" <");
  if (lt != std::string::npos) return account.substr(0, lt);
  const size_t at = account.find('@');
  return at == std::string::npos ? account : account.substr(0, at);
}

}  // namespace

struct LocalCloudApp::State {
  std::filesystem::path cloudFile;
  std::filesystem::path sessionFile;
  std::vector<std::string> root;
  std::string currentUid;
  int nextListener = 1;
  struct Listener {
    std::string path;
    bool childAdded = false;
    ListenerCallback callback;
    std::set<std::string> seen;  // child keys already reported
  };
  std::map<int, Listener> listeners;
  std::map<int, std::function<void()>> stateListeners;
  std::map<int, std::function<void()>> idTokenListeners;

  void LoadSession() {
    currentUid.clear();
    auto text = ReadFileText(sessionFile);
    if (!text || text->empty()) return;
    Json doc = Json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.value("uid", Json()).is_string()) {
      Log::Error("Cloud session " + sessionFile.string() + " is not readable; signed out");
      return;
    }
    currentUid = doc["uid"].get<std::string>();
    // A user removed from the cloud file is no longer signed in.
    if (!ReadKey(cloudFile, kAuthKey)["users"].contains(currentUid)) currentUid.clear();
  }
  void SaveSession() {
    Json doc = {{"uid", currentUid}};
    std::error_code ec;
    if (sessionFile.has_parent_path()) std::filesystem::create_directories(sessionFile.parent_path(), ec);
    if (!WriteFileAtomic(sessionFile, std::string_view(doc.dump())))
      Log::Error("Could not write the cloud session " + sessionFile.string());
  }
  void SetCurrent(const std::string& uid) {
    if (uid == currentUid) return;
    currentUid = uid;
    SaveSession();
    for (auto* list : {&stateListeners, &idTokenListeners})
      for (auto& [id, fn] : *list) {
        auto f = fn;
        CloudDispatcher::Instance().Post([f] { f(); });
      }
  }
  std::optional<User> Current() const {
    if (currentUid.empty()) return std::nullopt;
    Json auth = ReadKey(cloudFile, kAuthKey);
    const Json& users = auth["users"];
    if (!users.is_object() || !users.contains(currentUid)) return std::nullopt;
    return UserFromJson(currentUid, users[currentUid]);
  }

  // ---- rules
  enum class Access { Read, Write };
  bool Allowed(const std::string& path, Access access, const Json* value) const {
    std::vector<std::string> segs = SplitPath(path);
    for (const std::string& s : segs)
      if (!IsValidKey(s) && s != ".info") return false;
    if (!segs.empty() && segs[0] == ".info") return access == Access::Read;
    if (segs.size() < root.size() || !std::equal(root.begin(), root.end(), segs.begin())) return false;
    segs.erase(segs.begin(), segs.begin() + static_cast<std::ptrdiff_t>(root.size()));
    if (currentUid.empty() || segs.empty()) return false;
    const std::string& node = segs[0];
    const bool own = segs.size() >= 2 && segs[1] == currentUid;
    const bool read = access == Access::Read;
    if (node == "users" || node == "user-friends") return own;
    if (node == "user-scores") return read || own;
    if (node == "user-messages") return read ? own : (segs.size() >= 2 && (own || (value && !value->is_null())));
    if (node == "facebook-users") {
      if (read) return true;
      if (segs.size() != 2 || !value) return false;
      return value->is_null() || (value->is_string() && value->get<std::string>() == currentUid);
    }
    if (node == "parameters") return read;
    return false;
  }

  void NotifyListeners() {
    if (listeners.empty()) return;
    Json tree = ReadKey(cloudFile, kTreeKey);
    for (auto& [id, l] : listeners) Deliver(id, l, tree);
  }
  void Deliver(int id, Listener& l, const Json& tree) {
    const std::vector<std::string> segs = SplitPath(l.path);
    const std::string key = segs.empty() ? std::string() : segs.back();
    if (!segs.empty() && segs[0] == ".info") {
      if (l.seen.insert("").second) {
        auto cb = l.callback;
        CloudDispatcher::Instance().Post([cb, key] { cb(TaskOutcome::Ok(), MakeSnapshot(key, Json(0))); });
      }
      return;
    }
    if (!Allowed(l.path, Access::Read, nullptr)) {
      if (l.seen.insert(std::string("\x01") + "denied").second) {
        auto cb = l.callback;
        CloudDispatcher::Instance().Post([cb, key] {
          cb(TaskOutcome::Fault("Permission denied", kErrorPermissionDenied), Snapshot{key, Json(), {}});
        });
      }
      return;
    }
    const Json value = ReadAt(tree, l.path);
    auto cb = l.callback;
    if (!l.childAdded) {
      const std::string text = value.dump();
      if (l.seen.size() == 1 && *l.seen.begin() == text) return;
      l.seen = {text};
      Snapshot snap = MakeSnapshot(key, value);
      CloudDispatcher::Instance().Post([cb, snap] { cb(TaskOutcome::Ok(), snap); });
      return;
    }
    for (const Snapshot& child : MakeSnapshot(key, value).children) {
      if (!l.seen.insert(child.key).second) continue;
      CloudDispatcher::Instance().Post([cb, child] { cb(TaskOutcome::Ok(), child); });
    }
    (void)id;
  }
};

namespace {

class LocalAuth final : public AuthService {
 public:
  explicit LocalAuth(std::shared_ptr<LocalCloudApp::State> s) : s_(std::move(s)) {}

  std::optional<User> CurrentUser() const override { return s_->Current(); }

  void SignInAnonymously(AuthCallback done) override {
    Json auth = ReadKey(s_->cloudFile, kAuthKey);
    const std::string uid = NewUserId();
    auth["users"][uid] = {{"anonymous", true}, {"providers", Json::array()}};
    WriteKey(s_->cloudFile, kAuthKey, auth);
    Finish(uid, std::move(done));
  }

  void SignInWithCredential(const Credential& credential, AuthCallback done) override {
    if (credential.providerId.empty() || ProviderUid(credential).empty()) {
      Fail(TaskOutcome::Fault("The supplied auth credential is malformed", "invalid-credential"), std::move(done));
      return;
    }
    Json auth = ReadKey(s_->cloudFile, kAuthKey);
    std::string uid;
    if (auto it = auth["links"].find(LinkKey(credential)); it != auth["links"].end() && it->is_string())
      uid = it->get<std::string>();
    if (uid.empty() || !auth["users"].contains(uid)) {
      uid = NewUserId();
      const std::string name = DisplayNameOf(ProviderUid(credential));
      auth["users"][uid] = {{"displayName", name},
                            {"anonymous", false},
                            {"providers", Json::array({{{"providerId", credential.providerId},
                                                        {"uid", ProviderUid(credential)},
                                                        {"displayName", name}}})}};
      auth["links"][LinkKey(credential)] = uid;
      WriteKey(s_->cloudFile, kAuthKey, auth);
    }
    Finish(uid, std::move(done));
  }

  void LinkWithCredential(const Credential& credential, AuthCallback done) override {
    const std::string uid = s_->currentUid;
    if (uid.empty()) {
      Fail(TaskOutcome::Fault("No user is signed in", "no-current-user"), std::move(done));
      return;
    }
    if (credential.providerId.empty() || ProviderUid(credential).empty()) {
      Fail(TaskOutcome::Fault("The supplied auth credential is malformed", "invalid-credential"), std::move(done));
      return;
    }
    Json auth = ReadKey(s_->cloudFile, kAuthKey);
    auto it = auth["links"].find(LinkKey(credential));
    if (it != auth["links"].end() && it->is_string() && *it != uid) {
      Fail(TaskOutcome::Fault("This credential is already associated with a different user account.",
                              kErrorCredentialInUse),
           std::move(done));
      return;
    }
    if (it == auth["links"].end()) {
      auth["links"][LinkKey(credential)] = uid;
      Json& user = auth["users"][uid];
      user["anonymous"] = false;
      user["providers"].push_back({{"providerId", credential.providerId},
                                   {"uid", ProviderUid(credential)},
                                   {"displayName", DisplayNameOf(ProviderUid(credential))}});
      WriteKey(s_->cloudFile, kAuthKey, auth);
    }
    Finish(uid, std::move(done));
  }

  void UpdateProfile(const std::string& displayName, const std::string& photoUrl, DoneCallback done) override {
    const std::string uid = s_->currentUid;
    TaskOutcome outcome = TaskOutcome::Ok();
    if (uid.empty()) {
      outcome = TaskOutcome::Fault("No user is signed in", "no-current-user");
    } else {
      Json auth = ReadKey(s_->cloudFile, kAuthKey);
      auth["users"][uid]["displayName"] = displayName;
      auth["users"][uid]["photoUrl"] = photoUrl;
      WriteKey(s_->cloudFile, kAuthKey, auth);
    }
    if (done) CloudDispatcher::Instance().Post([done, outcome] { done(outcome); });
  }

  void SignOut() override { s_->SetCurrent({}); }

  int AddStateListener(std::function<void()> listener) override {
    const int id = s_->nextListener++;
    s_->stateListeners[id] = std::move(listener);
    return id;
  }
  void RemoveStateListener(int id) override { s_->stateListeners.erase(id); }
  int AddIdTokenListener(std::function<void()> listener) override {
    const int id = s_->nextListener++;
    s_->idTokenListeners[id] = std::move(listener);
    return id;
  }
  void RemoveIdTokenListener(int id) override { s_->idTokenListeners.erase(id); }

 private:
  void Finish(const std::string& uid, AuthCallback done) {
    s_->SetCurrent(uid);
    std::optional<User> user = s_->Current();
    s_->NotifyListeners();
    CloudDispatcher::Instance().Post([done = std::move(done), user] {
      if (!done) return;
      if (user)
        done(TaskOutcome::Ok(), &*user);
      else
        done(TaskOutcome::Fault("The user record is missing"), nullptr);
    });
  }
  static void Fail(TaskOutcome outcome, AuthCallback done) {
    CloudDispatcher::Instance().Post([done = std::move(done), outcome] {
      if (done) done(outcome, nullptr);
    });
  }
  std::shared_ptr<LocalCloudApp::State> s_;
};

class LocalDatabase final : public DatabaseService {
 public:
  explicit LocalDatabase(std::shared_ptr<LocalCloudApp::State> s) : s_(std::move(s)) {}

  void SetPersistenceEnabled(bool) override {}

  void Get(const Query& query, ReadCallback done) override {
    const std::vector<std::string> segs = SplitPath(query.path);
    const std::string key = segs.empty() ? std::string() : segs.back();
    if (!segs.empty() && segs[0] == ".info") {
      Snapshot snap = MakeSnapshot(key, key == "serverTimeOffset" ? Json(0) : Json());
      Post(std::move(done), TaskOutcome::Ok(), std::move(snap));
      return;
    }
    if (!s_->Allowed(query.path, LocalCloudApp::State::Access::Read, nullptr)) {
      Post(std::move(done), Denied(query.path), Snapshot{key, Json(), {}});
      return;
    }
    const Json tree = ReadKey(s_->cloudFile, kTreeKey);
    Post(std::move(done), TaskOutcome::Ok(), MakeSnapshot(key, ReadAt(tree, query.path), &query));
  }

  void Set(const std::string& path, const Json& value, DoneCallback done) override {
    if (!s_->Allowed(path, LocalCloudApp::State::Access::Write, &value)) {
      Log::Warning("Cloud write refused at " + path);
      PostDone(std::move(done), Denied(path));
      return;
    }
    Json tree = ReadKey(s_->cloudFile, kTreeKey);
    WriteAt(tree, path, value);
    WriteKey(s_->cloudFile, kTreeKey, tree.is_null() ? Json::object() : tree);
    s_->NotifyListeners();
    PostDone(std::move(done), TaskOutcome::Ok());
  }

  void SetRawJson(const std::string& path, const std::string& json, DoneCallback done) override {
    Json value = Json::parse(json, nullptr, false);
    if (value.is_discarded()) {
      PostDone(std::move(done), TaskOutcome::Fault("The value at " + path + " is not JSON"));
      return;
    }
    Set(path, value, std::move(done));
  }

  void Remove(const std::string& path, DoneCallback done) override { Set(path, Json(), std::move(done)); }

  int AddValueListener(const std::string& path, ListenerCallback listener) override {
    return Add(path, false, std::move(listener));
  }
  int AddChildAddedListener(const std::string& path, ListenerCallback listener) override {
    return Add(path, true, std::move(listener));
  }
  void RemoveListener(int id) override { s_->listeners.erase(id); }

 private:
  int Add(const std::string& path, bool childAdded, ListenerCallback listener) {
    const int id = s_->nextListener++;
    auto& l = s_->listeners[id];
    l.path = path;
    l.childAdded = childAdded;
    l.callback = std::move(listener);
    s_->Deliver(id, l, ReadKey(s_->cloudFile, kTreeKey));
    return id;
  }
  static TaskOutcome Denied(const std::string& path) {
    return TaskOutcome::Fault("Permission denied at " + path, kErrorPermissionDenied);
  }
  static void Post(ReadCallback done, TaskOutcome outcome, Snapshot snap) {
    CloudDispatcher::Instance().Post([done = std::move(done), outcome = std::move(outcome), snap = std::move(snap)] {
      if (done) done(outcome, snap);
    });
  }
  static void PostDone(DoneCallback done, TaskOutcome outcome) {
    if (!done) return;
    CloudDispatcher::Instance().Post([done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
  }
  std::shared_ptr<LocalCloudApp::State> s_;
};

class LocalRemoteConfig final : public RemoteConfigService {
 public:
  void Fetch(int64_t, DoneCallback done) override {
    if (done) CloudDispatcher::Instance().Post([done] { done(TaskOutcome::Ok()); });
  }
  void Activate() override {}
};

}  // namespace

struct LocalCloudApp::Services {
  LocalAuth auth;
  LocalDatabase database;
  LocalRemoteConfig remoteConfig;
};

LocalCloudApp::LocalCloudApp(std::filesystem::path cloudFile, std::filesystem::path sessionFile, std::string rootPath)
    : state_(std::make_shared<State>()) {
  state_->cloudFile = std::move(cloudFile);
  state_->sessionFile = std::move(sessionFile);
  state_->root = SplitPath(rootPath);
  state_->LoadSession();
  services_.reset(new Services{LocalAuth(state_), LocalDatabase(state_), {}});
}

LocalCloudApp::~LocalCloudApp() = default;

void LocalCloudApp::CheckDependencies(std::function<void(DependencyStatus)> done) {
  if (done) CloudDispatcher::Instance().Post([done] { done(DependencyStatus::Available); });
}

AuthService& LocalCloudApp::Auth() { return services_->auth; }
DatabaseService& LocalCloudApp::Database() { return services_->database; }
RemoteConfigService& LocalCloudApp::RemoteConfig() { return services_->remoteConfig; }

void LocalCloudApp::SetRootPath(std::string rootPath) { state_->root = SplitPath(rootPath); }

}  // namespace platform::cloud
