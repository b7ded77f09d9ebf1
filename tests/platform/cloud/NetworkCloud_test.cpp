// The networked services against a loopback server speaking the hosted
// services' REST protocols. Every wait is for the reply, bounded by the wall
// clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/cloud/NetworkCloud.h"
#include "platform/storage/Files.h"
#include "support/LoopbackCloud.h"
#include "support/TestEngine.h"

namespace {

using namespace platform::cloud;
using platform::Json;
using testing_support::LoopbackCloud;

class NetworkCloudTest : public ::testing::Test {
 protected:
  void SetUp() override { CloudDispatcher::Instance().Clear(); }
  void TearDown() override { CloudDispatcher::Instance().Clear(); }

  std::unique_ptr<NetworkCloudApp> App(const std::string& device = "a", std::string key = LoopbackCloud::kKey) {
    NetworkCloudConfig c;
    c.authAddress = server.AuthAddress();
    c.databaseAddress = server.DatabaseAddress();
    c.apiKey = std::move(key);
    c.sessionFile = t.dir() / device / "session.json";
    return std::make_unique<NetworkCloudApp>(std::move(c));
  }
  template <class F>
  bool Wait(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) t.Step();
    return done();
  }
  std::pair<TaskOutcome, std::string> SignIn(NetworkCloudApp& app, const Credential& c) {
    std::optional<std::pair<TaskOutcome, std::string>> out;
    app.Auth().SignInWithCredential(c, [&](const TaskOutcome& o, const User* u) { out.emplace(o, u ? u->userId : ""); });
    EXPECT_TRUE(Wait([&] { return out.has_value(); }));
    return out.value_or(std::make_pair(TaskOutcome::Fault("no answer"), std::string()));
  }
  TaskOutcome Write(NetworkCloudApp& app, const std::string& path, const Json& value) {
    std::optional<TaskOutcome> out;
    app.Database().Set(path, value, [&](const TaskOutcome& o) { out = o; });
    EXPECT_TRUE(Wait([&] { return out.has_value(); }));
    return out.value_or(TaskOutcome::Fault("no answer"));
  }
  std::pair<TaskOutcome, Snapshot> Read(NetworkCloudApp& app, const Query& q) {
    std::optional<std::pair<TaskOutcome, Snapshot>> out;
    app.Database().Get(q, [&](const TaskOutcome& o, const Snapshot& s) { out.emplace(o, s); });
    EXPECT_TRUE(Wait([&] { return out.has_value(); }));
    return out.value_or(std::make_pair(TaskOutcome::Fault("no answer"), Snapshot{}));
  }

  LoopbackCloud server;  // before the engine, after it on the way out
  testing_support::TestEngine t;
  const Credential google{kProviderGoogle, "alice@example.com", {}, {}};
};

TEST_F(NetworkCloudTest, SignInWritesAndReadsOwnRecordsAndIsRefusedElsewhere) {
  auto app = App();
  EXPECT_EQ(Write(*app, "users/nobody", Json{{"g", 1}}).code, kErrorPermissionDenied) << "signed out";
  auto [o, uid] = SignIn(*app, google);
  ASSERT_TRUE(o.done()) << o.error;
  ASSERT_TRUE(Write(*app, "users/" + uid, Json::parse(R"({"g":250,"sih":["hat_cap"],"v":3})")).done());
  auto [ro, snap] = Read(*app, Query::At("users/" + uid));
  ASSERT_TRUE(ro.done()) << ro.error;
  EXPECT_EQ(snap.value, Json::parse(R"({"g":250,"sih":["hat_cap"],"v":3})"));
  EXPECT_EQ(Read(*app, Query::At("users/someoneElse")).first.code, kErrorPermissionDenied);
  EXPECT_FALSE(Read(*app, Query::At("users/" + uid + "/missing")).second.Exists());
  EXPECT_EQ(SignIn(*app, google).second, uid) << "the same provider account is the same user";
}

TEST_F(NetworkCloudTest, LinkingAnotherUsersProviderAccountIsACredentialInUse) {
  auto app = App();
  const std::string bob = SignIn(*app, {kProviderGoogle, "bob@example.com", {}, {}}).second;
  std::optional<TaskOutcome> anon;
  app->Auth().SignInAnonymously([&](const TaskOutcome& o, const User*) { anon = o; });
  ASSERT_TRUE(Wait([&] { return anon.has_value(); }));
  ASSERT_TRUE(anon->done());
  ASSERT_NE(app->Auth().CurrentUser()->userId, bob);
  struct Row {
    Credential credential;
    std::string code;
  };
  const Row rows[] = {
      {{kProviderGoogle, "bob@example.com", {}, {}}, kErrorCredentialInUse},
      {{kProviderFacebook, {}, "fb-new", {}}, ""},
  };
  for (const Row& row : rows) {
    std::optional<TaskOutcome> linked;
    app->Auth().LinkWithCredential(row.credential, [&](const TaskOutcome& o, const User*) { linked = o; });
    ASSERT_TRUE(Wait([&] { return linked.has_value(); }));
    EXPECT_EQ(linked->code, row.code) << linked->error;
    EXPECT_EQ(linked->done(), row.code.empty());
  }
}

TEST_F(NetworkCloudTest, TheSessionSurvivesARestartWithItsTokenSealed) {
  std::string uid;
  {
    auto app = App();
    uid = SignIn(*app, google).second;
    ASSERT_FALSE(uid.empty());
  }
  const std::string file = platform::ReadFileText(t.dir() / "a" / "session.json").value_or("");
  EXPECT_EQ(file.find("rf-"), std::string::npos) << "no refresh token in the clear: " << file;
  auto again = App();
  ASSERT_TRUE(again->Auth().CurrentUser());
  EXPECT_EQ(again->Auth().CurrentUser()->userId, uid);
  const int refreshes = server.Count("token");
  EXPECT_TRUE(Write(*again, "users/" + uid, Json{{"g", 1}}).done()) << "the kept session renews its token";
  EXPECT_EQ(server.Count("token"), refreshes + 1);

  // A sealed token of another machine or a broken file: signed out, not a crash.
  platform::WriteFileAtomic(t.dir() / "a" / "session.json", std::string_view(R"({"user":{"id":"x"},"token":"AAAA"})"));
  EXPECT_FALSE(App()->Auth().CurrentUser());
}

TEST_F(NetworkCloudTest, ShortLivedTokensAreRefreshedBeforeUse) {
  server.SetTokenLifetime("60");
  auto app = App();
  const std::string uid = SignIn(*app, google).second;
  const int before = server.Count("token");
  ASSERT_TRUE(Write(*app, "users/" + uid, Json{{"g", 2}}).done());
  EXPECT_GT(server.Count("token"), before);
}

TEST_F(NetworkCloudTest, OrderedQueriesGoToTheServerAndKeepTheirOrder) {
  auto app = App();
  const std::string uid = SignIn(*app, google).second;
  server.SetTree(Json{{"user-scores", {{"u1", {{"s", 30}}}, {"u2", {{"s", 10}}}, {"u3", {{"s", 20}}}}}});
  Query q;
  q.path = "user-scores";
  q.orderByChild = "s";
  q.limitToLast = 2;
  auto [o, snap] = Read(*app, q);
  ASSERT_TRUE(o.done()) << o.error;
  ASSERT_EQ(snap.children.size(), 2u);
  EXPECT_EQ(snap.children[0].key, "u3");
  EXPECT_EQ(snap.children[1].key, "u1");
}

TEST_F(NetworkCloudTest, AWrongKeyOrMissingSettingsFailWithTheServicesText) {
  auto wrong = App("b", "wrong-key");
  auto [o, uid] = SignIn(*wrong, google);
  EXPECT_EQ(o.status, TaskStatus::Faulted);
  EXPECT_NE(o.error.find("API key not valid"), std::string::npos) << o.error;

  NetworkCloudConfig none;
  none.sessionFile = t.dir() / "c" / "session.json";
  NetworkCloudApp unconfigured(none);
  std::optional<DependencyStatus> status;
  unconfigured.CheckDependencies([&](DependencyStatus s) { status = s; });
  ASSERT_TRUE(Wait([&] { return status.has_value(); }));
  EXPECT_NE(*status, DependencyStatus::Available);
}

}  // namespace
