/*
 * Brings up the cloud services, takes the player through sign-in, linking and sign-out, and
 * settles the device's record against the one in the cloud. Init has to finish first: hasFirebase
 * stays false without the services, and most operations then fail or do nothing. Login and Link
 * each start a coroutine, and busy_ lets one run at a time. The steps hand their outcome on
 * through processResult, and a pull through pull_. An open conflict stays in dataConflictType
 * until SetMergeResult settles it. Cloud callbacks reach the manager through a weak reference to
 * self_, which OnDestroy empties.
 */
#include "online/accounts/AccountManager.h"

#include <algorithm>
#include <atomic>
#include <charconv>

#include "platform/cloud/CloudSettings.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/core/Time.h"

namespace LumaFox {

using platform::Log;
using platform::cloud::Credential;
using platform::cloud::TaskOutcome;
using platform::cloud::TaskStatus;

namespace {
const auto kRegisterAccountManager = platform::Register<AccountManager>("LumaFox.AccountManager");

// LinkStep passes its user on without a null check, so a null user has to give a text here.
std::string Format(const platform::cloud::User* user) {
  return user ? user->displayName + " (" + user->userId + ")" : std::string("(none)");
}
}  // namespace

// Callbacks keep a weak reference to this shared slot, not to the manager. They test it twice: the
// lock fails once the manager is gone, and the pointer inside is null from OnDestroy on.
AccountManager::AccountManager() : self_(std::make_shared<AccountManager*>(this)) {}

// Init joins the sub-paths to databaseRootPath once, when it sets up the databases, so these
// values have to be filled in before it runs.
void AccountManager::Fields(platform::FieldVisitor& v) {
  SingletonPersistent::Fields(v);
  v("googleWebClientID", googleWebClientID)("databaseRootPath", databaseRootPath)(
      "userDatabaseSubPath", userDatabaseSubPath)("leaderboardSubPath", leaderboardSubPath)(
      "userFriendDatabaseSubPath", userFriendDatabaseSubPath)("facebookUserDatabaseSubPath",
                                                              facebookUserDatabaseSubPath)(
      "userMessageDatabaseSubPath", userMessageDatabaseSubPath)("parameterDatabaseSubPath", parameterDatabaseSubPath)(
      "allowFriends", allowFriends);
}

void AccountManager::Update() {
  // Init sets impl only after the cloud services are up; frames before that, and a run without the
  // services, have nothing to pass on.
  if (impl) impl->Update();
}

void AccountManager::OnDestroy() {
  // Only the singleton's own instance tears things down; a duplicate leaves here.
  if (!IsInstance()) return;
  if (userMessageDatabase) userMessageDatabase->Cleanup();
  userMessageDatabase.reset();
  // The listeners are removed while auth is still set. A handle of 0 means that none is
  // registered, so clearing both makes a second pass harmless.
  if (auth && stateListener_) auth->RemoveStateListener(stateListener_);
  if (auth && idTokenListener_) auth->RemoveIdTokenListener(idTokenListener_);
  stateListener_ = idTokenListener_ = 0;
  UnregisterTimeOffset();
  auth = nullptr;
  *self_ = nullptr;
}

// ---------------------------------------------------------------- start-up

platform::Routine AccountManager::Init() {
  std::unique_ptr<AccountManagerImpl> backEnd;
  // Every setting other than iOS gets the Android back end.
  if (platform::cloud::CloudSettings::Current().IsIos())
    backEnd = std::make_unique<AccountManagerIosImpl>();
  else
    backEnd = std::make_unique<AccountManagerAndroidImpl>();
  return Init(std::move(backEnd), std::make_unique<FirebaseUserDatabase<UserData>>());
}

// Starts the manager with the given back end and user database. It restores the saved sign-in
// state, waits for the dependency check, and then either ends as a guest run or sets up the
// databases, the listeners and the sign-in at start. The given objects are taken over only on the
// second way; otherwise impl and the databases stay unset, which is why other methods test them.
platform::Routine AccountManager::Init(std::unique_ptr<AccountManagerImpl> newImpl,
                                       std::unique_ptr<UserDatabase> newUserDatabase) {
  const int32_t saved = platform::PlayerPrefs::GetInt(SignInStateSaveString, 0);
  // ANONYMOUS is taken as the highest value of the enum. A state added after it would be refused
  // here and left out of the loop in SignInAtStart.
  if (saved < 0 || saved > static_cast<int32_t>(SignInState::ANONYMOUS)) {
    Log::Error("The saved sign-in state " + std::to_string(saved) + " is unknown; not signed in");
    // Assigned directly and not through SetSignInState, so the unknown number stays in the store.
    signInState = SignInState::UNKNOWN;
  } else {
    signInState = static_cast<SignInState>(saved);
  }
  hasFirebase = false;
  std::shared_ptr<platform::cloud::CloudApp> app = cloudApp_ ? cloudApp_ : platform::cloud::DefaultCloudApp();
  cloudApp_ = app;
  // -1 while pending. The check may answer after the time-out; it is then ignored.
  auto status = std::make_shared<int>(-1);
  if (!app) {
    *status = static_cast<int>(platform::cloud::DependencyStatus::UnavailableMissing);
  } else {
    // The shared status outlives this coroutine if the answer is late. The time-out branch below
    // replaces -1, and that is what makes a late answer miss this test.
    app->CheckDependencies([status](platform::cloud::DependencyStatus s) {
      if (*status == -1) *status = static_cast<int>(s);
    });
    const double deadline = platform::Time::realtimeSinceStartup() + DEPENDENCY_CHECK_TIMEOUT;
    // Ends at the answer or at the deadline, whichever comes first. Afterwards a status that is
    // still -1 can only mean the time-out.
    platform::While pending(
        [status, deadline] { return *status == -1 && platform::Time::realtimeSinceStartup() < deadline; });
    co_await pending;
  }
  if (*status == static_cast<int>(platform::cloud::DependencyStatus::Available)) {
    Log::Info("Setting up the authentication service");
    auth = &app->Auth();
    database = &app->Database();
    // Set before the reads and listeners below first use the database.
    database->SetPersistenceEnabled(false);
    remoteConfig = &app->RemoteConfig();
    app->SetDatabaseRootPath(databaseRootPath);
    hasFirebase = true;
  } else if (*status == -1) {
    *status = static_cast<int>(platform::cloud::DependencyStatus::UnavailableOther);
    Log::Error("Could not resolve all cloud service dependencies: the check timed out");
  } else {
    Log::Error("Could not resolve all cloud service dependencies: " + std::to_string(*status));
  }
  if (!hasFirebase) {
    // This run plays as a guest; the saved state stands for the next run.
    signInState = SignInState::GUEST;
    co_return;
  }
  // Not waited for: start-up goes on, and remoteConfigReady tells when the fetch is over.
  FetchRemoteConfig();
  impl = std::move(newImpl);
  if (impl) impl->Init(this);
  userDatabase = std::move(newUserDatabase);
  if (userDatabase) {
    userDatabase->database = database;
    // Hooked up before Init, so a record adopted during that call would be passed on too. The
    // database is owned by this manager, so the plain this does not outlive it.
    userDatabase->onDataAdopted = [this] { NotifyUserDataAdopted(); };
    userDatabase->Init(this, GetDatabaseFullPath(userDatabaseSubPath));
  }
  leaderboardPath = GetDatabaseFullPath(leaderboardSubPath);
  leaderboardController = std::make_unique<LeaderboardController>(this);
  // Without allowFriends userFriendDatabase stays null, and GetFriendList then answers with its
  // failure callback.
  if (allowFriends) {
    userFriendDatabase = std::make_unique<UserFriendDatabase>();
    userFriendDatabase->Init(this, GetDatabaseFullPath(userFriendDatabaseSubPath));
  }
  facebookUserDatabase = std::make_unique<FacebookUserDatabase>();
  facebookUserDatabase->Init(this, GetDatabaseFullPath(facebookUserDatabaseSubPath));
  userMessageDatabase = std::make_unique<UserMessageDatabase>();
  userMessageDatabase->Init(this, GetDatabaseFullPath(userMessageDatabaseSubPath));
  // Looked at a frame later: a sign-out or account switch in progress ends first.
  std::weak_ptr<AccountManager*> weak = self_;
  // The posted step checks self_ for itself, because OnDestroy may run between the event and the
  // dispatcher's turn.
  stateListener_ = auth->AddStateListener([weak] {
    platform::cloud::CloudDispatcher::Instance().Post([weak] {
      if (auto alive = weak.lock(); alive && *alive) (*alive)->DropEndedSession();
    });
  });
  // The id token changes nothing here; the sign-in steps read the user themselves.
  idTokenListener_ = auth->AddIdTokenListener([] {});
  RegisterTimeOffset();
  auto user = GetFirebaseUser();
  if (HasLoggedIn() && !user) {
    // The saved state names a provider, but the service knows no signed-in user (its
    // session ended, or the store lost or moved aside the account). The player is shown
    // as a failed sign-in leaves them. The device's record is kept, unbound, so signing in
    // again (the settings view, or the sign-in at start) uploads it to an account without
    // a record, or asks the merge view against one that has a record.
    Log::Error("Account start-up: the saved sign-in state " + std::string(SignInStateName(signInState)) +
               " has no signed-in user in the cloud service; signed out, the device's record is kept");
    SetSignInState(SignInState::UNKNOWN);
    if (userDatabase) userDatabase->UnbindLocalData();
  }
  Log::Info("Account start-up: state " + std::string(SignInStateName(signInState)) + ", user " +
            (user && HasLoggedIn() ? user->userId : std::string("none")));
  DropEndedSession();
  // Comes last because Login needs hasFirebase, impl and the databases to be in place.
  SignInAtStart();
}

// Signs the player out locally when the saved state names a sign-in but the service has no user
// any more. It runs after each state event, so ordinary sign-ins come through here too and leave
// at the CurrentUser test. The device's record is not touched.
void AccountManager::DropEndedSession() {
  if (!hasFirebase || !auth || !HasLoggedIn()) return;
  if (auth->CurrentUser()) return;
  Log::Error("Account: the " + std::string(SignInStateName(signInState)) +
             " session has ended; signed out (the progress on this device is kept), sign in again to save to the cloud");
  SetSignInState(SignInState::UNKNOWN);
  RearmInbox();
}

void AccountManager::SignInAtStart() {
  const std::string& name = platform::cloud::CloudSettings::Current().signInAtStart;
  if (name.empty() || HasLoggedIn()) return;
  std::optional<SignInState> state;
  // Compares the setting with the name of each state, so it has to be spelled exactly as
  // SignInStateName returns it: "GOOGLE" is found, "google" is not.
  for (int32_t v = 0; v <= static_cast<int32_t>(SignInState::ANONYMOUS); ++v)
    if (name == SignInStateName(static_cast<SignInState>(v))) state = static_cast<SignInState>(v);
  // The state with value 0 counts as no provider, just like a name that was not found.
  if (!state || !static_cast<int32_t>(*state)) {
    Log::Error("The setting signInAtStart names no provider: \"" + name + "\"");
    return;
  }
  Login(
      *state, false, [this] { Log::Info("Signed in at start: " + std::string(SignInStateName(signInState)) + ", user " + GetUserId()); },
      [] { Log::Error("The sign-in at start failed"); }, [] { Log::Info("The sign-in at start waits for the merge choice"); });
}

// These names are also what the signInAtStart setting is compared with, so changing one changes
// which settings are accepted.
const char* SignInStateName(SignInState state) {
  switch (state) {
    case SignInState::UNKNOWN: return "UNKNOWN";
    case SignInState::GUEST: return "GUEST";
    case SignInState::FACEBOOK: return "FACEBOOK";
    case SignInState::GOOGLE_PLAY: return "GOOGLE_PLAY";
    case SignInState::APPLE: return "APPLE";
    case SignInState::GOOGLE: return "GOOGLE";
    case SignInState::ANONYMOUS: return "ANONYMOUS";
  }
  // Reached by a number cast to the enum that matches none of its values.
  return "UNKNOWN";
}

// remoteConfigReady becomes true after a failed fetch as well: it says that the fetch is over, not
// that new values arrived. Activate is called in both cases.
void AccountManager::FetchRemoteConfig() {
  remoteConfigReady = false;
  std::weak_ptr<AccountManager*> self = self_;
  remoteConfig->Fetch(0, [self](const TaskOutcome& o) {
    auto alive = self.lock();
    if (!alive || !*alive) return;
    AccountManager* me = *alive;
    Log::Info(o.done() ? "FETCH REMOTE CONFIG COMPLETED" : "FETCH REMOTE CONFIG FAILED");
    if (me->remoteConfig) me->remoteConfig->Activate();
    me->remoteConfigReady = true;
  });
}

void AccountManager::RegisterTimeOffset() {
  // A handle other than 0 means the listener is already there, so a repeated call does not add a
  // second one.
  if (!database || timeOffsetListener_) return;
  std::weak_ptr<AccountManager*> self = self_;
  timeOffsetListener_ =
      database->AddValueListener(".info/serverTimeOffset", [self](const TaskOutcome& o, const platform::cloud::Snapshot& s) {
        auto alive = self.lock();
        if (!alive || !*alive) return;
        if (!o.done()) {
          Log::Error(o.error);
          return;
        }
        // The value may be a JSON string or a number; both are turned into text and parsed the
        // same way.
        const std::string text = s.value.is_string() ? s.value.get<std::string>() : s.value.dump();
        int64_t offset = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), offset);
        // The whole text has to be an integer. "-250" sets the offset to -250, while "null" or
        // "12.5" is ignored and the offset before it stays.
        if (ec == std::errc() && p == text.data() + text.size()) (*alive)->timeOffset = offset;
      });
}

void AccountManager::UnregisterTimeOffset() {
  if (database && timeOffsetListener_) database->RemoveListener(timeOffsetListener_);
  // Back to 0, so that RegisterTimeOffset can add a listener again.
  timeOffsetListener_ = 0;
}

// ---------------------------------------------------------------- state

void AccountManager::SetSignInState(SignInState state) {
  // The comparison is with the state in memory, so setting the same state again writes nothing to
  // the store.
  if (state == signInState) return;
  signInState = state;
  platform::PlayerPrefs::SetInt(SignInStateSaveString, static_cast<int32_t>(state));
}

// Changes the state only. Login with GUEST also signs out of the cloud service, and it needs the
// services to be up; this call does not.
void AccountManager::LoginGuest() {
  SetSignInState(SignInState::GUEST);
  RearmInbox();
}

std::optional<platform::cloud::User> AccountManager::GetFirebaseUser() const {
  if (!hasFirebase || !auth) return std::nullopt;
  return auth->CurrentUser();
}

// Empty unless both the saved state and the cloud service say that someone is signed in. Callers
// take an empty id as no user, and GetFriendList compares two results to notice a change of
// account.
std::string AccountManager::GetUserId() const {
  if (!hasFirebase || !HasLoggedIn()) return {};
  auto user = GetFirebaseUser();
  return user ? user->userId : std::string();
}

// The service's own name goes first; an empty one falls back to the name that CacheProfile stored
// for the current sign-in state. GetUserPhotoUrl follows the same order.
std::string AccountManager::GetUserDisplayName() const {
  if (!hasFirebase || !HasLoggedIn()) return {};
  auto user = GetFirebaseUser();
  if (!user) return {};
  if (!user->displayName.empty()) return user->displayName;
  return impl ? impl->GetCachedDisplayName(signInState) : std::string();
}

std::string AccountManager::GetUserPhotoUrl() const {
  if (!hasFirebase || !HasLoggedIn()) return {};
  auto user = GetFirebaseUser();
  if (!user) return {};
  if (!user->photoUrl.empty()) return user->photoUrl;
  return impl ? impl->GetCachedPhotoUrl(signInState) : std::string();
}

void AccountManager::MarkUserDataChanged() {
  if (hasFirebase && userDatabase) userDatabase->MarkUserDataChanged();
}

// A root of "live" and a sub-path of "users" give "live/users"; with an empty root the result is
// "users", without a leading slash.
std::string AccountManager::GetDatabaseFullPath(const std::string& subPath) const {
  return databaseRootPath.empty() ? subPath : databaseRootPath + "/" + subPath;
}

// Whole seconds since the year 1 by the device's clock; timeOffset is not applied. A clock at
// 1,500 ms after 1970 gives 62135596801.
int64_t AccountManager::GetCurrentTime() {
  // Seconds from 0001-01-01 to 1970-01-01.
  constexpr int64_t kEpochOffset = 62135596800;
  return platform::Time::UtcNowMilliseconds() / 1000 + kEpochOffset;
}

// The device's clock moved by the offset the database reported, in milliseconds: 10,000 with an
// offset of -250 gives 9,750.
std::chrono::system_clock::time_point AccountManager::GetServerTime() const {
  return std::chrono::system_clock::time_point(
      std::chrono::milliseconds(platform::Time::UtcNowMilliseconds() + timeOffset));
}

// The id becomes part of a database path, so PullRemoteData and SetMergeResult ask here before
// they hand it to the store.
bool AccountManager::CheckUserId(const std::string& id) const {
  if (IsValidDatabaseKey(id)) return true;
  Log::Error("The user id \"" + id + "\" cannot name a database node");
  return false;
}

// ---------------------------------------------------------------- sign-in

void AccountManager::Login(SignInState state, bool silent, Action onSuccess, Action onFailure, Action onMerge) {
  // Without the cloud services even the GUEST case fails here; LoginGuest is the call that works
  // in such a run.
  if (!hasFirebase) {
    Call(onFailure);
    return;
  }
  switch (state) {
    case SignInState::GUEST:
      if (busy_) break;
      // Logout has to come first: it reads signInState to tell the back end which provider to sign
      // out of.
      Logout();
      SetSignInState(SignInState::GUEST);
      Call(onSuccess);
      return;
    case SignInState::FACEBOOK:
    case SignInState::GOOGLE_PLAY:
    case SignInState::APPLE:
    case SignInState::GOOGLE:
    case SignInState::ANONYMOUS:
      if (busy_) break;
      // Set before the coroutine starts, so a second call in the same frame is already refused.
      // ProviderLogin clears it.
      busy_ = true;
      StartCoroutine(ProviderLogin(state, silent, {std::move(onSuccess), std::move(onFailure), std::move(onMerge)}));
      return;
    default:
      // A state that is not listed above is ignored, and no callback is called.
      return;
  }
  Log::Warning("A sign-in is already running; this one is refused");
  Call(onFailure);
}

// Gets a credential from the provider, signs in to the cloud service with it and settles the
// record. An anonymous sign-in needs no provider, so it goes ahead before impl is tested.
platform::Routine AccountManager::ProviderLogin(SignInState state, bool silent, Callbacks cb) {
  // Clears busy_ on every way out of the coroutine, early returns included. It does so as the
  // coroutine ends, after the callback lines have run.
  struct ClearBusy {
    bool* flag;
    ~ClearBusy() { *flag = false; }
  } clear{&busy_};
  if (state == SignInState::ANONYMOUS) {
    co_await LoginWithCredential(std::nullopt, SignInState::ANONYMOUS, cb);
    co_return;
  }
  if (!impl) {
    Call(cb.onFailure);
    co_return;
  }
  switch (state) {
    case SignInState::GOOGLE: co_await impl->LoginGoogle(silent); break;
    case SignInState::GOOGLE_PLAY: co_await impl->LoginGooglePlay(); break;
    case SignInState::APPLE: co_await impl->LoginApple(silent); break;
    // Only FACEBOOK is left here: Login lets no other state through, and ANONYMOUS was handled
    // above.
    default: co_await impl->LoginFacebook(); break;
  }
  processResult = impl->processResult;
  if (processResult == ProcessResult::SUCCESS && !impl->credential) {
    // Only the Apple quick path may go on without a credential, and only with
    // the current user that this Apple account signed in.
    bool keepsUser = false;
    if (state == SignInState::APPLE)
      if (auto user = GetFirebaseUser())
        for (const auto& p : user->providerData)
          if (p.providerId == platform::cloud::kProviderApple) keepsUser = true;
    // Without this check LoginWithCredential would take whichever user is current as the result of
    // this sign-in.
    if (!keepsUser) {
      Log::Error("The sign-in reported success without a credential; it counts as failed");
      processResult = ProcessResult::FAILURE;
    }
  }
  if (processResult != ProcessResult::SUCCESS) {
    // Whatever the back end reported other than SUCCESS becomes a plain FAILURE for those who read
    // processResult later.
    processResult = ProcessResult::FAILURE;
    SetSignInState(SignInState::UNKNOWN);
    Call(cb.onFailure);
    co_return;
  }
  if (state != SignInState::FACEBOOK) {
    co_await LoginWithCredential(impl->credential, state, cb);
    co_return;
  }
  // The callbacks are held back: the Facebook id has to be pushed before the caller hears the
  // result. Empty ones go in, and the outcome is read from processResult below.
  co_await LoginWithCredential(impl->credential, SignInState::FACEBOOK, {});
  if (processResult == ProcessResult::SUCCESS || processResult == ProcessResult::FAILURE_CONFLICT)
    PushFacebookUserId();
  if (processResult == ProcessResult::FAILURE_CONFLICT)
    Call(cb.onMerge);
  else if (processResult == ProcessResult::SUCCESS)
    Call(cb.onSuccess);
  else
    Call(cb.onFailure);
}

platform::Routine AccountManager::LoginWithCredential(std::optional<Credential> credential, SignInState endSignInState,
                                                      Callbacks cb) {
  ResetFriendListCache();
  // There are three ways in: a credential, an anonymous sign-in, or neither, where the user who is
  // already signed in is kept and a missing user is a failure.
  if (credential) {
    co_await CredentialSignIn(*credential);
  } else if (endSignInState == SignInState::ANONYMOUS) {
    co_await AnonymousSignIn();
  } else {
    processResult = GetFirebaseUser() ? ProcessResult::SUCCESS : ProcessResult::FAILURE;
  }
  if (processResult == ProcessResult::FAILURE) {
    SetSignInState(SignInState::UNKNOWN);
    Call(cb.onFailure);
    RearmInbox();
    co_return;
  }
  // The state is set before the record is pulled, since GetUserId stays empty until then.
  // PullAndSettle takes it back if the record cannot be read.
  SetSignInState(endSignInState);
  RearmInbox();
  CacheProfile(endSignInState);
  co_await PullAndSettle(cb);
  // The friend list is read after the record is settled, so the settle's read
  // goes first and the callbacks are not held up by it.
  if (allowFriends && processResult != ProcessResult::FAILURE) StartCoroutine(RefreshFriends(false));
}

// Drops both copies of the list, the manager's and the database's, so that the next read cannot
// return the friends of the account before.
void AccountManager::ResetFriendListCache() {
  friendListCache.reset();
  friendListRequestTime = 0;
  if (userFriendDatabase) userFriendDatabase->ResetFriendListCache();
}

// Reads the list only to fill friendListCache, so both callbacks are empty. They are named
// variables for the reason given in SyncFacebookFriends.
platform::Routine AccountManager::RefreshFriendList() {
  std::function<void(std::shared_ptr<FriendList>)> onList;
  Action onNoList;
  platform::Routine reading = GetFriendList(onList, onNoList);
  co_await std::move(reading);
}

platform::Routine AccountManager::RefreshFriends(bool syncFacebook) {
  co_await RefreshFriendList();
  if (syncFacebook && allowFriends && friendListCache) co_await SyncFacebookFriends();
}

// Stores the profile under the given state, for the getters to fall back on. The state is a
// parameter because LinkWithCredential calls this before it changes signInState. An empty photo
// address leaves the cached one in place.
void AccountManager::CacheProfile(SignInState state) {
  auto user = GetFirebaseUser();
  if (!user || !impl) return;
  impl->SetCachedDisplayName(state, user->displayName);
  if (!user->photoUrl.empty()) impl->SetCachedPhotoUrl(state, user->photoUrl);
}

// Pulls the account's record and chooses by the answer. No record: the account gets a new one. A
// record while the device holds anonymous data: a conflict, left for SetMergeResult. Any other
// record: it is merged.
platform::Routine AccountManager::PullAndSettle(Callbacks cb) {
  processResult = ProcessResult::UNKNOWN;
  const std::string userId = GetFirebaseUser() ? GetFirebaseUser()->userId : std::string();
  co_await PullRemoteData();
  // PullRemoteData returns only after the slot has a value, so reading through it is valid. The
  // copy keeps this pull's slot even if pull_ is replaced later.
  const auto result = pull_;
  if (**result == PullResult::Failed) {
    // A record that could not be read is never taken for an absent one: that
    // would upload over it. The sign-in is undone and can be tried again.
    Log::Error("The cloud user record could not be read; the sign-in is undone and nothing is uploaded");
    if (auth) auth->SignOut();
    SetSignInState(SignInState::UNKNOWN);
    processResult = ProcessResult::FAILURE;
    Call(cb.onFailure);
    co_return;
  }
  if (**result == PullResult::Absent) {
    // userDatabase cannot be null from here on, because PullRemoteData reports a missing one as
    // Failed.
    userDatabase->NewRemoteData(userId);
    processResult = ProcessResult::SUCCESS;
    Call(cb.onSuccess);
  } else if (userDatabase->HasAnonymousData()) {
    processResult = ProcessResult::FAILURE_CONFLICT;
    // The conflict stays open after this coroutine ends; SetMergeResult picks it up with the
    // player's choice.
    dataConflictType = DataConflictType::LOCAL_REMOTE;
    Call(cb.onMerge);
  } else {
    userDatabase->MergeRemoteData(userId);
    processResult = ProcessResult::SUCCESS;
    Call(cb.onSuccess);
  }
}

// Each pull gets a slot of its own, and its callback writes only there, so a late answer to an
// older pull cannot pass for this one's.
platform::Routine AccountManager::PullRemoteData() {
  auto result = std::make_shared<std::optional<PullResult>>();
  pull_ = result;
  // A conflict left from an earlier pull never stands for this one.
  dataConflictType = DataConflictType::NONE;
  // Removes the record of an earlier pull, so that HasRemoteData speaks of this one.
  if (userDatabase) userDatabase->ClearRemoteData();
  auto user = GetFirebaseUser();
  const std::string userId = user ? user->userId : std::string();
  if (!userDatabase || !database || !CheckUserId(userId)) {
    *result = PullResult::Failed;
    co_return;
  }
  userDatabase->PullData(*database, userId, [result](PullResult r) { *result = r; });
  // No time limit applies here: the wait ends when PullData calls back.
  platform::While pending([result] { return !result->has_value(); });
  co_await pending;
}

// Init hooks this up as the user database's onDataAdopted.
void AccountManager::NotifyUserDataAdopted() {
  for (const Action& a : OnUserDataAdopted) Call(a);
}

// Ends as soon as processResult leaves UNKNOWN. Each step therefore sets UNKNOWN before it sends
// its request: the other way round, an immediate answer would be overwritten and the wait would
// not end.
platform::Routine AccountManager::WaitForProcess() {
  co_await platform::While{[this] { return processResult == ProcessResult::UNKNOWN; }};
}

// Shared by the credential and the anonymous sign-in. Each branch sets SUCCESS or FAILURE, which
// is what lets WaitForProcess end. A success without a user counts as a failure, because the later
// steps need the user's id.
void AccountManager::OnSignedIn(const TaskOutcome& o, const platform::cloud::User* user, const char* what) {
  if (o.status == TaskStatus::Cancelled) {
    Log::Error(std::string(what) + " was cancelled");
    processResult = ProcessResult::FAILURE;
  } else if (o.status == TaskStatus::Faulted) {
    Log::Error(std::string(what) + " failed: " + o.error);
    processResult = ProcessResult::FAILURE;
  } else if (!user) {
    Log::Error(std::string(what) + " reported success without a user");
    processResult = ProcessResult::FAILURE;
  } else {
    Log::Info("User signed in successfully: " + Format(user));
    processResult = ProcessResult::SUCCESS;
  }
}

platform::Routine AccountManager::CredentialSignIn(Credential credential) {
  processResult = ProcessResult::UNKNOWN;
  if (!hasFirebase || !auth) {
    // Set by hand because no request is sent, so no callback would replace UNKNOWN.
    processResult = ProcessResult::FAILURE;
    co_return;
  }
  std::weak_ptr<AccountManager*> self = self_;
  auth->SignInWithCredential(credential, [self](const TaskOutcome& o, const platform::cloud::User* user) {
    if (auto alive = self.lock(); alive && *alive) (*alive)->OnSignedIn(o, user, "Credential sign-in");
  });
  co_await WaitForProcess();
}

platform::Routine AccountManager::AnonymousSignIn() {
  processResult = ProcessResult::UNKNOWN;
  if (!hasFirebase || !auth) {
    processResult = ProcessResult::FAILURE;
    co_return;
  }
  std::weak_ptr<AccountManager*> self = self_;
  auth->SignInAnonymously([self](const TaskOutcome& o, const platform::cloud::User* user) {
    if (auto alive = self.lock(); alive && *alive) (*alive)->OnSignedIn(o, user, "Anonymous sign-in");
  });
  co_await WaitForProcess();
}

// Adds the credential to the current user and waits for the answer. Unlike a sign-in it can end in
// FAILURE_CONFLICT, when the credential already belongs to another account; LinkWithCredential
// then switches to that account.
platform::Routine AccountManager::LinkStep(Credential credential) {
  processResult = ProcessResult::UNKNOWN;
  if (!hasFirebase || !auth) {
    processResult = ProcessResult::FAILURE;
    co_return;
  }
  std::weak_ptr<AccountManager*> self = self_;
  auth->LinkWithCredential(credential, [self](const TaskOutcome& o, const platform::cloud::User* user) {
    auto alive = self.lock();
    if (!alive || !*alive) return;
    AccountManager* me = *alive;
    if (o.status == TaskStatus::Cancelled) {
      Log::Error("Linking the credential was cancelled");
      me->processResult = ProcessResult::FAILURE;
    } else if (o.status == TaskStatus::Faulted) {
      Log::Error("Linking the credential failed: " + o.error);
      me->processResult = o.code == platform::cloud::kErrorCredentialInUse ? ProcessResult::FAILURE_CONFLICT
                                                                           : ProcessResult::FAILURE;
    } else {
      Log::Info("Credentials successfully linked to user: " + Format(user));
      me->processResult = ProcessResult::SUCCESS;
    }
  });
  co_await WaitForProcess();
}

// Records which user belongs to this Facebook id. Both ids are needed, so nothing is written while
// either is empty.
void AccountManager::PushFacebookUserId() {
  const std::string userId = GetUserId();
  const std::string facebookId = impl ? impl->facebookUserId : std::string();
  if (userId.empty() || facebookId.empty() || !database) return;
  if (facebookUserDatabase) facebookUserDatabase->PushUserId(facebookId);
}

// ---------------------------------------------------------------- link

void AccountManager::Link(SignInState state, bool silent, Action onSuccess, Action onFailure, Action onMerge) {
  if (!hasFirebase) {
    Call(onFailure);
    return;
  }
  switch (state) {
    // A guest has no provider to add, so this succeeds without doing anything.
    case SignInState::GUEST: Call(onSuccess); return;
    case SignInState::FACEBOOK:
    case SignInState::GOOGLE_PLAY:
    case SignInState::APPLE:
    case SignInState::GOOGLE:
      if (busy_) {
        Log::Warning("A sign-in is already running; this link is refused");
        Call(onFailure);
        return;
      }
      busy_ = true;
      StartCoroutine(ProviderLink(state, silent, {std::move(onSuccess), std::move(onFailure), std::move(onMerge)}));
      return;
    default: return;
  }
}

platform::Routine AccountManager::ProviderLink(SignInState target, bool silent, Callbacks cb) {
  struct ClearBusy {
    bool* flag;
    ~ClearBusy() { *flag = false; }
  } clear{&busy_};
  // The provider the player is signed in with cannot be linked again. Failures in this method
  // leave signInState as it was, whereas ProviderLogin resets it.
  if (!hasFirebase || signInState == target || !impl) {
    Call(cb.onFailure);
    co_return;
  }
  switch (target) {
    case SignInState::GOOGLE: co_await impl->LoginGoogle(silent); break;
    case SignInState::GOOGLE_PLAY: co_await impl->LoginGooglePlay(); break;
    case SignInState::APPLE: co_await impl->LoginApple(silent); break;
    default: co_await impl->LoginFacebook(); break;
  }
  processResult = impl->processResult;
  // A link always needs a credential, so the Apple sign-in that keeps the current user without one
  // is not accepted here.
  if (processResult != ProcessResult::SUCCESS || !impl->credential) {
    processResult = ProcessResult::FAILURE;
    Call(cb.onFailure);
    co_return;
  }
  co_await LinkWithCredential(*impl->credential, target, cb);
}

// Has two good outcomes. Either the provider is added to the current account, or the credential
// belongs to another account and the player is moved there, with the records left to be settled by
// SetMergeResult.
platform::Routine AccountManager::LinkWithCredential(Credential credential, SignInState target, Callbacks cb) {
  co_await LinkStep(credential);
  if (processResult == ProcessResult::FAILURE) {
    Call(cb.onFailure);
    co_return;
  }
  if (processResult == ProcessResult::FAILURE_CONFLICT) {
    // The credential is already in use, so signing in with it opens the account that holds it.
    co_await CredentialSignIn(credential);
    if (processResult == ProcessResult::FAILURE) {
      Call(cb.onFailure);
      co_return;
    }
    // Now another account: nothing of the one before is kept.
    ResetFriendListCache();
    SetSignInState(target);
    if (allowFriends) co_await RefreshFriendList();
    CacheProfile(target);
    if (target == SignInState::FACEBOOK && allowFriends && friendListCache) co_await SyncFacebookFriends();
    RearmInbox();
    co_await PullRemoteData();
    const auto result = pull_;
    if (**result == PullResult::Failed) {
      // As a sign-in whose record does not read: the other account is not
      // left signed in, and nothing is uploaded over its record.
      Log::Error("The cloud user record of the linked account could not be read; the switch is undone and nothing is settled");
      if (auth) auth->SignOut();
      SetSignInState(SignInState::UNKNOWN);
      RearmInbox();
      processResult = ProcessResult::FAILURE;
      Call(cb.onFailure);
      co_return;
    }
    // Set only after the pull, because PullRemoteData resets it to NONE.
    dataConflictType = DataConflictType::ACCOUNT_ACCOUNT;
    if (cb.onMerge)
      cb.onMerge();
    else
      SetMergeResult(false);
    co_return;
  }
  // The same account now also has this provider.
  auto user = GetFirebaseUser();
  // The account has no name of its own, so it takes the name and photo of the first provider that
  // has either.
  if (user && user->displayName.empty()) {
    std::string name, photo;
    for (const auto& p : user->providerData) {
      if (!p.displayName.empty() || !p.photoUrl.empty()) {
        name = p.displayName;
        photo = p.photoUrl;
        break;
      }
    }
    auto updating = std::make_shared<bool>(true);
    // A failed update is only logged; the link still counts as a success. The flag is shared, so
    // the callback can write to it whenever it comes.
    auth->UpdateProfile(name, photo, [updating](const TaskOutcome& o) {
      if (o.done())
        Log::Info("User profile updated successfully.");
      else if (o.status == TaskStatus::Cancelled)
        Log::Error("The profile update was cancelled");
      else
        Log::Error("The profile update failed: " + o.error);
      *updating = false;
    });
    platform::While pending([updating] { return *updating; });
    co_await pending;
  }
  if (allowFriends) co_await RefreshFriendList();
  CacheProfile(target);
  if (target == SignInState::FACEBOOK) {
    PushFacebookUserId();
    if (allowFriends && friendListCache) co_await SyncFacebookFriends();
  }
  SetSignInState(target);
  Call(cb.onSuccess);
}

// Settles the open conflict: true keeps the device's record, false takes the cloud's. Without an
// open conflict it does nothing, so a second call changes nothing.
void AccountManager::SetMergeResult(bool local) {
  if (dataConflictType == DataConflictType::NONE || !userDatabase) return;
  // Copied because the member is reset before the store is called, while the branches below still
  // need the kind of conflict.
  const DataConflictType conflict = dataConflictType;
  const std::string userId = GetUserId();
  // Signed out meanwhile, or an id that cannot name a node: the conflict stays.
  if (!CheckUserId(userId)) return;
  // Settled from here on, whatever the store does below.
  dataConflictType = DataConflictType::NONE;
  if (conflict == DataConflictType::LOCAL_REMOTE) {
    // With no pulled record there is nothing to take over, so the device's record is kept even if
    // the cloud's was chosen.
    if (local || !userDatabase->HasRemoteData())
      userDatabase->ForceLocalData(userId);
    else
      userDatabase->ForceRemoteData(userId);
  } else {
    // Between two accounts, choosing a cloud side that has no record starts a new one for that
    // account instead of keeping the device's.
    if (local)
      userDatabase->ForceLocalData(userId);
    else if (userDatabase->HasRemoteData())
      userDatabase->ForceRemoteData(userId);
    else
      userDatabase->NewRemoteData(userId);
  }
  dataConflictType = DataConflictType::NONE;
  // Done last, since the branches above still look at the pulled record.
  userDatabase->ClearRemoteData();
}

// ---------------------------------------------------------------- sign-out

void AccountManager::Logout() {
  if (!hasFirebase) return;
  ResetFriendListCache();
  if (auth) auth->SignOut();
  if (HasLoggedIn()) {
    // The back end is told the provider the player is leaving, so this has to run before the state
    // changes.
    if (impl) impl->Logout(signInState);
    SetSignInState(SignInState::UNKNOWN);
  }
  RearmInbox();
}

// ---------------------------------------------------------------- friends

platform::Routine AccountManager::GetFriendList(std::function<void(std::shared_ptr<FriendList>)> onSuccess,
                                                Action onFailure) {
  // Answers from the cache while it is younger than FRIEND_LIST_TIMEOUT, and otherwise reads the
  // list again. A failed read falls back to an older cached list if there is one.
  if (!allowFriends || !userFriendDatabase) {
    Call(onFailure);
    co_return;
  }
  const int64_t now = GetCurrentTime();
  if (friendListCache && now - friendListRequestTime < FRIEND_LIST_TIMEOUT) {
    if (onSuccess) onSuccess(friendListCache);
    co_return;
  }
  // The read may complete on a worker: the list is published with one release
  // store and read here only after the matching acquire.
  struct HandOff {
    // Written before state and read after it. The release and acquire pair on state makes that
    // order hold between threads, so the list itself needs no lock.
    std::shared_ptr<FriendList> list;
    std::atomic<int> state{0};  // 0 pending, 1 success, 2 failure
  };
  auto handOff = std::make_shared<HandOff>();
  const std::string userBefore = GetUserId();
  userFriendDatabase->GetFriendList(
      [handOff](std::shared_ptr<FriendList> list) {
        handOff->list = std::move(list);
        handOff->state.store(1, std::memory_order_release);
      },
      [handOff] { handOff->state.store(2, std::memory_order_release); });
  platform::While pending([handOff] { return handOff->state.load(std::memory_order_acquire) == 0; });
  co_await pending;
  // A list read for the user before a sign-out or switch is not kept.
  if (GetUserId() != userBefore) {
    Call(onFailure);
    co_return;
  }
  if (handOff->state.load(std::memory_order_acquire) == 1 && handOff->list) {
    friendListCache = handOff->list;
    // The age counts from the moment of the request, not from the answer.
    friendListRequestTime = now;
    if (onSuccess) onSuccess(friendListCache);
  } else if (friendListCache) {
    // The older list still belongs to this user: a change of account empties the cache, and the id
    // test above has passed.
    if (onSuccess) onSuccess(friendListCache);
  } else {
    Call(onFailure);
  }
}

// Takes the player's Facebook friends, looks up their user ids and brings the friend list in line
// with them. Each step waits for the one before, and the sync stops quietly when one gives no
// result.
platform::Routine AccountManager::SyncFacebookFriends() {
  if (!allowFriends || !impl || !facebookUserDatabase) co_return;
  // Callbacks are named: temporaries in a co_await of a call do not live long enough here.
  auto got = std::make_shared<int>(0);
  std::function<void(std::shared_ptr<FriendList>)> onList = [got](std::shared_ptr<FriendList>) { *got = 1; };
  Action onNoList = [got] { *got = 2; };
  platform::Routine reading = GetFriendList(onList, onNoList);
  co_await std::move(reading);
  if (*got != 1 || !friendListCache) co_return;
  // Holds on to the list, so it stays alive through the waits below even if the cache is reset.
  std::shared_ptr<FriendList> friends = friendListCache;
  auto queried = std::make_shared<std::optional<ProcessResult>>();
  std::function<void(ProcessResult)> onQueried = [queried](ProcessResult r) { *queried = r; };
  platform::Routine querying = impl->GetFacebookFriends(onQueried);
  co_await std::move(querying);
  // An empty optional also differs from SUCCESS, so a query that gave no answer stops here too.
  if (*queried != ProcessResult::SUCCESS) co_return;
  auto ids = std::make_shared<std::optional<std::vector<std::string>>>();
  facebookUserDatabase->PullUserIdList(impl->GetFacebookFriendIds(),
                                       [ids](std::vector<std::string> found) { *ids = std::move(found); });
  platform::While pulling([ids] { return !ids->has_value(); });
  co_await pulling;
  SyncFriendList(*friends, std::move(*ids), UserFriendData::FACEBOOK_MASK);
}

// Takes friends A without the mask bit, B with it and another bit, C with it alone, and the ids A
// and D. A gains the bit, B loses it, C is left with no provider and is removed, and D is added.
// The updates are then 0, 1 and 3, the removal is 2, and the list ends as A, B, D.
void AccountManager::SyncFriendList(FriendList& friends, std::optional<std::vector<std::string>> friendIds,
                                    int32_t mask) {
  if (!friendIds || !hasFirebase) return;
  const int n = static_cast<int>(friends.size());
  std::vector<int> updates, removals;
  for (int i = 0; i < n; ++i) {
    UserFriendData& f = *friends[i];
    auto it = std::find(friendIds->begin(), friendIds->end(), f.userId);
    if (it != friendIds->end()) {
      // Ids that are matched are taken out, so those left after the loop are the new friends.
      friendIds->erase(it);
      if ((f.providerMask & mask) != mask) {
        f.providerMask |= mask;
        updates.push_back(i);
      }
    } else if (f.providerMask & mask) {
      f.providerMask &= ~mask;
      (f.providerMask != 0 ? updates : removals).push_back(i);
    }
  }
  int j = 0;
  for (const std::string& id : *friendIds) {
    auto added = std::make_shared<UserFriendData>();
    added->userId = id;
    added->providerMask = mask;
    friends.push_back(std::move(added));
    // Nothing has been erased yet, so the added friends sit at n, n + 1 and so on.
    updates.push_back(n + j++);
  }
  // The indices refer to the list before the erasing below, so the database has to be called
  // first.
  if (userFriendDatabase) userFriendDatabase->SyncFriendList(friends, updates, removals);
  // The removals are in rising order and are erased from the back: with 1 and 3, erasing 1 first
  // would move the friend at 3 to 2.
  for (auto r = removals.rbegin(); r != removals.rend(); ++r) friends.erase(friends.begin() + *r);
}

}  // namespace LumaFox
