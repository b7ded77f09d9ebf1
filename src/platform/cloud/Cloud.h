#pragma once
// The hosted services the account code stands on: an authentication service
// and a realtime database (a JSON tree addressed by slash-separated paths),
// plus the remote-configuration fetch of the same host. Only what the game
// calls is here. Every completion and every listener call is delivered on the
// main thread, from the engine's platform-events phase (never inside the call
// that started it), through CloudDispatcher.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"

namespace platform::cloud {

// How a request ended. A faulted request carries a readable text and, when the
// service gave one, a machine code (for example kErrorCredentialInUse).
enum class TaskStatus { Done, Cancelled, Faulted };
struct TaskOutcome {
  TaskStatus status = TaskStatus::Done;
  std::string error;  // readable text of a fault
  std::string code;   // the service's error code of a fault, empty when none
  bool done() const { return status == TaskStatus::Done; }
  static TaskOutcome Ok() { return {}; }
  static TaskOutcome Cancel() { return {TaskStatus::Cancelled, {}, {}}; }
  static TaskOutcome Fault(std::string text, std::string code = {}) {
    return {TaskStatus::Faulted, std::move(text), std::move(code)};
  }
};

// The fault code of a link whose credential already belongs to another account.
inline constexpr const char* kErrorCredentialInUse = "credential-already-in-use";
// The fault code of a database request the rules refuse.
inline constexpr const char* kErrorPermissionDenied = "permission-denied";
// The fault code of a write refused because the node changed since this
// device read it (another device wrote it): read it again and settle.
inline constexpr const char* kErrorDataStale = "data-stale";

// Provider ids of credentials.
inline constexpr const char* kProviderFacebook = "facebook.com";
inline constexpr const char* kProviderGoogle = "google.com";
inline constexpr const char* kProviderApple = "apple.com";
inline constexpr const char* kProviderPlayGames = "playgames.google.com";

// An identity-provider credential handed to the authentication service.
struct Credential {
  std::string providerId;
  std::string idToken;
  std::string accessToken;
  std::string rawNonce;
};

struct ProviderInfo {
  std::string providerId;
  std::string uid;  // the provider's own id of the account
  std::string displayName;
  std::string photoUrl;
};

struct User {
  std::string userId;
  std::string displayName;
  std::string photoUrl;
  bool isAnonymous = false;
  std::vector<ProviderInfo> providerData;
};

// The result of a sign-in or link: the signed-in user when done.
using AuthCallback = std::function<void(const TaskOutcome&, const User*)>;
using DoneCallback = std::function<void(const TaskOutcome&)>;

class AuthService {
 public:
  virtual ~AuthService() = default;
  // The signed-in user, kept across runs; none when signed out.
  virtual std::optional<User> CurrentUser() const = 0;
  virtual void SignInAnonymously(AuthCallback done) = 0;
  virtual void SignInWithCredential(const Credential& credential, AuthCallback done) = 0;
  // Adds the credential's provider to the current user. A credential that
  // belongs to another account faults with kErrorCredentialInUse.
  virtual void LinkWithCredential(const Credential& credential, AuthCallback done) = 0;
  virtual void UpdateProfile(const std::string& displayName, const std::string& photoUrl, DoneCallback done) = 0;
  virtual void SignOut() = 0;
  // Called on the main thread after the signed-in user changed.
  virtual int AddStateListener(std::function<void()> listener) = 0;
  virtual void RemoveStateListener(int id) = 0;
  // Called on the main thread after the signed-in user's id token changed:
  // at every change of user, and when a session renews its token.
  virtual int AddIdTokenListener(std::function<void()> listener) = 0;
  virtual void RemoveIdTokenListener(int id) = 0;
};

// A node of the tree as read: its key (the last path segment) and value (null
// when the node does not exist). Ordered queries keep their order in `children`.
struct Snapshot {
  std::string key;
  Json value;
  // The direct children of an object or list, in key or query order. Each child has its
  // key and value; its own `children` are left empty (read its `value`), so a snapshot
  // costs no more than twice its value however deep the value nests.
  std::vector<Snapshot> children;
  bool Exists() const { return !value.is_null(); }
  // The node as JSON text; empty when it does not exist.
  std::string RawJson() const { return value.is_null() ? std::string() : value.dump(); }
};

// A read of one node, optionally ordered by a child and limited.
struct Query {
  std::string path;
  std::string orderByChild;       // empty: by key
  std::optional<Json> startAt;    // with orderByChild: values >= this
  std::optional<Json> endAt;      // with orderByChild: values <= this
  int limitToLast = 0;            // > 0: only the last n children in order
  int limitToFirst = 0;           // > 0: only the first n children in order
  static Query At(std::string path) {
    Query q;
    q.path = std::move(path);
    return q;
  }
};

using ReadCallback = std::function<void(const TaskOutcome&, const Snapshot&)>;
using ListenerCallback = std::function<void(const TaskOutcome&, const Snapshot&)>;

class DatabaseService {
 public:
  virtual ~DatabaseService() = default;
  // Local caching of the tree; the game switches it off.
  virtual void SetPersistenceEnabled(bool enabled) = 0;
  virtual void Get(const Query& query, ReadCallback done) = 0;
  // Writes a value (an object, array, scalar, or null to remove) at the path.
  virtual void Set(const std::string& path, const Json& value, DoneCallback done = {}) = 0;
  // Writes JSON text; text that does not parse faults.
  virtual void SetRawJson(const std::string& path, const std::string& json, DoneCallback done = {}) = 0;
  virtual void Remove(const std::string& path, DoneCallback done = {}) = 0;
  // The node's value now and after every change.
  virtual int AddValueListener(const std::string& path, ListenerCallback listener) = 0;
  // Every child present when attached, then every child added later.
  virtual int AddChildAddedListener(const std::string& path, ListenerCallback listener) = 0;
  virtual void RemoveListener(int id) = 0;
};

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;
  virtual void Fetch(int64_t cacheExpirySeconds, DoneCallback done) = 0;
  virtual void Activate() = 0;
};

enum class DependencyStatus { Available = 0, UnavailableDisabled = 1, UnavailableMissing = 2, UnavailableOther = 3 };

// One hosted application: the dependency check and its three services.
class CloudApp {
 public:
  virtual ~CloudApp() = default;
  // Reports whether the services can be used; always completes.
  virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual AuthService& Auth() = 0;
  virtual DatabaseService& Database() = 0;
  virtual RemoteConfigService& RemoteConfig() = 0;
  // The database path below which the game keeps its nodes (the account settings'
  // `databaseRootPath`; empty: the top). A back end that applies the deployment's rules
  // itself applies them below this path; a hosted one keeps its rules on its side.
  virtual void SetDatabaseRootPath(const std::string& rootPath) { (void)rootPath; }
};

// Hands completions to the main thread. Post is safe from any thread; the
// engine's cloud system runs what is due once per frame (Drain).
class CloudDispatcher {
 public:
  static CloudDispatcher& Instance();
  // Runs `fn` on the main thread after `frames` drains (at least one).
  void Post(std::function<void()> fn, int frames = 1);
  // One frame: runs what is due, in posting order. Returns how many ran.
  size_t Drain();
  size_t Pending() const;
  void Clear();

 private:
  struct Item {
    int frames;
    std::function<void()> fn;
  };
  mutable std::mutex mutex_;
  std::vector<Item> items_;
};

}  // namespace platform::cloud
