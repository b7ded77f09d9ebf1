// The networked services against a loopback server speaking the hosted
// services' REST protocols. Every wait is for the reply, bounded by the wall
// clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/core/Log.h"

#include "platform/cloud/NetworkCloud.h"
#include "platform/storage/Files.h"
#include "support/LoopbackCloud.h"
#include "support/TestEngine.h"

namespace {

using namespace platform::cloud;
using platform::Json;
using testing_support::LoopbackCloud;

// Holds the loopback server, the engine and blocking helpers that turn the callback interfaces
// into return values. Each helper steps frames until the answer arrives, so a test reads as a
// plain sequence of requests.
class NetworkCloudTest : public ::testing::Test {
 protected:
  void SetUp() override { CloudDispatcher::Instance().Clear(); }
  void TearDown() override { CloudDispatcher::Instance().Clear(); }

  // Builds an app whose files lie in a directory named after the device. Two names act as two
  // devices; the same name again acts as a restart that finds the kept session and remote
  // configuration.
  std::unique_ptr<NetworkCloudApp> App(const std::string& device = "a", std::string key = LoopbackCloud::kKey,
                                       std::function<void(NetworkCloudConfig&)> adjust = {}) {
    NetworkCloudConfig c;
    // The server fills in its addresses and settings first and the lines below override them. In
    // another order a test's wrong key would be replaced by the valid one.
    server.Configure(c);
    c.apiKey = std::move(key);
    c.sessionFile = t.dir() / device / "session.json";
    c.remoteConfigFile = t.dir() / device / "remote_config.json";
    // The test's clock runs ahead of the wall clock: no silence counts as a drop.
    c.streamIdleSeconds = 1e6;
    // Runs last, so a test can change whatever was set above, including the idle limit.
    if (adjust) adjust(c);
    return std::make_unique<NetworkCloudApp>(std::move(c));
  }
  // Steps one frame at a time until the condition holds or 30 seconds of wall-clock time have
  // passed. The engine clock moves by waitFrameSeconds per frame, independently of that limit, so
  // a wait also ages tokens and back-off delays.
  template <class F>
  bool Wait(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) t.Step(1, waitFrameSeconds);
    return done();
  }
  float waitFrameSeconds = 0.02f;  // how far the clock moves per frame of a wait
  // The answer pairs the outcome with the user id, which is empty when no user came with it. A
  // missing answer is reported here as a failed expectation and still returns a fault, so the
  // caller can go on.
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
  // The snapshot is copied out of the callback, so it stays usable after the request has ended.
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
  // Nobody has signed in yet, and the refusal must carry the same code as a request for someone
  // else's record.
  EXPECT_EQ(Write(*app, "users/nobody", Json{{"g", 1}}).code, kErrorPermissionDenied) << "signed out";
  auto [o, uid] = SignIn(*app, google);
  ASSERT_TRUE(o.done()) << o.error;
  ASSERT_TRUE(Write(*app, "users/" + uid, Json::parse(R"({"g":250,"sih":["hat_cap"],"v":3})")).done());
  auto [ro, snap] = Read(*app, Query::At("users/" + uid));
  ASSERT_TRUE(ro.done()) << ro.error;
  EXPECT_EQ(snap.value, Json::parse(R"({"g":250,"sih":["hat_cap"],"v":3})"));
  EXPECT_EQ(Read(*app, Query::At("users/someoneElse")).first.code, kErrorPermissionDenied);
  // An absent child of an allowed path is an empty snapshot, unlike the refused path above, which
  // is an error.
  EXPECT_FALSE(Read(*app, Query::At("users/" + uid + "/missing")).second.Exists());
  EXPECT_EQ(SignIn(*app, google).second, uid) << "the same provider account is the same user";
}

TEST_F(NetworkCloudTest, LinkingAnotherUsersProviderAccountIsACredentialInUse) {
  auto app = App();
  // Bob's account has to exist before the link attempts, or linking his provider would simply
  // succeed.
  const std::string bob = SignIn(*app, {kProviderGoogle, "bob@example.com", {}, {}}).second;
  std::optional<TaskOutcome> anon;
  app->Auth().SignInAnonymously([&](const TaskOutcome& o, const User*) { anon = o; });
  ASSERT_TRUE(Wait([&] { return anon.has_value(); }));
  ASSERT_TRUE(anon->done());
  ASSERT_NE(app->Auth().CurrentUser()->userId, bob);
  // Kept to show after each attempt, refused or accepted, that the user id has not changed.
  const std::string anonymous = app->Auth().CurrentUser()->userId;
  struct Row {
    LoopbackCloud::ConflictForm form;
    Credential credential;
    std::string code;
  };
  // The service can report a conflict as an error reply or inside an otherwise successful one, and
  // both must give the same code. The last row uses the inline form with an unused provider, so
  // that form alone must not count as a conflict. It stands last because it succeeds and changes
  // what the user is linked to.
  const Row rows[] = {
      {LoopbackCloud::ConflictForm::ErrorReply, {kProviderGoogle, "bob@example.com", {}, {}}, kErrorCredentialInUse},
      {LoopbackCloud::ConflictForm::InlineErrorMessage, {kProviderGoogle, "bob@example.com", {}, {}}, kErrorCredentialInUse},
      {LoopbackCloud::ConflictForm::InlineErrorMessage, {kProviderFacebook, {}, "fb-new", {}}, ""},
  };
  for (const Row& row : rows) {
    server.SetConflictForm(row.form);
    std::optional<TaskOutcome> linked;
    app->Auth().LinkWithCredential(row.credential, [&](const TaskOutcome& o, const User*) { linked = o; });
    ASSERT_TRUE(Wait([&] { return linked.has_value(); }));
    EXPECT_EQ(linked->code, row.code) << linked->error;
    // An empty code in the row stands for success, so the two fields of the outcome are checked
    // against each other.
    EXPECT_EQ(linked->done(), row.code.empty());
    ASSERT_TRUE(app->Auth().CurrentUser());
    EXPECT_EQ(app->Auth().CurrentUser()->userId, anonymous) << "a refused link keeps the user signed in as before";
  }
}

TEST_F(NetworkCloudTest, TheSessionSurvivesARestartWithItsTokenSealed) {
  std::string uid;
  {
    // The block ends the first app before its session file is read, as a closed program would
    // leave it.
    auto app = App();
    uid = SignIn(*app, google).second;
    ASSERT_FALSE(uid.empty());
  }
  const std::string file = platform::ReadFileText(t.dir() / "a" / "session.json").value_or("");
  EXPECT_EQ(file.find("rf-"), std::string::npos) << "no refresh token in the clear: " << file;
  auto again = App();
  ASSERT_TRUE(again->Auth().CurrentUser());
  EXPECT_EQ(again->Auth().CurrentUser()->userId, uid);
  // Counted after the restart, so exactly one renewal can be laid to the write that follows:
  // starting up with the kept session does not ask for a token by itself.
  const int refreshes = server.Count("token");
  EXPECT_TRUE(Write(*again, "users/" + uid, Json{{"g", 1}}).done()) << "the kept session renews its token";
  EXPECT_EQ(server.Count("token"), refreshes + 1);

  // A sealed token of another machine or a broken file: signed out, not a crash.
  platform::WriteFileAtomic(t.dir() / "a" / "session.json", std::string_view(R"({"user":{"id":"x"},"token":"AAAA"})"));
  // The file now holds a user and a token that cannot be unsealed. The user alone is not enough to
  // count as signed in.
  EXPECT_FALSE(App()->Auth().CurrentUser());
}

TEST_F(NetworkCloudTest, ShortLivedTokensAreRenewedNearTheirEndNotBeforeEveryRequest) {
  struct Row {
    const char* lifetime;
    double renewedAfter;  // seconds after the sign-in
  };
  // A lifetime below a minute counts as a minute; a token is renewed a minute
  // before its end, or halfway through a shorter one.
  const Row rows[] = {{"0", 30}, {"30", 30}, {"60", 30}, {"120", 60}, {"3600", 3540}, {"soon", 3540}};
  // With frames of zero seconds, waiting for a reply does not age the token, however many frames
  // it takes. Otherwise the ten-second margins below would depend on the speed of the machine.
  waitFrameSeconds = 0;  // only the test moves the clock
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lifetime);
    server.SetTokenLifetime(row.lifetime);
    // Each lifetime has its own device directory, so no row starts with the session of the row
    // before.
    auto app = App(std::string("lifetime-") + row.lifetime);
    const std::string uid = SignIn(*app, google).second;
    ASSERT_FALSE(uid.empty());
    const int before = server.Count("token");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Write(*app, "users/" + uid, Json{{"g", i}}).done());
    EXPECT_EQ(server.Count("token"), before) << "no renewal while the token is young";
    // Stops ten seconds short of the renewal point; for lifetime 120 that is second 50, and the
    // write must still use the old token.
    t.clock()->Advance(row.renewedAfter - 10);
    ASSERT_TRUE(Write(*app, "users/" + uid, Json{{"g", 4}}).done());
    EXPECT_EQ(server.Count("token"), before);
    // Goes ten seconds past the point, to second 70 for lifetime 120, where the next write must
    // renew once.
    t.clock()->Advance(20);
    ASSERT_TRUE(Write(*app, "users/" + uid, Json{{"g", 5}}).done());
    EXPECT_EQ(server.Count("token"), before + 1) << "renewed near its end";
  }
}

TEST_F(NetworkCloudTest, EachServiceIsAskedOnItsOwnHost) {
  auto app = App();
  const std::string uid = SignIn(*app, google).second;
  ASSERT_FALSE(uid.empty());
  std::optional<TaskOutcome> fetched;
  app->RemoteConfig().Fetch(0, [&](const TaskOutcome& o) { fetched = o; });
  ASSERT_TRUE(Wait([&] { return fetched.has_value(); }));
  EXPECT_TRUE(fetched->done()) << fetched->error;
  {
    auto again = App();  // a restart renews the kept session at the token host
    ASSERT_TRUE(Write(*again, "users/" + uid, Json{{"g", 1}}).done());
  }
  // The counts are exact: the restarted app made its write with one token renewal and no second
  // sign-in.
  EXPECT_EQ(server.Count("signInWithIdp"), 1);
  EXPECT_EQ(server.Count("token"), 1);
  EXPECT_EQ(server.Count("PUT"), 1);
  EXPECT_EQ(server.Count("fetch"), 1);
  // Zero shows that no request reached the server under another service's address.
  EXPECT_EQ(server.Misrouted(), 0);
  EXPECT_EQ(server.LastFetchPath(), std::string("/v1/projects/") + LoopbackCloud::kProject + "/namespaces/firebase:fetch");
  EXPECT_EQ(server.LastFetchBody().value("appId", ""), LoopbackCloud::kAppId) << "the application id, not the project";
}

TEST_F(NetworkCloudTest, UnsetAddressesTakeThePublicLayout) {
  struct Row {
    const char* project;
    const char* database;  // set in the configuration, "" for none
    const char* expectedDatabase;
  };
  // Without an explicit address the database host is built from the project id. An explicit one is
  // kept even though a project is set, and with neither the address stays empty instead of naming
  // a host without a project.
  const Row rows[] = {
      {"demo-project", "", "https://demo-project-default-rtdb.firebaseio.com/"},
      {"demo-project", "https://db.example/", "https://db.example/"},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    NetworkCloudConfig c;
    c.projectId = row.project;
    c.databaseAddress = row.database;
    // The defaults come back in a new configuration; the other three hosts are the same for every
    // row, as they do not depend on the project.
    const NetworkCloudConfig d = c.WithPublicDefaults();
    EXPECT_EQ(d.accountsAddress, "https://identitytoolkit.googleapis.com/");
    EXPECT_EQ(d.tokenAddress, "https://securetoken.googleapis.com/");
    EXPECT_EQ(d.remoteConfigAddress, "https://firebaseremoteconfig.googleapis.com/");
    EXPECT_EQ(d.databaseAddress, row.expectedDatabase);
  }
  NetworkCloudConfig set;
  server.Configure(set);
  EXPECT_EQ(set.WithPublicDefaults().tokenAddress, server.TokenAddress()) << "a set address stands";
}

TEST_F(NetworkCloudTest, ASessionWhoseRenewalIsRefusedSignsOutAndSaysSo) {
  // Collects log messages for the length of the test; the destructor removes the sink, which would
  // otherwise keep a pointer to a dead object.
  struct LogTap {
    LogTap() {
      token = platform::Log::AddSink([this](const platform::LogEntry& e) { lines.push_back(e.message); });
    }
    ~LogTap() { platform::Log::RemoveSink(token); }
    std::vector<std::string> lines;
    int token = 0;
  } log;
  std::string uid;
  {
    auto app = App();
    uid = SignIn(*app, google).second;
    ASSERT_FALSE(uid.empty());
  }
  // Revoked while no app is running, so the next start still finds a readable session and learns
  // of the refusal only when it asks for a token.
  server.RevokeRefreshTokens();
  auto again = App();
  ASSERT_TRUE(again->Auth().CurrentUser());
  int heard = 0;
  again->Auth().AddStateListener([&] { ++heard; });
  // Two requests at once wait for one renewal.
  std::optional<TaskOutcome> first, second;
  // Both requests are issued before a frame is stepped, so the second one arrives while the first
  // still needs its token.
  again->Database().Set("users/" + uid, Json{{"g", 1}}, [&](const TaskOutcome& o) { first = o; });
  again->Database().Set("users/" + uid, Json{{"g", 2}}, [&](const TaskOutcome& o) { second = o; });
  ASSERT_TRUE(Wait([&] { return first && second; }));
  EXPECT_FALSE(first->done());
  EXPECT_FALSE(second->done());
  // One renewal serves both requests, and its refusal fails both. The single state change and the
  // single log line below follow from the same rule.
  EXPECT_EQ(server.Count("token"), 1);
  EXPECT_FALSE(again->Auth().CurrentUser()) << "signed out";
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) {
                            return l.find("cannot be renewed (TOKEN_EXPIRED); signed out") != std::string::npos;
                          }),
            1);
  // A new app on the same device reads the session file again, so this shows that the sign-out
  // reached the disk and not just memory.
  EXPECT_FALSE(App()->Auth().CurrentUser()) << "the next start is signed out too, and can sign in again";
  EXPECT_EQ(SignIn(*again, google).second, uid);
}

TEST_F(NetworkCloudTest, TheKeptSessionIsReadMemberByMember) {
  // The token is sealed for this machine, so it can be opened and the outcome of a row depends
  // only on the member that the row spoils.
  const std::string sealed = SealForThisDevice("rf-1");
  struct Row {
    const char* name;
    std::string text;
    bool signedIn;
    const char* userId;
    const char* displayName;
  };
  // Closes the token's string and the outer object, so a row's text ends right where the sealed
  // token begins.
  const std::string tail = sealed + "\"}";
  // A wrong type in the name, the providers or the anonymous flag costs only that member: the user
  // stays signed in, with an empty name where the name was unusable or missing. A bad id, user or
  // token, or text that does not parse, means signed out.
  const Row rows[] = {
      {"good", R"({"user":{"id":"u1","name":"Ann","providers":[{"id":"google.com","uid":"a"}]},"token":")" + tail, true,
       "u1", "Ann"},
      {"name a number", R"({"user":{"id":"u1","name":5},"token":")" + tail, true, "u1", ""},
      {"providers an object, anonymous a text",
       R"({"user":{"id":"u1","providers":{"id":"x"},"anonymous":"yes"},"token":")" + tail, true, "u1", ""},
      {"a provider a number", R"({"user":{"id":"u1","providers":[7,{"id":[1]}]},"token":")" + tail, true, "u1", ""},
      {"id a number", R"({"user":{"id":12},"token":")" + tail, false, "", ""},
      {"user a list", R"({"user":["u1"],"token":")" + tail, false, "", ""},
      {"token a number", R"({"user":{"id":"u1"},"token":3})", false, "", ""},
      {"a list", R"([1,2])", false, "", ""},
      {"invalid UTF-8", "{\"user\":{\"id\":\"u\xff\"},\"token\":\"" + tail, false, "", ""},
      {"deep", std::string(100000, '[') + std::string(100000, ']'), false, "", ""},
  };

  // Made by hand because the session file is written before an app has run under this device name.
  std::filesystem::create_directories(t.dir() / "kept");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::WriteFileAtomic(t.dir() / "kept" / "session.json", std::string_view(row.text));
    std::unique_ptr<NetworkCloudApp> app;
    // Damaged text must be handled inside the constructor; an exception here would stop the
    // program at start-up.
    ASSERT_NO_THROW(app = App("kept"));
    ASSERT_EQ(static_cast<bool>(app->Auth().CurrentUser()), row.signedIn);
    if (!row.signedIn) continue;
    EXPECT_EQ(app->Auth().CurrentUser()->userId, row.userId);
    EXPECT_EQ(app->Auth().CurrentUser()->displayName, row.displayName);
  }
}

TEST_F(NetworkCloudTest, OrderedQueriesGoToTheServerAndKeepTheirOrder) {
  auto app = App();
  const std::string uid = SignIn(*app, google).second;
  // Ordered by s the scores are u2 (10), u3 (20), u1 (30), and the last two are u3 and u1. Key
  // order would put u1 first, so the expected sequence shows that the order by score survives the
  // reply.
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
  // A device name of its own gives this app no kept session, so the key is tested by a real
  // sign-in.
  auto wrong = App("b", "wrong-key");
  auto [o, uid] = SignIn(*wrong, google);
  EXPECT_EQ(o.status, TaskStatus::Faulted);
  EXPECT_NE(o.error.find("API key not valid"), std::string::npos) << o.error;

  // Only the session path is set; the key, project and addresses are left at their defaults.
  NetworkCloudConfig none;
  none.sessionFile = t.dir() / "c" / "session.json";
  NetworkCloudApp unconfigured(none);
  std::optional<DependencyStatus> status;
  unconfigured.CheckDependencies([&](DependencyStatus s) { status = s; });
  ASSERT_TRUE(Wait([&] { return status.has_value(); }));
  EXPECT_NE(*status, DependencyStatus::Available);
}

// ---------------------------------------------------------------- listeners

// What a listener heard, in order.
struct Heard {
  std::vector<std::pair<TaskOutcome, Snapshot>> calls;
  // The callback keeps a pointer to this object, so it must stay where it is for as long as the
  // listener may be called.
  ListenerCallback Callback() {
    return [this](const TaskOutcome& o, const Snapshot& s) { calls.emplace_back(o, s); };
  }
  size_t size() const { return calls.size(); }
  // Needs at least one call, since the back of an empty vector is undefined; the tests wait for
  // the size first.
  const Snapshot& last() const { return calls.back().second; }
};

// Lines the log received while it lives.
struct LogLines {
  // The sink points into this object, so the constructor and destructor must register and remove
  // it as a pair.
  LogLines() {
    token = platform::Log::AddSink([this](const platform::LogEntry& e) { lines.push_back(e.message); });
  }
  ~LogLines() { platform::Log::RemoveSink(token); }
  // Counts the lines that contain the text, so a line counts once even if the text occurs in it
  // twice.
  int Count(std::string_view part) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
  std::vector<std::string> lines;
  int token = 0;
};

// Starts each test with a signed-in app and the path of that user's own record. The app belongs to
// the derived class, so it is destroyed before the base's engine and server, which it uses.
class NetworkListenerTest : public NetworkCloudTest {
 protected:
  void SetUp() override {
    NetworkCloudTest::SetUp();
    app = App();
    uid = SignIn(*app, google).second;
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a valid
    // node path.
    ASSERT_FALSE(uid.empty());
    node = "users/" + uid;
  }
  // Steps frames for a while of wall-clock time (the server's streams are
  // threads of their own).
  void StepFor(std::chrono::milliseconds wall) {
    const auto until = std::chrono::steady_clock::now() + wall;
    while (std::chrono::steady_clock::now() < until) {
      t.Step();
      // The short sleep gives the server's threads time to run and keeps the loop from spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::unique_ptr<NetworkCloudApp> app;
  std::string uid, node;
};

TEST_F(NetworkListenerTest, AValueListenerHearsTheFirstSnapshotThenPutsAndPatches) {
  ASSERT_TRUE(Write(*app, node, Json{{"g", 1}, {"v", 1}}).done());
  Heard heard;
  const int id = app->Database().AddValueListener(node, heard.Callback());
  // Waiting for exactly one call before the next change keeps the steps apart; otherwise two
  // changes could arrive as one snapshot.
  ASSERT_TRUE(Wait([&] { return heard.size() == 1; }));
  EXPECT_EQ(heard.last().value, (Json{{"g", 1}, {"v", 1}}));
  EXPECT_EQ(heard.last().key, uid);

  // A write of this client, of a child, and a patch of the server's.
  ASSERT_TRUE(Write(*app, node + "/g", 5).done());
  // Only the child g was written, yet the listener gets the whole node with v unchanged.
  ASSERT_TRUE(Wait([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard.last().value, (Json{{"g", 5}, {"v", 1}}));
  // A patch merges: v is replaced, sih is added and g keeps its 5, where a put on the node would
  // have dropped g.
  server.Patch(node, Json{{"v", 2}, {"sih", {"hat"}}});
  ASSERT_TRUE(Wait([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard.last().value, (Json{{"g", 5}, {"v", 2}, {"sih", {"hat"}}}));
  // Removing the node is a null snapshot; a put of what is already there is no change.
  ASSERT_TRUE(Write(*app, node, Json()).done());
  ASSERT_TRUE(Wait([&] { return heard.size() == 4; }));
  EXPECT_FALSE(heard.last().Exists());
  // The event repeats the null that the listener already has. It is pushed as a raw stream event,
  // so it arrives without any change in the server's data.
  server.Push(node, LoopbackCloud::Event("put", {{"path", "/"}, {"data", nullptr}}));
  StepFor(std::chrono::milliseconds(200));
  EXPECT_EQ(heard.size(), 4u);
  for (auto& [o, snap] : heard.calls) EXPECT_TRUE(o.done()) << o.error;

  app->Database().RemoveListener(id);
  EXPECT_TRUE(Wait([&] { return server.OpenStreams() == 0; })) << "removing the listener closes its stream";
  // This write changes the value, so a listener that was still attached would hear a fifth call.
  ASSERT_TRUE(Write(*app, node, Json{{"g", 9}}).done());
  StepFor(std::chrono::milliseconds(100));
  EXPECT_EQ(heard.size(), 4u);
}

TEST_F(NetworkListenerTest, AChildAddedListenerHearsEachChildOnce) {
  ASSERT_TRUE(Write(*app, node, Json{{"a", 1}, {"b", 2}}).done());
  Heard heard;
  app->Database().AddChildAddedListener(node, heard.Callback());
  // Children that exist when the listener is added are reported too, one call each, in key order.
  ASSERT_TRUE(Wait([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard.calls[0].second.key, "a");
  EXPECT_EQ(heard.calls[1].second.key, "b");
  ASSERT_TRUE(Write(*app, node + "/c", Json{{"t", 3}}).done());
  ASSERT_TRUE(Wait([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard.last().key, "c");
  EXPECT_EQ(heard.last().value, (Json{{"t", 3}}));
  // A change of a child heard before, and the whole node put again: nothing new.
  ASSERT_TRUE(Write(*app, node + "/a", 10).done());
  // The put carries four children, but a, b and c have been heard before, so only d may cause a
  // call.
  ASSERT_TRUE(Write(*app, node, Json{{"a", 10}, {"b", 2}, {"c", {{"t", 3}}}, {"d", 4}}).done());
  ASSERT_TRUE(Wait([&] { return heard.size() == 4; }));
  StepFor(std::chrono::milliseconds(200));
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard.last().key, "d");
  // A reconnect sends the whole node again: still nothing new.
  server.DropStreams();
  // The first stream and its replacement make two. Waiting for the count ensures that the
  // reconnect has really taken place before silence is checked.
  EXPECT_TRUE(Wait([&] { return server.Count("stream") == 2; }));
  StepFor(std::chrono::milliseconds(200));
  EXPECT_EQ(heard.size(), 4u);
}

TEST_F(NetworkListenerTest, ADroppedStreamReconnectsWithABackOffThatGrowsAndResets) {
  LogLines log;
  // The narrow range of 0.5 to 1 second reaches its upper bound after one doubling, which keeps
  // the test short. The second device leaves the fixture's own app with its default delays.
  auto fast = App("b", LoopbackCloud::kKey, [](NetworkCloudConfig& c) {
    c.reconnectMinSeconds = 0.5;
    c.reconnectMaxSeconds = 1.0;
  });
  ASSERT_FALSE(SignIn(*fast, google).second.empty());
  Heard heard;
  fast->Database().AddValueListener(node, heard.Callback());
  ASSERT_TRUE(Wait([&] { return heard.size() == 1; }));

  // Dropped before any event of the new stream: 500 ms, then 1000 ms, then at most 1000 ms.
  for (int drop = 1; drop <= 3; ++drop) {
    const int streams = server.Count("stream");
    server.DropStreams();
    // Taken right after the drop. The client notices the loss no earlier than this, so the
    // measured gap cannot be shorter than the delay it chose.
    const double droppedAt = platform::Time::realtimeSinceStartup();
    ASSERT_TRUE(Wait([&] { return server.Count("stream") == streams + 1; })) << "drop " << drop;
    EXPECT_GE(platform::Time::realtimeSinceStartup() - droppedAt, drop == 1 ? 0.5 : 1.0) << "drop " << drop;
    // The new stream's first put: the same value, so the listener hears nothing.
    StepFor(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(log.Count("reconnecting in 500 ms"), 1);
  EXPECT_EQ(log.Count("reconnecting in 1000 ms"), 2);
  // Three reconnects each brought the unchanged value again and none of them reached the listener.
  EXPECT_EQ(heard.size(), 1u);

  // The stream works again, and an event resets the back-off.
  ASSERT_TRUE(Write(*app, node, Json{{"g", 7}}).done());
  // The changed value has to be heard before the next drop, since it is this event that takes the
  // delay back to its minimum.
  ASSERT_TRUE(Wait([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard.last().value, (Json{{"g", 7}}));
  server.DropStreams();
  // The second line with 500 ms shows the reset; without it the delay would have stayed at 1000
  // ms.
  ASSERT_TRUE(Wait([&] { return log.Count("reconnecting in 500 ms") == 2; }));
}

TEST_F(NetworkListenerTest, ARevokedCredentialIsRenewedAndTheListenerGoesOn) {
  LogLines log;
  Heard heard;
  app->Database().AddValueListener(node, heard.Callback());
  // Nothing has been written to the node, so the first call is the null snapshot of an absent
  // record.
  ASSERT_TRUE(Wait([&] { return heard.size() == 1; }));
  const int streams = server.Count("stream");
  // Written as raw stream text: an event line, a data line and the empty line that ends the event.
  server.Push(node, "event: auth_revoked\ndata: \"credential is no longer valid\"\n\n");
  ASSERT_TRUE(Wait([&] { return server.Count("stream") == streams + 1; })) << "listened again";
  EXPECT_EQ(log.Count("its credential expired; listening again with a renewed one"), 1);
  ASSERT_TRUE(Write(*app, node, Json{{"g", 11}}).done());
  // The renewed stream opens with the same null value, which is not heard, so the second call is
  // the write.
  ASSERT_TRUE(Wait([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard.calls.back().first.status, TaskStatus::Done);
  EXPECT_EQ(heard.last().value, (Json{{"g", 11}}));

  // The renewed stream worked, so a later expiry is renewed the same way.
  server.Push(node, "event: auth_revoked\ndata: \"again\"\n\n");
  ASSERT_TRUE(Wait([&] { return server.Count("stream") == streams + 2; }));
  EXPECT_EQ(heard.size(), 2u) << "the listener did not end";
}

TEST_F(NetworkListenerTest, CancelEndsTheListenerWithAnError) {
  struct Row {
    const char* event;
    const char* data;
    const char* code;
  };
  const Row rows[] = {
      {"cancel", "\"Permission denied\"", kErrorPermissionDenied},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    // Taken per row, so the check for a missing reconnect allows exactly the one stream this row
    // opens.
    const int before = server.Count("stream");
    Heard heard;
    app->Database().AddValueListener(node, heard.Callback());
    ASSERT_TRUE(Wait([&] { return heard.size() == 1; }));
    server.Push(node, std::string("event: ") + row.event + "\ndata: " + row.data + "\n\n");
    // The cancellation itself is delivered as a last call with an error, after the snapshot.
    ASSERT_TRUE(Wait([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard.calls.back().first.status, TaskStatus::Faulted);
    EXPECT_EQ(heard.calls.back().first.code, row.code) << heard.calls.back().first.error;
    EXPECT_TRUE(Wait([&] { return server.OpenStreams() == 0; }));
    // The write changes the record, so a listener that was still alive would have something to
    // hear.
    ASSERT_TRUE(Write(*app, node, Json{{"g", before}}).done());
    StepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(heard.size(), 2u) << "nothing after the end";
    EXPECT_EQ(server.Count("stream"), before + 1) << "no reconnect";
  }

  // A stream the rules refuse ends the same way, at once.
  Heard refused;
  app->Database().AddValueListener("users/someoneElse", refused.Callback());
  // The single call is the refusal; no snapshot comes before it.
  ASSERT_TRUE(Wait([&] { return refused.size() == 1; }));
  EXPECT_EQ(refused.calls[0].first.code, kErrorPermissionDenied);
}

TEST_F(NetworkListenerTest, MalformedLinesAndEventsAreLoggedAndSkipped) {
  LogLines log;
  Heard heard;
  app->Database().AddValueListener(node, heard.Callback());
  ASSERT_TRUE(Wait([&] { return heard.size() == 1; }));
  // In order: a line without a colon, a put with broken JSON, a put without a path, a patch whose
  // data is no object, an unknown event and a keep-alive. The last event ends its lines with CR LF
  // and splits its JSON over two data lines, which must be joined before parsing.
  server.Push(node,
              "this is no field\n"
              "event: put\ndata: {not json\n\n"
              "event: put\ndata: {\"data\": 1}\n\n"
              "event: patch\ndata: {\"path\": \"/\", \"data\": 5}\n\n"
              "event: surprise\ndata: {}\n\n"
              "event: keep-alive\ndata: null\n\n"
              "event: put\r\ndata: {\"path\": \"/g\",\r\ndata:  \"data\": 3}\r\n\r\n");
  ASSERT_TRUE(Wait([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard.last().value, (Json{{"g", 3}})) << "the good event after the bad ones";
  EXPECT_EQ(log.Count("malformed line skipped: this is no field"), 1);
  // Two puts are bad in different ways, one with unreadable JSON and one without a path, and both
  // are logged alike.
  EXPECT_EQ(log.Count("malformed \"put\" event skipped"), 2);
  EXPECT_EQ(log.Count("malformed \"patch\" event skipped"), 1);
  EXPECT_EQ(log.Count("unknown event \"surprise\""), 1);
  EXPECT_EQ(server.Count("stream"), 1) << "the stream stays open";
}

TEST_F(NetworkListenerTest, TheServerTimeOffsetListenerIsAnsweredHere) {
  Heard heard;
  // This path is served by the client itself: a number arrives although no stream is opened to the
  // server.
  app->Database().AddValueListener(".info/serverTimeOffset", heard.Callback());
  ASSERT_TRUE(Wait([&] { return heard.size() == 1; }));
  EXPECT_TRUE(heard.last().value.is_number());
  EXPECT_EQ(server.Count("stream"), 0);
}

TEST_F(NetworkListenerTest, AListenerCallbackCanSendRequestsAndRemoveWhatItHeard) {
  LogLines log;
  const std::string inbox = "user-messages/" + uid;
  ASSERT_TRUE(Write(*app, inbox + "/m1", Json{{"t", 1}, {"v", "a"}}).done());
  ASSERT_TRUE(Write(*app, inbox + "/m2", Json{{"t", 1}, {"v", "b"}}).done());
  std::vector<std::string> heard;
  std::vector<TaskOutcome> removed;
  // The callback sends a request while the listener is still delivering, so the client must accept
  // new work from inside its own callbacks. Each removal also changes the node being listened to,
  // and must not bring a child up again.
  app->Database().AddChildAddedListener(inbox, [&](const TaskOutcome& o, const Snapshot& s) {
    if (!o.done()) return;
    heard.push_back(s.key);
    app->Database().Remove(inbox + "/" + s.key, [&](const TaskOutcome& r) { removed.push_back(r); });
  });
  // Waits for the removals, not for the calls, because the requests sent from the callback finish
  // later.
  ASSERT_TRUE(Wait([&] { return removed.size() == 2; }));
  for (const TaskOutcome& r : removed) EXPECT_TRUE(r.done()) << r.error;
  EXPECT_EQ(heard, (std::vector<std::string>{"m1", "m2"}));
  // Removing the last child removes the inbox itself, so the path no longer holds an object.
  EXPECT_FALSE(platform::cloud::ReadAt(server.Tree(), inbox).is_object()) << server.Tree().dump();
  // A message that arrives while the listener is open goes the same way.
  server.WriteNode(inbox + "/m3", Json{{"t", 2}});
  ASSERT_TRUE(Wait([&] { return removed.size() == 3; }));
  EXPECT_TRUE(removed.back().done()) << removed.back().error;
  EXPECT_TRUE(Wait([&] { return !platform::cloud::ReadAt(server.Tree(), inbox + "/m3").is_object(); }));
  EXPECT_EQ(log.Count("could not be started"), 0);
}

TEST_F(NetworkListenerTest, AStreamThatClosesAfterItsSnapshotBacksOffLikeAnyDrop) {
  LogLines log;
  auto fast = App("b", LoopbackCloud::kKey, [](NetworkCloudConfig& c) {
    c.reconnectMinSeconds = 0.5;
    c.reconnectMaxSeconds = 2.0;
  });
  ASSERT_FALSE(SignIn(*fast, google).second.empty());
  ASSERT_TRUE(Write(*fast, node, Json{{"g", 3}}).done());
  // Set after the record is written, so the snapshot that precedes each close holds a real value.
  server.SetCloseStreamsAfterSnapshot(true);
  Heard heard;
  fast->Database().AddValueListener(node, heard.Callback());
  // Five streams mean four delays in between: 500, 1000, 2000 and 2000 ms. If a snapshot alone
  // reset the back-off, each of them would be 500 ms and the client would keep reconnecting at the
  // fastest rate.
  ASSERT_TRUE(Wait([&] { return server.Count("stream") >= 5; }));
  EXPECT_EQ(log.Count("reconnecting in 500 ms"), 1);
  EXPECT_EQ(log.Count("reconnecting in 1000 ms"), 1);
  EXPECT_GE(log.Count("reconnecting in 2000 ms"), 2) << "it grows to its bound and stays there";
  EXPECT_EQ(heard.size(), 1u) << "the same snapshot each time is heard once";
  EXPECT_EQ(heard.last().value, (Json{{"g", 3}}));
}

// Inputs nested far deeper than any record: refused with a logged error, never a crash.
std::string Nested(size_t depth, const std::string& inner = "1") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += inner;
  text.append(depth, '}');
  return text;
}

TEST_F(NetworkListenerTest, DeeplyNestedRepliesAndEventsAreRefusedAndLogged) {
  LogLines log;
  // A read reply 31,000 deep.
  server.SetRawReply(node + "/deep", Nested(31000));
  auto [o, snap] = Read(*app, Query::At(node + "/deep"));
  EXPECT_EQ(o.status, TaskStatus::Faulted);
  EXPECT_NE(o.error.find("nests deeper than"), std::string::npos) << o.error;
  EXPECT_FALSE(snap.Exists());
  // The refusal is logged once as well as returned to the caller.
  EXPECT_EQ(log.Count("refused"), 1);

  // Events: 60,000 levels of data, a path of 60,000 segments, and both just
  // past the bound; then a good event still goes through.
  Heard heard;
  app->Database().AddValueListener(node, heard.Callback());
  ASSERT_TRUE(Wait([&] { return heard.size() == 1; }));
  std::string longPath;
  for (int i = 0; i < 60000; ++i) longPath += "/a";
  // The path has 256 segments and the data adds one level, 257 in all. Path and data are counted
  // together, because both add depth to the stored value.
  std::string pastBound;
  for (int i = 0; i < 256; ++i) pastBound += "/a";
  server.Push(node, "event: put\ndata: {\"path\":\"/\",\"data\":" + Nested(60000) + "}\n\n");
  server.Push(node, "event: put\ndata: {\"path\":\"" + longPath + "\",\"data\":1}\n\n");
  server.Push(node, "event: put\ndata: {\"path\":\"" + pastBound + "\",\"data\":{\"b\":1}}\n\n");
  // The data is 1 + 255 = 256 levels deep and the path adds one more, so this patch too exceeds
  // the bound by one.
  server.Push(node, "event: patch\ndata: {\"path\":\"/x\",\"data\":{\"k\":" + Nested(255) + "}}\n\n");
  server.Push(node, LoopbackCloud::Event("put", {{"path", "/g"}, {"data", 8}}));
  ASSERT_TRUE(Wait([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard.last().value, (Json{{"g", 8}}));
  // The event with 60,000 levels of data is refused while being read. The other three parse well
  // enough and are refused by the combined count, which gives the 3 below.
  EXPECT_EQ(log.Count("too deeply nested \"put\" event skipped"), 1);
  EXPECT_EQ(log.Count("event nested deeper than 256 levels skipped"), 3);
  // Within the bound is fine.
  server.Push(node, LoopbackCloud::Event("put", {{"path", "/deep"}, {"data", Json::parse(Nested(200))}}));
  ASSERT_TRUE(Wait([&] { return heard.size() == 3; }));
  EXPECT_TRUE(heard.last().value.contains("deep"));
}

// ---------------------------------------------------------------- two devices

TEST_F(NetworkCloudTest, AStaleDeviceCannotOverwriteANewerRecord) {
  // Two device names give two apps with separate sessions, so each keeps its own idea of which
  // version it last saw.
  auto a = App("a"), b = App("b");
  const std::string uid = SignIn(*a, google).second;
  ASSERT_EQ(SignIn(*b, google).second, uid) << "one account on two devices";
  const std::string node = "users/" + uid;
  ASSERT_TRUE(Write(*a, node, Json{{"g", 10}, {"v", 1}}).done());
  ASSERT_TRUE(Read(*a, Query::At(node)).first.done());
  // After these reads both devices have seen the record with v 1, which is the base their next
  // writes are compared with.
  ASSERT_TRUE(Read(*b, Query::At(node)).first.done());
  // b saves first; a, still based on version 1, is refused and the record stays b's.
  ASSERT_TRUE(Write(*b, node, Json{{"g", 50}, {"v", 2}}).done());
  // The record holds v 2 by now and a also sends v 2. What refuses the write is that a has not
  // seen the stored record.
  const TaskOutcome stale = Write(*a, node, Json{{"g", 11}, {"v", 2}});
  EXPECT_EQ(stale.code, kErrorDataStale) << stale.error;
  // A higher v does not help, and the refusal itself teaches the device nothing: only a read
  // brings it up to date.
  EXPECT_EQ(Write(*a, node, Json{{"g", 12}, {"v", 3}}).code, kErrorDataStale) << "still stale until read again";
  EXPECT_EQ(platform::cloud::ReadAt(server.Tree(), node), (Json{{"g", 50}, {"v", 2}}));
  // Read again, a's write is based on b's record and goes in; b is stale now.
  auto [o, snap] = Read(*a, Query::At(node));
  ASSERT_TRUE(o.done());
  EXPECT_EQ(snap.value, (Json{{"g", 50}, {"v", 2}}));
  EXPECT_TRUE(Write(*a, node, Json{{"g", 60}, {"v", 3}}).done());
  // A successful write counts as having seen the result, so a device can save repeatedly without
  // reading in between.
  EXPECT_TRUE(Write(*a, node, Json{{"g", 61}, {"v", 4}}).done()) << "its own write is the version it knows";
  // The version b knows is the one from its own write of g 50; a has saved twice since then.
  EXPECT_EQ(Write(*b, node, Json{{"g", 70}, {"v", 3}}).code, kErrorDataStale);
  EXPECT_EQ(platform::cloud::ReadAt(server.Tree(), node), (Json{{"g", 61}, {"v", 4}}));
}

// ---------------------------------------------------------------- remote configuration

TEST_F(NetworkCloudTest, TheRemoteConfigurationFetchWaitsForTheReplyWithinItsBound) {
  struct Row {
    const char* name;
    std::string reply;
    int delayMs;
    bool done;
    Json active;  // after the fetch and Activate
  };
  const Json first{{"bonus", "3"}};
  // The rows build on each other: the second sets the bonus to 3 and the rows after it must leave
  // it so. The member with the value 7 is no text and is left out. A failed fetch keeps the active
  // values and counts as not done, while a reply without changes counts as done.
  const Row rows[] = {
      {"no template", R"({"state":"NO_TEMPLATE"})", 0, true, Json::object()},
      {"reply", R"({"entries":{"bonus":"3","skip":7},"state":"UPDATE"})", 0, true, first},
      {"slow reply past the bound", R"({"entries":{"bonus":"4"},"state":"UPDATE"})", 1500, false, first},
      {"invalid JSON", "{\"entries\":", 0, false, first},
      {"no change", R"({"state":"NO_CHANGE"})", 0, true, first},
  };
  // The bound of half a second lies well below the 1500 ms of the slow row.
  auto app = App("a", LoopbackCloud::kKey, [](NetworkCloudConfig& c) {
    c.projectId = "demo";
    c.fetchTimeoutSeconds = 0.5;
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.SetRemoteConfig(row.reply, row.delayMs);
    const int before = server.Count("fetch");
    std::optional<TaskOutcome> out;
    app->RemoteConfig().Fetch(0, [&](const TaskOutcome& o) { out = o; });
    // Three frames pass before the check, so a fetch that answered at once without waiting for the
    // server would be caught.
    t.Step(3);
    if (row.delayMs > 0) {
      EXPECT_FALSE(out.has_value()) << "no answer before the reply";
    }
    ASSERT_TRUE(Wait([&] { return out.has_value(); }));
    EXPECT_EQ(out->done(), row.done) << out->error;
    EXPECT_EQ(server.Count("fetch"), before + 1);
    // Called after failed fetches too: with nothing new fetched, activating must not empty or
    // replace what is active.
    app->RemoteConfig().Activate();
    EXPECT_EQ(app->RemoteConfigValues(), row.active);
  }
  EXPECT_EQ(server.LastFetchPath(), "/v1/projects/demo/namespaces/firebase:fetch");
  EXPECT_EQ(server.LastFetchBody().value("appId", ""), LoopbackCloud::kAppId);
  // The active values outlive the process.
  EXPECT_EQ(App()->RemoteConfigValues(), first);
}

}  // namespace
