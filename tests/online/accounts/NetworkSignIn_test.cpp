// The account manager over the networked services and a loopback server:
// the same sign-in and record rules as over the fake, through the services'
// REST protocols. Every wait is for a reply, bounded by the wall clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "AccountsFixture.h"
#include "platform/cloud/JsonTree.h"
#include "platform/cloud/NetworkCloud.h"
#include "platform/core/Log.h"
#include "support/LoopbackCloud.h"

namespace accounts_test {
namespace {

// Each run of the manager gets a new cloud app, while the loopback server, the test directory and
// the player preferences stay, so what a restarted manager knows comes from those three.
class NetworkSignIn : public AccountsFixture {
 protected:
  // May be called again after the old manager is destroyed; it replaces both app and manager, so
  // pointers taken from the earlier run must not be used.
  AccountManager* StartNetworked() {
    cloud::NetworkCloudConfig c;
    server.Configure(c);
    // The path is the same on each call, which is how the session written by one run is found by
    // the next. A new path per call would make a restart look like a first start.
    c.sessionFile = t.dir() / "session.json";
    app = std::make_shared<cloud::NetworkCloudApp>(std::move(c));
    auto* go = platform::GameObject::Create("AccountManager");
    manager = go->AddComponent<AccountManager>();
    manager->SetCloudApp(app);
    bool done = false;
    manager->StartCoroutine(RunThen(
        manager->Init(std::make_unique<AccountManagerAndroidImpl>(), std::make_unique<FirebaseUserDatabase<UserData>>()),
        &done));
    WaitWall([&] { return done; });
    return manager;
  }
  // The condition is tested before the first step, so one that already holds costs no frame. It is
  // asked once more after the loop, so the last step counts even if it ended past the deadline.
  template <class F>
  bool WaitWall(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) t.Step();
    return done();
  }
  Outcome LoginWall(SignInState state) {
    // The counters are shared with the callbacks, so a callback that comes after the wait has
    // given up still writes to living memory. The caller gets a copy, which later callbacks do not
    // change.
    auto out = std::make_shared<Outcome>();
    manager->Login(
        state, false, [out] { ++out->success; }, [out] { ++out->failure; }, [out] { ++out->merge; });
    WaitWall([&] { return out->total() > 0; });
    return *out;
  }
  // Reads the server's own tree and not the manager's copy, so it shows what has really arrived.
  // Until the first upload the value is not an object, which is what the waits look for.
  platform::Json Record(const std::string& uid) { return cloud::ReadAt(server.Tree(), "users/" + uid); }
  void Restart() {
    platform::Destroy(manager->gameObject());
    t.Step();
    StartNetworked();
  }

  // Declared before the app, so it is destroyed after it and outlives the connections the app may
  // still hold.
  testing_support::LoopbackCloud server;
  std::shared_ptr<cloud::NetworkCloudApp> app;
};

TEST_F(NetworkSignIn, APlatformSignInBindsAndUploadsTheRecordAndARestartKeepsIt) {
  StartNetworked();
  manager->GetUserData<UserData>()->gem = 70;
  // Marking the change raises the version from 0 to 1, so the first upload carries g 70 and v 1.
  manager->MarkUserDataChanged();
  ASSERT_EQ(LoginWall(SignInState::GOOGLE).success, 1);
  const std::string uid = manager->GetUserId();
  ASSERT_FALSE(uid.empty());
  ASSERT_TRUE(WaitWall([&] { return Record(uid).is_object(); }));
  EXPECT_EQ(Record(uid), platform::Json::parse(R"({"g":70,"v":1})"));

  // Nothing but the version changes here, 1 to 2, which is enough to cause another upload.
  manager->MarkUserDataChanged();
  ASSERT_TRUE(WaitWall([&] { return Record(uid).value("v", 0) == 2; })) << Record(uid).dump();

  // The next run: still signed in as the same user, nothing signed in again.
  platform::Destroy(manager->gameObject());
  t.Step();
  // Counted after the first manager is gone, so a difference later could only come from the second
  // run.
  const int signIns = server.Count("signInWithIdp");
  StartNetworked();
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(manager->GetUserId(), uid);
  EXPECT_EQ(server.Count("signInWithIdp"), signIns);
}

TEST_F(NetworkSignIn, ACloudRecordOfTheAccountWaitsForTheMergeChoiceAgainstUnboundProgress) {
  StartNetworked();
  ASSERT_EQ(LoginWall(SignInState::GOOGLE).success, 1);
  const std::string uid = manager->GetUserId();
  ASSERT_TRUE(WaitWall([&] { return Record(uid).is_object(); })) << "the first upload is in";
  manager->Logout();
  server.SetTree(platform::Json{{"users", {{uid, {{"g", 900}, {"v", 8}}}}}});
  // Progress recorded on a device whose record is unbound.
  platform::PlayerPrefs::SetString("user_data_id", "");
  // The running store holds the binding in memory besides the preference. If it were still bound
  // to this account, version 8 in the cloud would win over the lower local one and no choice would
  // be asked for.
  Store().saveUid.clear();
  manager->GetUserData<UserData>()->gem = 40;
  manager->MarkUserDataChanged();
  const Outcome out = LoginWall(SignInState::GOOGLE);
  ASSERT_EQ(out.merge, 1) << out.success << " " << out.failure;
  ASSERT_NE(manager->GetRemoteUserData<UserData>(), nullptr);
  EXPECT_EQ(manager->GetRemoteUserData<UserData>()->gem, 900);
  // True keeps the device's record, so 40 replaces 900 on the server. The upload is a network
  // request, hence the wait.
  manager->SetMergeResult(true);
  ASSERT_TRUE(WaitWall([&] { return Record(uid).value("g", 0) == 40; })) << Record(uid).dump();
}

TEST_F(NetworkSignIn, ACloudRecordThatDoesNotReadFailsTheSignInAndIsNotOverwritten) {
  StartNetworked();
  ASSERT_EQ(LoginWall(SignInState::GOOGLE).success, 1);
  const std::string uid = manager->GetUserId();
  ASSERT_TRUE(WaitWall([&] { return Record(uid).is_object(); }));
  manager->Logout();
  // A string where the number belongs makes the whole record unreadable. It must count as a
  // failure and not as a missing record, because a missing one would be filled by an upload.
  const platform::Json broken{{"g", "lots"}, {"v", 8}};
  server.SetTree(platform::Json{{"users", {{uid, broken}}}});
  const int puts = server.Count("PUT");
  const Outcome out = LoginWall(SignInState::GOOGLE);
  EXPECT_EQ(out.failure, 1);
  EXPECT_EQ(manager->GetSignInState(), SignInState::UNKNOWN);
  // A few more frames run so that an upload started after the failure callback would still be
  // counted.
  t.Step(5);
  EXPECT_EQ(server.Count("PUT"), puts) << "nothing is uploaded over it";
  EXPECT_EQ(Record(uid), broken);
}

TEST_F(NetworkSignIn, TheStartUpsRemoteConfigurationIsReadyOnlyOnceTheReplyCameAndIsActivated) {
  server.SetRemoteConfig(R"({"entries":{"daily_bonus_v2":"40"},"state":"UPDATE"})", 1500);
  StartNetworked();
  ASSERT_TRUE(manager->HasFirebase());
  // Start-up ends without waiting for this reply, so the manager is usable before the
  // configuration is. Code that needs the values has to ask for readiness first.
  EXPECT_FALSE(manager->IsRemoteConfigReady()) << "the reply is still on its way";
  ASSERT_TRUE(WaitWall([&] { return manager->IsRemoteConfigReady(); }));
  EXPECT_EQ(server.Count("fetch"), 1);
  // What is kept is the content of entries, without the state beside it, and the value stays the
  // string 40.
  EXPECT_EQ(app->RemoteConfigValues(), (platform::Json{{"daily_bonus_v2", "40"}}));
}

TEST_F(NetworkSignIn, ASessionThatCannotBeRenewedSignsOutKeepsTheRecordAndCanSignInAgain) {
  std::vector<std::string> log;
  const int sink = platform::Log::AddSink([&](const platform::LogEntry& e) { log.push_back(e.message); });
  StartNetworked();
  manager->GetUserData<UserData>()->gem = 70;
  manager->MarkUserDataChanged();
  ASSERT_EQ(LoginWall(SignInState::GOOGLE).success, 1);
  const std::string uid = manager->GetUserId();
  ASSERT_TRUE(WaitWall([&] { return Record(uid).is_object(); }));

  // The account's sessions are revoked while the game is closed.
  server.RevokeRefreshTokens();
  Restart();
  // Changed after the restart, so 95 and not the uploaded 70 shows that the sign-out leaves even
  // unsaved progress alone.
  manager->GetUserData<UserData>()->gem = 95;
  manager->MarkUserDataChanged();
  // The restart returns when start-up is done, but the refused renewal may be noticed later, so
  // the signed-out state is waited for.
  ASSERT_TRUE(WaitWall([&] { return !manager->HasLoggedIn(); })) << "not shown as signed in";
  EXPECT_EQ(manager->GetSignInState(), SignInState::UNKNOWN);
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, 95) << "the device's record is kept";
  auto said = [&](std::string_view part) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(said("cannot be renewed (TOKEN_EXPIRED); signed out"));
  EXPECT_TRUE(said("session has ended; signed out"));

  // The next start is signed out, and signing in again saves the progress.
  Restart();
  EXPECT_FALSE(manager->HasLoggedIn());
  const Outcome again = LoginWall(SignInState::GOOGLE);
  // Either a plain success or a question about merging is accepted; a failure would leave the sum
  // at 0.
  EXPECT_EQ(again.success + again.merge, 1);
  EXPECT_TRUE(manager->HasLoggedIn());
  platform::Log::RemoveSink(sink);
}

TEST_F(NetworkSignIn, ALinkOfAnAccountOnAnotherUserSwitchesToItInEveryFormOfTheRefusal) {
  using Form = testing_support::LoopbackCloud::ConflictForm;
  StartNetworked();
  for (Form form : {Form::ErrorReply, Form::InlineErrorMessage}) {
    SCOPED_TRACE(form == Form::ErrorReply ? "error reply" : "2xx with errorMessage");
    server.SetConflictForm(form);
    // Each round uses its own account, so the record and link left by the first cannot decide the
    // second.
    platformSdk->token = form == Form::ErrorReply ? "first@example.com" : "second@example.com";
    ASSERT_EQ(LoginWall(SignInState::GOOGLE).success, 1);
    const std::string owner = manager->GetUserId();
    ASSERT_TRUE(WaitWall([&] { return Record(owner).is_object(); }));
    manager->Logout();
    ASSERT_EQ(LoginWall(SignInState::ANONYMOUS).total(), 1);
    const std::string anonymous = manager->GetUserId();
    ASSERT_NE(anonymous, owner);

    auto out = std::make_shared<Outcome>();
    manager->Link(
        SignInState::GOOGLE, false, [out] { ++out->success; }, [out] { ++out->failure; }, [out] { ++out->merge; });
    ASSERT_TRUE(WaitWall([&] { return out->total() > 0; }));
    EXPECT_EQ(out->merge, 1) << out->success << " " << out->failure;
    EXPECT_EQ(manager->GetUserId(), owner) << "the account the credential belongs to";
    EXPECT_EQ(manager->GetSignInState(), SignInState::GOOGLE);
    // The choice has to come before the logout, since a choice made when signed out is ignored.
    manager->SetMergeResult(false);
    manager->Logout();
  }
}

TEST_F(NetworkSignIn, ALinkWhoseOtherAccountsRecordDoesNotReadLeavesNobodySignedIn) {
  StartNetworked();
  platformSdk->token = "owner@example.com";
  ASSERT_EQ(LoginWall(SignInState::GOOGLE).success, 1);
  const std::string owner = manager->GetUserId();
  ASSERT_TRUE(WaitWall([&] { return Record(owner).is_object(); }));
  manager->Logout();
  ASSERT_EQ(LoginWall(SignInState::ANONYMOUS).success, 1);
  const std::string anonymous = manager->GetUserId();
  // Without this wait the anonymous user's own upload could arrive after the count below and be
  // taken for an overwrite.
  ASSERT_TRUE(WaitWall([&] { return Record(anonymous).is_object(); })) << "its own record is in";
  const platform::Json broken{{"g", "lots"}, {"v", 8}};
  // Replaces one node and leaves the anonymous user's record in place, unlike setting the whole
  // tree.
  server.WriteNode("users/" + owner, broken);
  const int puts = server.Count("PUT");

  auto out = std::make_shared<Outcome>();
  manager->Link(
      SignInState::GOOGLE, false, [out] { ++out->success; }, [out] { ++out->failure; }, [out] { ++out->merge; });
  ASSERT_TRUE(WaitWall([&] { return out->total() > 0; }));
  EXPECT_EQ(out->failure, 1);
  EXPECT_EQ(manager->GetSignInState(), SignInState::UNKNOWN);
  // The refused link has already led to the other account by the time its record is pulled, so the
  // failure has to sign out of the service as well as reset the state.
  EXPECT_FALSE(app->Auth().CurrentUser()) << "the other account is not left signed in";
  t.Step(5);
  EXPECT_EQ(server.Count("PUT"), puts) << "nothing is uploaded over it";
  EXPECT_EQ(Record(owner), broken);
}

}  // namespace
}  // namespace accounts_test
