#pragma once
// The game's account service: starts the hosted authentication service, the
// realtime database and the remote configuration, keeps the sign-in state
// across runs ("sign_in_state"), signs in with a provider or anonymously,
// links a further provider, signs out, and after every sign-in pulls the cloud
// user record and settles it against the device's (adopt, keep, upload, or a
// conflict for the merge view). A persistent singleton of the boot scene;
// everything runs on the main thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Singleton.h"
#include "online/accounts/AccountManagerImpl.h"
#include "online/accounts/AccountTypes.h"
#include "online/accounts/FriendDatabases.h"
#include "online/accounts/LeaderboardController.h"
#include "online/accounts/UserData.h"
#include "online/accounts/UserDatabase.h"
#include "platform/cloud/Cloud.h"
#include "platform/core/Routine.h"

namespace LumaFox {

class AccountManager : public Utilities::SingletonPersistent<AccountManager> {
 public:
  using SignInState = LumaFox::SignInState;
  using ProcessResult = LumaFox::ProcessResult;
  using DataConflictType = LumaFox::DataConflictType;
  using Action = std::function<void()>;

  static constexpr int REMOTE_CONFIG_VERSION = 2;
  static constexpr int MAX_CONCURRENCY = 4;
  static constexpr int64_t FRIEND_LIST_TIMEOUT = 1800;
  static constexpr const char* SignInStateSaveString = "sign_in_state";
  static constexpr const char* CachedScorePrefixSaveString = "cached_score";
  // How long the start-up waits for the services' dependency check (seconds).
  static constexpr double DEPENDENCY_CHECK_TIMEOUT = 5.0;

  AccountManager();

  void Fields(platform::FieldVisitor& v) override;
  void Update() override;
  void OnDestroy() override;

  // The start-up sequence; the caller runs it to its end. Without arguments it
  // takes the platform's back end and a store of UserData.
  platform::Routine Init(std::unique_ptr<AccountManagerImpl> impl, std::unique_ptr<UserDatabase> userDatabase);
  platform::Routine Init();
  // The hosted application to use instead of the settings' one (tests).
  void SetCloudApp(std::shared_ptr<platform::cloud::CloudApp> app) { cloudApp_ = std::move(app); }

  void Login(SignInState signInState, bool silent, Action onSuccess, Action onFailure, Action onMerge);
  void Link(SignInState signInState, bool silent, Action onSuccess, Action onFailure, Action onMerge);
  void Logout();
  void SetMergeResult(bool local);

  // The signed-in user's friends, read at most once per FRIEND_LIST_TIMEOUT
  // seconds; a failed read hands over the older list when there is one.
  platform::Routine GetFriendList(std::function<void(std::shared_ptr<FriendList>)> onSuccess, Action onFailure);
  // Brings the friend list in line with the social network's friends.
  platform::Routine SyncFacebookFriends();
  // Merges one provider's friends (as user ids) into `friends` and writes the changes.
  void SyncFriendList(FriendList& friends, std::optional<std::vector<std::string>> friendIds, int32_t mask);
  std::shared_ptr<FriendList> GetFriendListCache() const { return friendListCache; }
  UserFriendDatabase* GetUserFriendDatabase() const { return userFriendDatabase.get(); }
  FacebookUserDatabase* GetFacebookUserDatabase() const { return facebookUserDatabase.get(); }
  UserMessageDatabase* GetUserMessageDatabase() const { return userMessageDatabase.get(); }
  LeaderboardController* GetLeaderboardController() const { return leaderboardController.get(); }
  // True while a Login or Link runs; a second one is refused.
  bool IsBusy() const { return busy_; }

  bool HasLoggedIn() const { return static_cast<int32_t>(signInState) > static_cast<int32_t>(SignInState::GUEST); }
  SignInState GetSignInState() const { return signInState; }
  bool IsAnonymousLogin() const { return signInState == SignInState::ANONYMOUS; }
  std::string GetUserId() const;
  std::string GetUserDisplayName() const;
  std::string GetUserPhotoUrl() const;

  template <class T>
  T* GetUserData() {
    return userDatabase ? userDatabase->GetData<T>() : nullptr;
  }
  template <class T>
  T* GetRemoteUserData() {
    return userDatabase ? userDatabase->GetRemoteData<T>() : nullptr;
  }
  void MarkUserDataChanged();

  std::string GetDatabaseFullPath(const std::string& subPath) const;
  // UTC seconds counted from the start of year 1; only differences count.
  static int64_t GetCurrentTime();
  std::chrono::system_clock::time_point GetServerTime() const;

  bool IsRemoteConfigReady() const { return remoteConfigReady; }
  bool HasFirebase() const { return hasFirebase; }
  platform::cloud::AuthService* GetFirebaseAuth() const { return auth; }
  platform::cloud::DatabaseService* GetFirebaseDatabase() const { return database; }
  std::optional<platform::cloud::User> GetFirebaseUser() const;
  static std::string GetRemoteConfigParameterName(const std::string& baseName) {
    return baseName + "_v" + std::to_string(REMOTE_CONFIG_VERSION);
  }
  void ParseRemoteConfigProperties() {
    if (hasFirebase && remoteConfig) remoteConfigReady = true;
  }
  void SetSignInState(SignInState state);
  void LoginGuest();
  void RegisterTimeOffset();
  void UnregisterTimeOffset();
  // Called whenever a settlement copied the cloud record into the device record
  // (the game applies it to its cash and items at once).
  void RegisterUserDataAdopted(Action callback) { OnUserDataAdopted.push_back(std::move(callback)); }
  using UserScoreChanged = std::function<void(const std::string&, const std::string&)>;
  // Returns the token that UnregisterUserScoreChanged takes.
  int RegisterUserScoreChanged(UserScoreChanged callback) {
    OnUserScoreChanged.emplace_back(++userScoreToken_, std::move(callback));
    return userScoreToken_;
  }
  void UnregisterUserScoreChanged(int token) {
    std::erase_if(OnUserScoreChanged, [token](const auto& entry) { return entry.first == token; });
  }
  ProcessResult GetProcessResult() const { return processResult; }
  DataConflictType GetDataConflictType() const { return dataConflictType; }
  AccountManagerImpl* GetImpl() const { return impl.get(); }
  UserDatabase* GetUserDatabase() const { return userDatabase.get(); }
  int64_t GetTimeOffset() const { return timeOffset; }

  // Settings (the scene may override them).
  std::string googleWebClientID;
  std::string databaseRootPath;
  std::string userDatabaseSubPath = "users";
  std::string leaderboardSubPath = "user-scores";
  std::string userFriendDatabaseSubPath = "user-friends";
  std::string facebookUserDatabaseSubPath = "facebook-users";
  std::string userMessageDatabaseSubPath = "user-messages";
  std::string parameterDatabaseSubPath = "parameters";
  bool allowFriends = true;

  std::string leaderboardPath;
  // Nothing raises it; each callback with its registration token.
  std::vector<std::pair<int, UserScoreChanged>> OnUserScoreChanged;
  std::vector<Action> OnUserDataAdopted;

 private:
  struct Callbacks {
    Action onSuccess, onFailure, onMerge;
  };
  static void Call(const Action& a) {
    if (a) a();
  }
  platform::Routine ProviderLogin(SignInState state, bool silent, Callbacks cb);
  platform::Routine LoginWithCredential(std::optional<platform::cloud::Credential> credential,
                                        SignInState endSignInState, Callbacks cb);
  platform::Routine PullAndSettle(Callbacks cb);
  // Clears the held cloud record and pulls the current user's; ends with the outcome.
  // The outcome is in pull_ when it ends.
  platform::Routine PullRemoteData();
  void NotifyUserDataAdopted();
  platform::Routine ProviderLink(SignInState target, bool silent, Callbacks cb);
  platform::Routine LinkWithCredential(platform::cloud::Credential credential, SignInState target, Callbacks cb);
  platform::Routine CredentialSignIn(platform::cloud::Credential credential);
  platform::Routine AnonymousSignIn();
  platform::Routine LinkStep(platform::cloud::Credential credential);
  platform::Routine WaitForProcess();
  void OnSignedIn(const platform::cloud::TaskOutcome& o, const platform::cloud::User* user, const char* what);
  void CacheProfile(SignInState state);
  void PushFacebookUserId();
  // Drops the friend list of the user before (sign-in, sign-out, account switch).
  void ResetFriendListCache();
  void RearmInbox() {
    if (userMessageDatabase) userMessageDatabase->Setup();
  }
  // After a sign-in or link: the friend list, and for the social network its friends.
  platform::Routine RefreshFriends(bool syncFacebook);
  platform::Routine RefreshFriendList();
  void FetchRemoteConfig();
  void SignInAtStart();
  // A player shown as signed in whose account session is gone (it could not
  // be renewed, or the service no longer knows the user) is signed out as
  // after a failed sign-in; the local record stays.
  void DropEndedSession();
  bool CheckUserId(const std::string& id) const;

  platform::cloud::AuthService* auth = nullptr;
  platform::cloud::DatabaseService* database = nullptr;
  platform::cloud::RemoteConfigService* remoteConfig = nullptr;
  bool hasFirebase = false;
  bool remoteConfigReady = false;
  int64_t timeOffset = 0;
  DataConflictType dataConflictType = DataConflictType::NONE;
  SignInState signInState = SignInState::UNKNOWN;
  ProcessResult processResult = ProcessResult::UNKNOWN;
  std::unique_ptr<AccountManagerImpl> impl;
  std::unique_ptr<UserDatabase> userDatabase;
  std::unique_ptr<UserFriendDatabase> userFriendDatabase;
  std::unique_ptr<FacebookUserDatabase> facebookUserDatabase;
  std::unique_ptr<UserMessageDatabase> userMessageDatabase;
  std::unique_ptr<LeaderboardController> leaderboardController;
  std::shared_ptr<FriendList> friendListCache;
  int64_t friendListRequestTime = 0;

  std::shared_ptr<platform::cloud::CloudApp> cloudApp_;
  std::shared_ptr<AccountManager*> self_;  // completions check it before touching the manager
  bool busy_ = false;
  std::shared_ptr<std::optional<PullResult>> pull_;
  int timeOffsetListener_ = 0;
  int stateListener_ = 0;
  int idTokenListener_ = 0;
  int userScoreToken_ = 0;
};

}  // namespace LumaFox
