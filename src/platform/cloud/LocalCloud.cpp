#include "platform/cloud/LocalCloud.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "platform/cloud/JsonTree.h"
#include "platform/core/Log.h"
#include "platform/core/SceneIO.h"
#include "platform/storage/Files.h"
#include "platform/storage/SqliteFile.h"
#include "platform/util/Digest.h"

namespace platform::cloud {

namespace {

// Rows: "auth/user/<uid>" (the account as JSON), "auth/link/<provider>|<provider uid>"
// (the uid it signs in), and "db/<path>" (one subtree of the database as JSON). A database
// row sits at the depth of one record (see RowDepth), so a write reads and writes only the
// records it changes, and a record that does not read never takes the others with it.
// Files of earlier builds kept everything in the two entries "auth" and "db"; they are
// split into rows by the first request that finds them.
constexpr const char* kLegacyAuthKey = "auth";
constexpr const char* kLegacyTreeKey = "db";
constexpr const char* kUserRow = "auth/user/";
constexpr const char* kLinkRow = "auth/link/";

// A failure of the file itself (busy, damaged, full): the request fails with it.
struct FileFault {
  int rc;
  std::string text;
};
// A node or account that does not read: the request fails and the row is kept.
struct UnreadableRow {
  std::string key;
};

std::string Dump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// One transaction on the cloud file (BEGIN IMMEDIATE: it takes the write lock at once,
// so what it reads cannot change under it before it commits).
class Transaction {
 public:
  Transaction(const std::filesystem::path& file, std::chrono::milliseconds lockWait) : file_(file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    db_ = OpenSqliteFile(file, lockWait, error);
    if (!db_) throw FileFault{SQLITE_CANTOPEN, error};
    try {
      Exec("BEGIN IMMEDIATE");
      Exec(kKeyValueSchema);  // the preference store's one table; every value here is a text
    } catch (...) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw;
    }
  }
  ~Transaction() {
    if (db_ && open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit() {
    Exec("COMMIT");
    open_ = false;
  }

  std::optional<std::string> Get(const std::string& key) {
    Statement s(*this, "SELECT value FROM key_values WHERE key = ?1");
    s.Bind(1, key);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
  }
  // Every row whose key starts with `prefix`, in key order.
  std::vector<std::pair<std::string, std::string>> Range(const std::string& prefix) {
    std::string end = prefix;
    end.back() = static_cast<char>(end.back() + 1);
    Statement s(*this, "SELECT key, value FROM key_values WHERE key >= ?1 AND key < ?2 ORDER BY key");
    s.Bind(1, prefix);
    s.Bind(2, end);
    std::vector<std::pair<std::string, std::string>> rows;
    while (s.Step()) rows.emplace_back(s.Text(0), s.Text(1));
    return rows;
  }
  void Put(const std::string& key, const std::string& value) {
    Statement s(*this,
                "INSERT INTO key_values (key, type, value) VALUES (?1, 0, ?2) "
                "ON CONFLICT(key) DO UPDATE SET type = 0, value = excluded.value");
    s.Bind(1, key);
    s.Bind(2, value);
    s.Step();
  }
  void Delete(const std::string& key) {
    Statement s(*this, "DELETE FROM key_values WHERE key = ?1");
    s.Bind(1, key);
    s.Step();
  }
  void DeleteRange(const std::string& prefix) {
    std::string end = prefix;
    end.back() = static_cast<char>(end.back() + 1);
    Statement s(*this, "DELETE FROM key_values WHERE key >= ?1 AND key < ?2");
    s.Bind(1, prefix);
    s.Bind(2, end);
    s.Step();
  }

 private:
  class Statement {
   public:
    Statement(Transaction& t, const char* sql) : t_(t) {
      if (sqlite3_prepare_v2(t.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) t.Fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    void Bind(int i, const std::string& text) {
      sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    bool Step() {
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_ROW) return true;
      if (rc != SQLITE_DONE) t_.Fail();
      return false;
    }
    std::string Text(int column) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
      return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }

   private:
    Transaction& t_;
    sqlite3_stmt* stmt_ = nullptr;
  };

  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }
  [[noreturn]] void Fail() { throw FileFault{sqlite3_extended_errcode(db_), SqliteError(db_)}; }

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  bool open_ = true;
};

// Reads a row's JSON text: depth bounded like every outside text, or the row does not read.
Json ReadRow(const std::string& key, const std::string& text) {
  std::string error;
  std::optional<Json> doc = ParseBounded(text, error);
  if (!doc) {
    Log::Error("Cloud file: the entry \"" + key + "\" does not read (" + error + "); it is kept as it is");
    throw UnreadableRow{key};
  }
  return std::move(*doc);
}

std::string NewUserId() {
  // 28 characters from the URL-safe alphabet, like the hosted service's ids.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  for (uint8_t b : RandomBytes(28)) id += kAlphabet[b % 62];
  return id;
}

// A member of an account record, read with its type checked: a member of another type is
// logged and reads as the fallback.
template <class T>
T Member(const Json& j, const char* key, T fallback, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) return it->get<bool>();
  } else {
    if (it->is_string()) return it->get<std::string>();
  }
  Log::Error("Cloud account " + where + ": \"" + key + "\" is " + JsonKindName(*it) + " where " +
             (std::is_same_v<T, bool> ? "true or false" : "a text") + " belongs; it reads as the default");
  return fallback;
}

// The account as the authentication service reports it; never throws.
User UserFromJson(const std::string& uid, const Json& j) {
  User u;
  u.userId = uid;
  if (!j.is_object()) {
    Log::Error("Cloud account " + uid + " is " + std::string(JsonKindName(j)) + ", not an object; it reads as empty");
    return u;
  }
  u.displayName = Member<std::string>(j, "displayName", "", uid);
  u.photoUrl = Member<std::string>(j, "photoUrl", "", uid);
  u.isAnonymous = Member<bool>(j, "anonymous", false, uid);
  if (auto it = j.find("providers"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) {
      Log::Error("Cloud account " + uid + ": \"providers\" is " + JsonKindName(*it) + ", not a list; it reads as empty");
    } else {
      for (const Json& p : *it) {
        if (!p.is_object()) {
          Log::Error("Cloud account " + uid + ": a provider entry is " + JsonKindName(p) + "; it is skipped");
          continue;
        }
        u.providerData.push_back({Member<std::string>(p, "providerId", "", uid), Member<std::string>(p, "uid", "", uid),
                                  Member<std::string>(p, "displayName", "", uid),
                                  Member<std::string>(p, "photoUrl", "", uid)});
      }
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

std::string RowKey(const std::vector<std::string>& segs, size_t count) {
  std::string key = "db";
  for (size_t i = 0; i < count && i < segs.size(); ++i) key += "/" + segs[i];
  return key;
}

}  // namespace

struct LocalCloudApp::State {
  std::filesystem::path cloudFile;
  std::filesystem::path sessionFile;
  std::vector<std::string> root;
  std::chrono::milliseconds lockWait = kDefaultLockWait;
  std::string currentUid;
  // The signed-in account as last read, answered while the file cannot be read.
  std::optional<User> lastUser;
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

  // ---- the file

  // Runs `body` in one transaction; a fault of the file or an unreadable row fails it.
  // A damaged file is moved aside (and named in the log); a busy one is left alone.
  template <class F>
  TaskOutcome Transact(F&& body) {
    try {
      Transaction t(cloudFile, lockWait);
      MigrateLegacy(t);
      TaskOutcome outcome = body(t);
      if (outcome.done()) t.Commit();
      return outcome;
    } catch (const UnreadableRow& r) {
      return TaskOutcome::Fault("The cloud entry \"" + r.key + "\" does not read; it is kept as it is");
    } catch (const FileFault& f) {
      if (IsBusyCode(f.rc)) {
        Log::Error("Cloud file " + cloudFile.string() + " is held by another process for longer than " +
                   std::to_string(lockWait.count()) + " ms; the request failed and the file is left as it is");
        return TaskOutcome::Fault("The cloud file is busy: " + f.text);
      }
      if (IsDamagedFileCode(f.rc)) {
        std::string error;
        const std::filesystem::path aside = MoveDamagedFileAside(cloudFile, error);
        if (aside.empty())
          Log::Error("Cloud file " + cloudFile.string() + " is damaged (" + f.text + ") and " + error);
        else
          Log::Error("Cloud file " + cloudFile.string() + " is damaged (" + f.text + "); it was moved to " +
                     aside.string());
        return TaskOutcome::Fault("The cloud file is damaged: " + f.text);
      }
      Log::Error("Cloud file " + cloudFile.string() + ": " + f.text);
      return TaskOutcome::Fault("The cloud file cannot be used: " + f.text);
    } catch (const std::exception& e) {
      Log::Error("Cloud file " + cloudFile.string() + ": the request failed: " + e.what());
      return TaskOutcome::Fault(std::string("The cloud request failed: ") + e.what());
    }
  }

  // Splits the two whole-tree entries of earlier builds into rows. An entry that does not
  // read is kept, and fails every request until it is mended or removed.
  void MigrateLegacy(Transaction& t) {
    if (auto text = t.Get(kLegacyAuthKey)) {
      const Json auth = ReadRow(kLegacyAuthKey, *text);
      if (auth.is_object()) {
        if (auto users = auth.find("users"); users != auth.end() && users->is_object())
          for (auto it = users->begin(); it != users->end(); ++it) t.Put(kUserRow + it.key(), Dump(it.value()));
        if (auto links = auth.find("links"); links != auth.end() && links->is_object())
          for (auto it = links->begin(); it != links->end(); ++it)
            if (it.value().is_string()) t.Put(kLinkRow + it.key(), it.value().get<std::string>());
      }
      t.Delete(kLegacyAuthKey);
    }
    if (auto text = t.Get(kLegacyTreeKey)) {
      const Json tree = ReadRow(kLegacyTreeKey, *text);
      t.Delete(kLegacyTreeKey);
      PutTree(t, {}, Pruned(tree));
    }
  }

  // How deep below the database's top a row sits: one record (a user's record, friends,
  // score, one social id) or one message of an inbox.
  size_t RowDepth(const std::vector<std::string>& segs) const {
    const size_t below = root.size();
    const bool inbox = segs.size() > below && segs[below] == "user-messages";
    return below + (inbox ? 3 : 2);
  }

  // The value at the absolute path. Rows below the path that do not read are left out
  // and named in `unreadable` (their keys relative to the path); a row at or above it
  // that does not read fails the read.
  Json ReadNode(Transaction& t, const std::vector<std::string>& segs, std::vector<std::string>* unreadable = nullptr) {
    const size_t depth = RowDepth(segs);
    if (segs.size() >= depth) {
      auto text = t.Get(RowKey(segs, depth));
      if (!text) return Json();
      const Json row = ReadRow(RowKey(segs, depth), *text);
      std::vector<std::string> rest(segs.begin() + static_cast<std::ptrdiff_t>(depth), segs.end());
      return ReadAt(row, JoinPath(rest));
    }
    if (auto text = t.Get(RowKey(segs, segs.size()))) return ReadRow(RowKey(segs, segs.size()), *text);
    const std::string prefix = RowKey(segs, segs.size()) + "/";
    Json out;
    for (auto& [key, text] : t.Range(prefix)) {
      const std::string relative = key.substr(prefix.size());
      try {
        WriteAt(out, relative, ReadRow(key, text));
      } catch (const UnreadableRow&) {
        if (unreadable) unreadable->push_back(relative);
      }
    }
    return out;
  }

  // Writes `value` (already pruned) at the absolute path, touching only the rows it changes.
  void WriteNode(Transaction& t, const std::vector<std::string>& segs, const Json& value) {
    const size_t depth = RowDepth(segs);
    // A plain value above the path is replaced by the write.
    for (size_t d = 0; d < std::min(depth, segs.size()); ++d) t.Delete(RowKey(segs, d));
    if (segs.size() >= depth) {
      const std::string key = RowKey(segs, depth);
      Json row;
      if (segs.size() > depth) {
        if (auto text = t.Get(key)) row = ReadRow(key, *text);
      }
      std::vector<std::string> rest(segs.begin() + static_cast<std::ptrdiff_t>(depth), segs.end());
      WriteAt(row, JoinPath(rest), value);
      if (row.is_null())
        t.Delete(key);
      else
        t.Put(key, Dump(row));
      return;
    }
    t.Delete(RowKey(segs, segs.size()));
    t.DeleteRange(RowKey(segs, segs.size()) + "/");
    PutTree(t, segs, value);
  }

  // Stores a subtree as rows at their depth (iteratively: the tree may be wide).
  void PutTree(Transaction& t, const std::vector<std::string>& at, const Json& value) {
    std::vector<std::pair<std::vector<std::string>, const Json*>> stack{{at, &value}};
    while (!stack.empty()) {
      auto [segs, node] = std::move(stack.back());
      stack.pop_back();
      if (node->is_null()) continue;
      if (segs.size() >= RowDepth(segs) || !node->is_object()) {
        t.Put(RowKey(segs, segs.size()), Dump(*node));
        continue;
      }
      for (auto it = node->begin(); it != node->end(); ++it) {
        std::vector<std::string> child = segs;
        child.push_back(it.key());
        stack.emplace_back(std::move(child), &it.value());
      }
    }
  }

  // ---- accounts

  std::optional<Json> ReadAccount(Transaction& t, const std::string& uid) {
    auto text = t.Get(kUserRow + uid);
    if (!text) return std::nullopt;
    return ReadRow(kUserRow + uid, *text);
  }

  void LoadSession() {
    currentUid.clear();
    lastUser.reset();
    auto text = ReadFileText(sessionFile);
    if (!text || text->empty()) return;
    std::string error;
    std::optional<Json> doc = ParseBounded(*text, error);
    if (!doc || !doc->is_object() || !doc->value("uid", Json()).is_string()) {
      Log::Error("Cloud session " + sessionFile.string() + " is not readable; signed out");
      return;
    }
    currentUid = (*doc)["uid"].get<std::string>();
    // A user the cloud file no longer knows is no longer signed in; a file that cannot be
    // read now says nothing either way, so the session stands.
    std::optional<User> user;
    bool known = true;
    const TaskOutcome o = ReadCurrentAccount(user, known);
    if (!o.done()) {
      Log::Error("The signed-in user " + currentUid + " could not be checked: " + o.error);
      lastUser = User{currentUid, {}, {}, false, {}};
      return;
    }
    if (!known) {
      Log::Error("Cloud session " + sessionFile.string() + " names the user " + currentUid +
                 ", whom the cloud file does not know; signed out");
      currentUid.clear();
      return;
    }
    lastUser = user;
  }
  void SaveSession() {
    Json doc = {{"uid", currentUid}};
    std::error_code ec;
    if (sessionFile.has_parent_path()) std::filesystem::create_directories(sessionFile.parent_path(), ec);
    if (!WriteFileAtomic(sessionFile, std::string_view(Dump(doc))))
      Log::Error("Could not write the cloud session " + sessionFile.string());
  }
  void SetCurrent(const std::string& uid, std::optional<User> user) {
    lastUser = std::move(user);
    if (uid == currentUid) return;
    currentUid = uid;
    SaveSession();
    for (auto* list : {&stateListeners, &idTokenListeners})
      for (auto& [id, fn] : *list) {
        auto f = fn;
        CloudDispatcher::Instance().Post([f] { f(); });
      }
  }
  // The signed-in user's account as the file holds it now: `known` tells whether the
  // file has one; a failed outcome means the file could not be read.
  TaskOutcome ReadCurrentAccount(std::optional<User>& user, bool& known) {
    return Transact([&](Transaction& t) {
      auto account = ReadAccount(t, currentUid);
      known = account.has_value();
      if (account) user = UserFromJson(currentUid, *account);
      return TaskOutcome::Ok();
    });
  }
  std::optional<User> Current() {
    if (currentUid.empty()) return std::nullopt;
    std::optional<User> user;
    bool known = true;
    const TaskOutcome o = ReadCurrentAccount(user, known);
    if (!o.done()) return lastUser;  // the file cannot be read now: the account as last seen
    if (!known) return std::nullopt;
    lastUser = user;
    return user;
  }

  // ---- rules (the same as resources/Backend/database.rules.json)
  enum class Access { Read, Write };
  // The path's segments below the root, or nullopt when the path is not below it or has
  // a segment that cannot name a node.
  std::optional<std::vector<std::string>> Relative(const std::vector<std::string>& segs) const {
    for (const std::string& s : segs)
      if (!IsValidKey(s)) return std::nullopt;
    if (segs.size() < root.size() || !std::equal(root.begin(), root.end(), segs.begin())) return std::nullopt;
    return std::vector<std::string>(segs.begin() + static_cast<std::ptrdiff_t>(root.size()), segs.end());
  }
  bool MayRead(const std::vector<std::string>& segs) const {
    auto rel = Relative(segs);
    if (!rel || currentUid.empty() || rel->empty()) return false;
    const std::string& node = (*rel)[0];
    const bool own = rel->size() >= 2 && (*rel)[1] == currentUid;
    if (node == "users" || node == "user-friends" || node == "user-messages") return own;
    return node == "user-scores" || node == "facebook-users" || node == "parameters";
  }
  // A write of `value` at the path, checked against the data it replaces (read inside the
  // same transaction). An empty text allows it; otherwise the text says why not.
  std::string WriteRefusal(Transaction& t, const std::vector<std::string>& segs, const Json& value) {
    auto rel = Relative(segs);
    if (!rel || currentUid.empty() || rel->size() < 2) return "not allowed";
    const std::string& node = (*rel)[0];
    const bool own = (*rel)[1] == currentUid;
    if (node == "user-friends" || node == "user-scores") return own ? "" : "not allowed";
    if (node == "users") {
      if (!own) return "not allowed";
      // A record replaces the stored one only with a higher version "v": a device that
      // wrote from an older record learns so and settles again instead of undoing a newer one.
      std::vector<std::string> record(segs.begin(), segs.begin() + static_cast<std::ptrdiff_t>(root.size() + 2));
      const Json before = ReadNode(t, record);
      if (!before.is_object() || !before.contains("v") || !before["v"].is_number()) return "";
      Json after = before;
      std::vector<std::string> rest(segs.begin() + static_cast<std::ptrdiff_t>(record.size()), segs.end());
      WriteAt(after, JoinPath(rest), value);
      if (after.is_null()) return "";
      if (!after.is_object() || !after.contains("v") || !after["v"].is_number() ||
          !(after["v"].get<double>() > before["v"].get<double>()))
        return "the stored record has a version at or above this one";
      return "";
    }
    if (node == "user-messages") {
      if (own) return "";
      // Anyone signed in may leave a new message in another's inbox, and nothing else there.
      if (rel->size() != 3 || value.is_null()) return "not allowed";
      return ReadNode(t, segs).is_null() ? "" : "not allowed";
    }
    if (node == "facebook-users") {
      if (rel->size() != 2) return "not allowed";
      const Json before = ReadNode(t, segs);
      const auto mine = [&](const Json& v) { return v.is_string() && v.get<std::string>() == currentUid; };
      if (!before.is_null() && !mine(before)) return "not allowed";
      return value.is_null() || mine(value) ? "" : "not allowed";
    }
    return "not allowed";
  }

  // ---- listeners

  void NotifyListeners() {
    std::vector<int> ids;
    for (auto& [id, l] : listeners) ids.push_back(id);
    for (int id : ids)
      if (auto it = listeners.find(id); it != listeners.end()) Deliver(it->second);
  }
  void Deliver(Listener& l) {
    const std::vector<std::string> segs = SplitPath(l.path);
    const std::string key = segs.empty() ? std::string() : segs.back();
    auto cb = l.callback;
    if (!segs.empty() && segs[0] == ".info") {
      if (l.seen.insert("").second)
        CloudDispatcher::Instance().Post([cb, key] { cb(TaskOutcome::Ok(), MakeSnapshot(key, Json(0))); });
      return;
    }
    if (!MayRead(segs)) {
      if (l.seen.insert(std::string("\x01") + "denied").second) {
        CloudDispatcher::Instance().Post([cb, key] {
          cb(TaskOutcome::Fault("Permission denied", kErrorPermissionDenied), Snapshot{key, Json(), {}});
        });
      }
      return;
    }
    Json value;
    std::vector<std::string> unreadable;
    const TaskOutcome o = Transact([&](Transaction& t) {
      value = ReadNode(t, segs, &unreadable);
      return TaskOutcome::Ok();
    });
    if (!o.done()) {
      Log::Error("Listener at " + l.path + " not updated: " + o.error);
      return;
    }
    if (!l.childAdded) {
      const std::string text = Dump(value);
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
    // A child that does not read is heard without a value, so its owner can remove it.
    for (const std::string& relative : unreadable) {
      const std::string child = SplitPath(relative).front();
      if (value.is_object() && value.contains(child)) continue;
      if (!l.seen.insert(child).second) continue;
      CloudDispatcher::Instance().Post([cb, child] { cb(TaskOutcome::Ok(), Snapshot{child, Json(), {}}); });
    }
  }
};

namespace {

class LocalAuth final : public AuthService {
 public:
  explicit LocalAuth(std::shared_ptr<LocalCloudApp::State> s) : s_(std::move(s)) {}

  std::optional<User> CurrentUser() const override { return s_->Current(); }

  void SignInAnonymously(AuthCallback done) override {
    const std::string uid = NewUserId();
    const Json account = {{"anonymous", true}, {"providers", Json::array()}};
    const TaskOutcome o = s_->Transact([&](Transaction& t) {
      t.Put(kUserRow + uid, Dump(account));
      return TaskOutcome::Ok();
    });
    if (!o.done()) return Fail(o, std::move(done));
    Finish(uid, UserFromJson(uid, account), std::move(done));
  }

  void SignInWithCredential(const Credential& credential, AuthCallback done) override {
    if (credential.providerId.empty() || ProviderUid(credential).empty()) {
      Fail(TaskOutcome::Fault("The supplied auth credential is malformed", "invalid-credential"), std::move(done));
      return;
    }
    std::string uid;
    Json account;
    const TaskOutcome o = s_->Transact([&](Transaction& t) {
      if (auto linked = t.Get(kLinkRow + LinkKey(credential))) uid = *linked;
      std::optional<Json> existing = IsValidKey(uid) ? s_->ReadAccount(t, uid) : std::nullopt;
      if (existing) {
        account = *existing;
        return TaskOutcome::Ok();
      }
      uid = NewUserId();
      const std::string name = DisplayNameOf(ProviderUid(credential));
      account = {{"displayName", name},
                 {"anonymous", false},
                 {"providers", Json::array({{{"providerId", credential.providerId},
                                             {"uid", ProviderUid(credential)},
                                             {"displayName", name}}})}};
      t.Put(kUserRow + uid, Dump(account));
      t.Put(kLinkRow + LinkKey(credential), uid);
      return TaskOutcome::Ok();
    });
    if (!o.done()) return Fail(o, std::move(done));
    Finish(uid, UserFromJson(uid, account), std::move(done));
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
    Json account;
    const TaskOutcome o = s_->Transact([&](Transaction& t) {
      std::optional<Json> existing = s_->ReadAccount(t, uid);
      if (!existing) return TaskOutcome::Fault("The user record is missing", "user-not-found");
      account = existing->is_object() ? *existing : Json::object();
      auto linked = t.Get(kLinkRow + LinkKey(credential));
      if (linked && *linked != uid)
        return TaskOutcome::Fault("This credential is already associated with a different user account.",
                                  kErrorCredentialInUse);
      if (linked) return TaskOutcome::Ok();
      t.Put(kLinkRow + LinkKey(credential), uid);
      account["anonymous"] = false;
      if (!account["providers"].is_array()) account["providers"] = Json::array();
      account["providers"].push_back({{"providerId", credential.providerId},
                                      {"uid", ProviderUid(credential)},
                                      {"displayName", DisplayNameOf(ProviderUid(credential))}});
      t.Put(kUserRow + uid, Dump(account));
      return TaskOutcome::Ok();
    });
    if (!o.done()) return Fail(o, std::move(done));
    Finish(uid, UserFromJson(uid, account), std::move(done));
  }

  void UpdateProfile(const std::string& displayName, const std::string& photoUrl, DoneCallback done) override {
    const std::string uid = s_->currentUid;
    TaskOutcome outcome = TaskOutcome::Ok();
    if (uid.empty()) {
      outcome = TaskOutcome::Fault("No user is signed in", "no-current-user");
    } else {
      outcome = s_->Transact([&](Transaction& t) {
        std::optional<Json> existing = s_->ReadAccount(t, uid);
        if (!existing) return TaskOutcome::Fault("The user record is missing", "user-not-found");
        Json account = existing->is_object() ? *existing : Json::object();
        account["displayName"] = displayName;
        account["photoUrl"] = photoUrl;
        t.Put(kUserRow + uid, Dump(account));
        return TaskOutcome::Ok();
      });
    }
    if (done) CloudDispatcher::Instance().Post([done, outcome] { done(outcome); });
  }

  void SignOut() override { s_->SetCurrent({}, std::nullopt); }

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
  void Finish(const std::string& uid, User user, AuthCallback done) {
    s_->SetCurrent(uid, user);
    s_->NotifyListeners();
    CloudDispatcher::Instance().Post([done = std::move(done), user] {
      if (done) done(TaskOutcome::Ok(), &user);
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
    if (!s_->MayRead(segs)) {
      Post(std::move(done), Denied(query.path), Snapshot{key, Json(), {}});
      return;
    }
    Json value;
    const TaskOutcome o = s_->Transact([&](Transaction& t) {
      value = s_->ReadNode(t, segs);
      return TaskOutcome::Ok();
    });
    if (!o.done()) {
      Log::Error("Cloud read of " + query.path + " failed: " + o.error);
      Post(std::move(done), o, Snapshot{key, Json(), {}});
      return;
    }
    Post(std::move(done), TaskOutcome::Ok(), MakeSnapshot(key, value, &query));
  }

  void Set(const std::string& path, const Json& value, DoneCallback done) override {
    const std::vector<std::string> segs = SplitPath(path);
    if (!JsonDepthWithin(value, kMaxContentJsonDepth > segs.size() ? kMaxContentJsonDepth - segs.size() : 0)) {
      Log::Error("Cloud write refused at " + path + ": the value nests deeper than " +
                 std::to_string(kMaxContentJsonDepth) + " levels");
      PostDone(std::move(done), TaskOutcome::Fault("The value at " + path + " nests too deeply"));
      return;
    }
    const Json kept = Pruned(value);
    const TaskOutcome o = s_->Transact([&](Transaction& t) {
      const std::string refusal = s_->WriteRefusal(t, segs, kept);
      if (!refusal.empty()) {
        Log::Warning("Cloud write refused at " + path + ": " + refusal);
        return Denied(path);
      }
      s_->WriteNode(t, segs, kept);
      return TaskOutcome::Ok();
    });
    if (!o.done() && o.code != kErrorPermissionDenied) Log::Error("Cloud write at " + path + " failed: " + o.error);
    if (o.done()) s_->NotifyListeners();
    PostDone(std::move(done), o);
  }

  void SetRawJson(const std::string& path, const std::string& json, DoneCallback done) override {
    std::string error;
    std::optional<Json> value = ParseBounded(json, error);
    if (!value) {
      Log::Error("Cloud write refused at " + path + ": " + error);
      PostDone(std::move(done), TaskOutcome::Fault("The value at " + path + " is not JSON: " + error));
      return;
    }
    Set(path, *value, std::move(done));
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
    s_->Deliver(l);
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

LocalCloudApp::LocalCloudApp(std::filesystem::path cloudFile, std::filesystem::path sessionFile, std::string rootPath,
                             std::chrono::milliseconds lockWait)
    : state_(std::make_shared<State>()) {
  state_->cloudFile = std::move(cloudFile);
  state_->sessionFile = std::move(sessionFile);
  state_->root = SplitPath(rootPath);
  state_->lockWait = lockWait;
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
