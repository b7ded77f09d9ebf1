/*
 * Reads and writes three database trees: friend records per user, a map from social-network ids to
 * user ids, and a message inbox whose entries are removed as they arrive. Each class builds node
 * paths from the path given to Init and asks the account manager for the service, and where needed
 * the user id, at the time of the call, so Init has to come first. Ids are checked as database
 * keys before they are joined into a path. The two batch loops run as coroutines on the account
 * manager and poll a counter that the request callbacks raise.
 */
#include "online/accounts/FriendDatabases.h"

#include <algorithm>

#include "online/accounts/AccountManager.h"
#include "platform/core/Log.h"

namespace LumaFox {

using platform::Log;
using platform::cloud::Snapshot;
using platform::cloud::TaskOutcome;
using platform::cloud::TaskStatus;

namespace {

// Logs a failed database request; true when it is done.
bool Succeeded(const TaskOutcome& o) {
  if (o.status == TaskStatus::Cancelled) {
    Log::Error("Database query was canceled.");
    return false;
  }
  if (o.status == TaskStatus::Faulted) {
    Log::Error("Database error :" + o.error);
    return false;
  }
  // Anything other than cancelled or faulted counts as success.
  return true;
}

// An id that is to become one segment of a database path.
bool CheckKey(const std::string& id, const char* what) {
  // Paths are joined with "/", so an id containing one would address a different node.
  if (IsValidDatabaseKey(id)) return true;
  Log::Error(std::string("The ") + what + " \"" + id + "\" cannot name a database node; it is skipped");
  return false;
}

// Without a manager the service is null and the user id below is empty; callers treat both as a
// request that cannot be made.
platform::cloud::DatabaseService* Db(AccountManager* m) { return m ? m->GetFirebaseDatabase() : nullptr; }
std::string UserIdOf(AccountManager* m) { return m ? m->GetUserId() : std::string(); }

void Call(const std::function<void()>& f) {
  // Invoking an empty std::function throws, so this test is what makes the callbacks optional.
  if (f) f();
}

}  // namespace

// The user id is left out because it is the node's key: a mask of 4 is written as {"s":4}.
std::string UserFriendData::ToJson() const { return platform::Json{{"s", providerMask}}.dump(); }

// ---------------------------------------------------------------- friends

void UserFriendDatabase::Init(AccountManager* manager, const std::string& p) {
  accountManager = manager;
  path = p;
  ResetFriendListCache();
}

std::shared_ptr<UserFriendData> UserFriendDatabase::CreateUserFriendData(const std::string& userId,
                                                                         const std::string& json) {
  if (json.empty()) return nullptr;
  // With exceptions turned off, malformed text gives a discarded value, which the object test
  // below rejects.
  const platform::Json doc = platform::Json::parse(json, nullptr, false);
  if (!doc.is_object()) return nullptr;
  auto record = std::make_shared<UserFriendData>();
  record->userId = userId;
  // A record without "s" is accepted with mask 0, but one whose "s" is unusable is refused whole.
  // The range test comes before the narrowing, so 2147483648 is rejected rather than turned into a
  // negative mask.
  if (doc.contains("s")) {
    const platform::Json& s = doc["s"];
    if (!s.is_number_integer() || s.get<int64_t>() < INT32_MIN || s.get<int64_t>() > INT32_MAX) return nullptr;
    record->providerMask = s.get<int32_t>();
  }
  return record;
}

// Always asks the database; friendListCache is neither read nor filled here. When the request
// cannot be made, onFailure runs before this method returns. A user without readable entries gets
// an empty list through onSuccess, not a failure.
void UserFriendDatabase::GetFriendList(std::function<void(std::shared_ptr<FriendList>)> onSuccess, Done onFailure) {
  const std::string userId = UserIdOf(accountManager);
  platform::cloud::DatabaseService* db = Db(accountManager);
  if (userId.empty() || !db || !CheckKey(userId, "user id")) {
    Call(onFailure);
    return;
  }
  // The completion may arrive on a worker: it builds a list of its own and
  // touches nothing else before handing it to the callback.
  db->Get(platform::cloud::Query::At(path + "/" + userId),
          [onSuccess, onFailure](const TaskOutcome& o, const Snapshot& snap) {
            if (!Succeeded(o)) {
              Call(onFailure);
              return;
            }
            auto list = std::make_shared<FriendList>();
            for (const Snapshot& child : snap.children) {
              // The key becomes the record's userId, which Write later uses as a path segment. One
              // bad entry is dropped without failing the rest.
              if (!IsValidDatabaseKey(child.key)) {
                Log::Error("A friend entry with the key \"" + child.key + "\" is skipped");
                continue;
              }
              if (auto record = CreateUserFriendData(child.key, child.RawJson()))
                list->push_back(std::move(record));
              else
                Log::Error("The friend entry \"" + child.key + "\" does not read; it is skipped");
            }
            if (onSuccess) onSuccess(std::move(list));
          });
}

// Shared by update and remove, which differ only in the final call. Exactly one of the callbacks
// is chosen per outcome, and SyncLoop counts on this to know when a request has ended.
void UserFriendDatabase::Write(const UserFriendData& friendData, bool remove, Done onSuccess, Done onFailure) {
  const std::string userId = UserIdOf(accountManager);
  platform::cloud::DatabaseService* db = Db(accountManager);
  if (userId.empty() || !db || !CheckKey(userId, "user id") || !CheckKey(friendData.userId, "friend id")) {
    Call(onFailure);
    return;
  }
  auto done = [onSuccess, onFailure](const TaskOutcome& o) { Succeeded(o) ? Call(onSuccess) : Call(onFailure); };
  const std::string node = path + "/" + userId + "/" + friendData.userId;
  if (remove)
    db->Remove(node, done);
  else
    db->SetRawJson(node, friendData.ToJson(), done);
}

void UserFriendDatabase::UpdateFriend(const UserFriendData& f, Done onSuccess, Done onFailure) {
  Write(f, false, std::move(onSuccess), std::move(onFailure));
}

void UserFriendDatabase::RemoveFriend(const UserFriendData& f, Done onSuccess, Done onFailure) {
  Write(f, true, std::move(onSuccess), std::move(onFailure));
}

// Both index lists hold positions in friends. All three are taken by value and moved into the
// coroutine, since it goes on after the caller's own lists may be gone.
void UserFriendDatabase::SyncFriendList(FriendList friends, std::vector<int> updateList, std::vector<int> removeList) {
  if (updateList.empty() && removeList.empty()) return;
  if (!accountManager) return;
  accountManager->StartCoroutine(SyncLoop(std::move(friends), std::move(updateList), std::move(removeList)));
}

// Treats both lists as one run of tasks, updates first. With 3 updates and 2 removals, total is 5,
// tasks 0 to 2 read updateList, and task 3 reads removeList[0].
platform::Routine UserFriendDatabase::SyncLoop(FriendList friends, std::vector<int> updateList,
                                               std::vector<int> removeList) {
  const size_t u = updateList.size();
  const size_t total = u + removeList.size();
  // Shared with the callbacks, so a completion that arrives after the coroutine is gone still has
  // a counter to raise.
  auto finished = std::make_shared<size_t>(0);
  size_t started = 0;
  while (*finished < total) {
    // The difference is the number of requests in flight. At most one task starts per frame, so a
    // batch of 10 needs at least 10 frames.
    if (started < total && started - *finished < static_cast<size_t>(AccountManager::MAX_CONCURRENCY)) {
      const size_t task = started++;
      const int index = task < u ? updateList[task] : removeList[task - u];
      auto count = [finished] { ++*finished; };
      // A bad index or null entry is counted as finished at once; otherwise the total would never
      // be reached and the loop would not end. Failed writes are counted the same way and are not
      // retried.
      if (index < 0 || static_cast<size_t>(index) >= friends.size() || !friends[index])
        count();
      else if (task < u)
        UpdateFriend(*friends[index], count, count);
      else
        RemoveFriend(*friends[index], count, count);
    }
    co_await platform::NextFrame{};
  }
}

// ---------------------------------------------------------------- social-network ids

void FacebookUserDatabase::Init(AccountManager* manager, const std::string& p) {
  accountManager = manager;
  path = p;
}

// Stores the current user id under the social-network id, so that PullUserId can look it up from a
// friend's side. No outcome is reported to the caller.
void FacebookUserDatabase::PushUserId(const std::string& facebookUserId) {
  const std::string userId = UserIdOf(accountManager);
  platform::cloud::DatabaseService* db = Db(accountManager);
  if (userId.empty() || facebookUserId.empty() || !db) return;
  if (!CheckKey(facebookUserId, "social-network id")) return;
  db->Set(path + "/" + facebookUserId, platform::Json(userId));
}

// Has three results: onFailure for a request that failed or could not be made, onSuccess with no
// value when the node does not exist, and onSuccess with the stored id.
void FacebookUserDatabase::PullUserId(const std::string& facebookUserId,
                                      std::function<void(std::optional<std::string>)> onSuccess,
                                      std::function<void()> onFailure) {
  platform::cloud::DatabaseService* db = Db(accountManager);
  if (!db || !CheckKey(facebookUserId, "social-network id")) {
    Call(onFailure);
    return;
  }
  db->Get(platform::cloud::Query::At(path + "/" + facebookUserId),
          [onSuccess, onFailure](const TaskOutcome& o, const Snapshot& snap) {
            if (!Succeeded(o)) {
              Call(onFailure);
              return;
            }
            std::optional<std::string> id;
            if (snap.value.is_string()) id = snap.value.get<std::string>();
            else if (snap.Exists()) id = snap.value.dump();
            if (onSuccess) onSuccess(std::move(id));
          });
}

void FacebookUserDatabase::PullUserIdList(std::vector<std::string> ids,
                                          std::function<void(std::vector<std::string>)> onFinished) {
  if (!accountManager) {
    if (onFinished) onFinished({});
    return;
  }
  accountManager->StartCoroutine(PullLoop(std::move(ids), std::move(onFinished)));
}

// Failed, missing and invalid lookups add nothing, so the result can be shorter than ids and its
// positions do not match theirs. Repeated ids are looked up and reported again.
platform::Routine FacebookUserDatabase::PullLoop(std::vector<std::string> ids,
                                                 std::function<void(std::vector<std::string>)> onFinished) {
  auto result = std::make_shared<std::vector<std::string>>();
  auto finished = std::make_shared<size_t>(0);
  size_t started = 0;
  while (true) {
    // Tested before anything is started, so an empty id list reports an empty result without
    // waiting a frame.
    if (*finished >= ids.size()) {
      if (onFinished) onFinished(*result);
      co_return;
    }
    if (started < ids.size() && started - *finished < static_cast<size_t>(AccountManager::MAX_CONCURRENCY)) {
      PullUserId(
          ids[started++],
          [result, finished](std::optional<std::string> id) {
            // The stored id becomes a path segment later: only a valid key counts.
            if (id && !id->empty()) {
              if (IsValidDatabaseKey(*id))
                result->push_back(*id);
              else
                Log::Error("The stored user id \"" + *id + "\" cannot name a database node; it is skipped");
            }
            ++*finished;
          },
          [finished] { ++*finished; });
    }
    co_await platform::NextFrame{};
  }
}

// ---------------------------------------------------------------- inbox

void UserMessageDatabase::Init(AccountManager* manager, const std::string& p) {
  // Only stores the settings; nothing is received until Setup attaches the listener.
  accountManager = manager;
  path = p;
}

std::optional<UserMessageDatabase::UserMessage> UserMessageDatabase::DeserializeData(const std::string& json) {
  const platform::Json doc = platform::Json::parse(json, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  UserMessage m;
  // A missing or null field stays empty, while one of another type rejects the whole message:
  // {"t":"a","v":null} reads as type "a" with an empty value, {"t":"a","v":5} does not read.
  for (auto [key, field] : {std::pair{"t", &m.type}, std::pair{"v", &m.value}}) {
    if (!doc.contains(key) || doc[key].is_null()) continue;
    if (!doc[key].is_string()) return std::nullopt;
    *field = doc[key].get<std::string>();
  }
  return m;
}

// Has to be called again when the user changes, because the inbox path is fixed here. The old
// listener is dropped first, so two are not attached at once.
void UserMessageDatabase::Setup() {
  Cleanup();
  const std::string userId = UserIdOf(accountManager);
  platform::cloud::DatabaseService* db = Db(accountManager);
  if (userId.empty() || !db || !CheckKey(userId, "user id")) return;
  // The node and the service are set before the listener is added, because HandleChildAdded
  // ignores a child while either is unset.
  databaseRef = path + "/" + userId;
  // Remembered so that Cleanup detaches from the service the listener was added to, whatever the
  // manager returns by then.
  listenedOn_ = db;
  std::weak_ptr<UserMessageDatabase*> self = self_;
  listener_ = db->AddChildAddedListener(databaseRef, [self](const TaskOutcome& o, const Snapshot& child) {
    if (auto alive = self.lock(); alive && *alive) (*alive)->HandleChildAdded(o, child);
  });
}

// Can be called repeatedly, as Setup and the destructor both do; a listener id of 0 means none is
// attached.
void UserMessageDatabase::Cleanup() {
  if (listenedOn_ && listener_) listenedOn_->RemoveListener(listener_);
  listener_ = 0;
  listenedOn_ = nullptr;
  databaseRef.clear();
}

void UserMessageDatabase::HandleChildAdded(const TaskOutcome& o, const Snapshot& child) {
  if (!o.done()) {
    Log::Error(o.error.empty() ? std::string("The message inbox listener failed") : o.error);
    return;
  }
  // After Cleanup there is no inbox node to remove from, so an event that still arrives is
  // dropped.
  if (databaseRef.empty() || !listenedOn_) return;
  // Removed first, whether or not it reads or can be handled, so it is never replayed on
  // the next attach or start.
  if (IsValidDatabaseKey(child.key))
    listenedOn_->Remove(databaseRef + "/" + child.key);
  else
    Log::Error("A message key \"" + child.key + "\" cannot name a database node; it is left");
  const std::string json = child.RawJson();
  if (json.empty()) {
    Log::Error("The message \"" + child.key + "\" has no readable value; it is removed");
    return;
  }
  if (auto message = DeserializeData(json))
    ProcessMessage(*message);
  else
    Log::Error("The message \"" + child.key + "\" does not read; it is removed");
}

}  // namespace LumaFox
