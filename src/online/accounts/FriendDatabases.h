#pragma once
// The per-user friend list ("user-friends/{uid}/{friend uid}" = {"s": mask}),
// the social network's id map ("facebook-users/{social id}" = uid) and the
// message inbox ("user-messages/{uid}/{key}" = {"t": type, "v": value}).
// Loops of requests keep at most MAX_CONCURRENCY in flight and step once per
// frame on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/Cloud.h"
#include "platform/core/Routine.h"

namespace LumaFox {

class AccountManager;

struct UserFriendData {
  static constexpr int32_t FACEBOOK_MASK = 4;
  std::string userId;        // the key of the friend's node
  int32_t providerMask = 0;  // "s"
  std::string ToJson() const;
};
using FriendList = std::vector<std::shared_ptr<UserFriendData>>;

class UserFriendDatabase {
 public:
  static constexpr int64_t FRIEND_LIST_TIMEOUT = 1800;
  using Done = std::function<void()>;

  void Init(AccountManager* manager, const std::string& path);
  void ResetFriendListCache() {
    friendListCache.reset();
    friendListRequestTime = 0;
  }
  bool HasFriendListCache() const { return static_cast<bool>(friendListCache); }

  void GetFriendList(std::function<void(std::shared_ptr<FriendList>)> onSuccess, Done onFailure);
  void UpdateFriend(const UserFriendData& friendData, Done onSuccess, Done onFailure);
  void RemoveFriend(const UserFriendData& friendData, Done onSuccess, Done onFailure);
  // Writes the listed updates and removals; runs on by itself.
  void SyncFriendList(FriendList friends, std::vector<int> updateList, std::vector<int> removeList);
  // None for empty or unreadable JSON.
  static std::shared_ptr<UserFriendData> CreateUserFriendData(const std::string& userId, const std::string& json);

  AccountManager* accountManager = nullptr;
  std::string path;
  std::shared_ptr<FriendList> friendListCache;
  int64_t friendListRequestTime = 0;

 private:
  platform::Routine SyncLoop(FriendList friends, std::vector<int> updateList, std::vector<int> removeList);
  void Write(const UserFriendData& friendData, bool remove, Done onSuccess, Done onFailure);
};

class FacebookUserDatabase {
 public:
  void Init(AccountManager* manager, const std::string& path);
  void PushUserId(const std::string& facebookUserId);
  void PullUserId(const std::string& facebookUserId, std::function<void(std::optional<std::string>)> onSuccess,
                  std::function<void()> onFailure);
  // The user ids found, in completion order; runs on by itself.
  void PullUserIdList(std::vector<std::string> facebookUserIdList,
                      std::function<void(std::vector<std::string>)> onFinished);

  AccountManager* accountManager = nullptr;
  std::string path;

 private:
  platform::Routine PullLoop(std::vector<std::string> ids, std::function<void(std::vector<std::string>)> onFinished);
};

class UserMessageDatabase {
 public:
  struct UserMessage {
    std::string type;   // "t"
    std::string value;  // "v"
  };
  virtual ~UserMessageDatabase() { Cleanup(); }
  void Init(AccountManager* manager, const std::string& path);
  // Re-arms the inbox listener for the current user (none when signed out).
  void Setup();
  void Cleanup();
  void HandleChildAdded(const platform::cloud::TaskOutcome& outcome, const platform::cloud::Snapshot& child);
  virtual void ProcessMessage(const UserMessage& /*message*/) {}
  static std::optional<UserMessage> DeserializeData(const std::string& json);
  bool IsListening() const { return listener_ != 0; }

  AccountManager* accountManager = nullptr;
  std::string path;
  std::string databaseRef;  // the inbox node listened to, empty when none

 private:
  int listener_ = 0;
  platform::cloud::DatabaseService* listenedOn_ = nullptr;
  std::shared_ptr<UserMessageDatabase*> self_ = std::make_shared<UserMessageDatabase*>(this);
};

}  // namespace LumaFox
