// The local hosted services: the database rules of a deployment, two data
// folders sharing one cloud file, ordered queries, listeners, and the
// scripted fake's delivery (frames, worker thread, never).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/cloud/FakeCloud.h"
#include "platform/cloud/JsonTree.h"
#include "platform/cloud/LocalCloud.h"
#include "platform/storage/KeyValueStore.h"
#include "support/TestEngine.h"

#include <thread>

namespace {

using namespace platform::cloud;
using platform::Json;

// The dispatcher is one instance for the whole process, and the completions queued on it capture
// test locals by reference. Clearing it on both sides of a test keeps a late completion from
// running in the next test against variables that are gone.
struct LocalCloudTest : ::testing::Test {
  void SetUp() override { CloudDispatcher::Instance().Clear(); }
  void TearDown() override { CloudDispatcher::Instance().Clear(); }

  // Runs what the services posted until `pred` holds (bounded).
  template <class F>
  bool Pump(F pred) {
    // The predicate is tested before each drain, so a condition that already holds runs nothing
    // more. After 100 drains the wait ends and the last answer is returned, so a completion that
    // never comes fails the test and doesn't hang it.
    for (int i = 0; i < 100 && !pred(); ++i) CloudDispatcher::Instance().Drain();
    return pred();
  }
  // Every device opens the same cloud.db and keeps its session file in a folder of its own name.
  // Asking for the same name twice therefore reopens that device's session, as a second run of the
  // game would.
  std::unique_ptr<LocalCloudApp> Device(const std::string& name) {
    return std::make_unique<LocalCloudApp>(t.dir() / "shared" / "cloud.db", t.dir() / name / "cloud_session.json");
  }
  std::string SignIn(LocalCloudApp& app, const std::string& account) {
    // Three results are kept apart: no value means no answer yet, an empty text means the sign-in
    // failed or brought no user, and anything else is the user's id. Pump waits on has_value(), so
    // a refusal ends the wait too.
    std::optional<std::string> uid;
    app.Auth().SignInWithCredential(Credential{kProviderGoogle, account, {}, {}},
                                    [&](const TaskOutcome& o, const User* u) { uid = o.done() && u ? u->userId : ""; });
    EXPECT_TRUE(Pump([&] { return uid.has_value(); }));
    return uid.value_or("");
  }
  TaskOutcome Write(LocalCloudApp& app, const std::string& path, const Json& value) {
    std::optional<TaskOutcome> out;
    app.Database().Set(path, value, [&](const TaskOutcome& o) { out = o; });
    EXPECT_TRUE(Pump([&] { return out.has_value(); }));
    // Without an answer the expectation above has already failed; the stand-by fault lets the
    // caller go on comparing an outcome and not read an empty optional.
    return out.value_or(TaskOutcome::Fault("no answer"));
  }
  std::pair<TaskOutcome, Snapshot> Read(LocalCloudApp& app, const Query& q) {
    std::optional<std::pair<TaskOutcome, Snapshot>> out;
    app.Database().Get(q, [&](const TaskOutcome& o, const Snapshot& s) { out.emplace(o, s); });
    EXPECT_TRUE(Pump([&] { return out.has_value(); }));
    return out.value_or(std::make_pair(TaskOutcome::Fault("no answer"), Snapshot{}));
  }

  // The folder that all device paths are built under. As a fixture member it outlives the apps,
  // which are locals of the test bodies.
  testing_support::TestEngine t;
};

TEST_F(LocalCloudTest, TheRulesLetAClientReadAndWriteOnlyWhatIsItsOwn) {
  auto device = Device("a");
  // Run before the first sign-in on purpose: the session file doesn't exist yet, so no user is
  // signed in.
  EXPECT_EQ(Write(*device, "users/anyone", Json{{"g", 1}}).code, kErrorPermissionDenied) << "signed out";
  const std::string me = SignIn(*device, "alice@example.com");
  ASSERT_FALSE(me.empty());
  const std::string other = "someoneElse";

  struct Row {
    std::string path;
    bool write;
    Json value;
    bool allowed;
  };
  // The rows run in order against one store, so the read of the user's own record finds what the
  // row before it wrote. Scores can be read as a whole list while "users" cannot, and a message
  // may be added to another user's inbox that the sender cannot read.
  const std::vector<Row> rows = {
      {"users/" + me, true, Json{{"g", 5}, {"v", 1}}, true},
      {"users/" + me, false, {}, true},
      {"users/" + other, true, Json{{"g", 5}}, false},
      {"users/" + other, false, {}, false},
      {"users", false, {}, false},
      {"user-scores/" + me, true, Json{{"s", 10}}, true},
      {"user-scores/" + other, true, Json{{"s", 10}}, false},
      {"user-scores", false, {}, true},
      {"user-friends/" + me + "/f", true, Json{{"s", 1}}, true},
      {"user-friends/" + other, false, {}, false},
      {"user-messages/" + other + "/m1", true, Json{{"t", "gift"}, {"v", "1"}}, true},
      {"user-messages/" + other, false, {}, false},
      {"user-messages/" + me, false, {}, true},
      {"facebook-users/fb1", true, Json(me), true},
      {"facebook-users/fb2", true, Json(other), false},
      {"parameters/x", false, {}, true},
      {"parameters/x", true, Json(1), false},
      {"elsewhere", true, Json(1), false},
      {"users/a.b", true, Json(1), false},
  };
  for (const Row& row : rows) {
    const TaskOutcome o = row.write ? Write(*device, row.path, row.value) : Read(*device, Query::At(row.path)).first;
    EXPECT_EQ(o.done(), row.allowed) << (row.write ? "write " : "read ") << row.path;
    // A refusal has to be a denied permission; a fault would also make done() false and would
    // otherwise pass for a rule at work.
    if (!row.allowed) EXPECT_EQ(o.code, kErrorPermissionDenied) << row.path;
  }
  EXPECT_EQ(Read(*device, Query::At(".info/serverTimeOffset")).second.value, Json(0));

  device->Auth().SignOut();
  EXPECT_FALSE(Write(*device, "users/" + me, Json{{"g", 6}}).done()) << "signed out again";
}

TEST_F(LocalCloudTest, TwoDataFoldersOnOneCloudFileShareAccountsAndRecords) {
  auto phone = Device("phone");
  auto tablet = Device("tablet");
  const std::string uid = SignIn(*phone, "alice@example.com");
  // "sih" is sent as null on purpose: the tablet's read below must come back with "g" and "v"
  // alone.
  ASSERT_TRUE(Write(*phone, "users/" + uid, Json::parse(R"({"g":250,"sih":null,"v":3})")).done());
  EXPECT_EQ(SignIn(*tablet, "alice@example.com"), uid) << "the same account on the second device";
  auto [o, snap] = Read(*tablet, Query::At("users/" + uid));
  ASSERT_TRUE(o.done());
  EXPECT_EQ(snap.value, Json::parse(R"({"g":250,"v":3})")) << "a null key is no node";

  // Each device keeps its own signed-in user across runs.
  auto phoneAgain = Device("phone");
  // No sign-in happens on this second app object. Its user can only come from the session file the
  // first "phone" left, while "laptop" below has no such file and so no user, although the cloud
  // file knows the account.
  ASSERT_TRUE(phoneAgain->Auth().CurrentUser());
  EXPECT_EQ(phoneAgain->Auth().CurrentUser()->userId, uid);
  EXPECT_FALSE(Device("laptop")->Auth().CurrentUser());
}

TEST_F(LocalCloudTest, LinkingACredentialOfAnotherAccountIsRefusedAsInUse) {
  auto device = Device("a");
  const std::string bob = SignIn(*device, "bob@example.com");
  // The second sign-in on the same device makes alice the current user, so both links below are
  // tried on her account.
  const std::string alice = SignIn(*device, "alice@example.com");
  ASSERT_NE(bob, alice);
  std::optional<TaskOutcome> linked;
  // This credential already opened bob's account above, so alice cannot take it as well.
  device->Auth().LinkWithCredential(Credential{kProviderGoogle, "bob@example.com", {}, {}},
                                    [&](const TaskOutcome& o, const User*) { linked = o; });
  ASSERT_TRUE(Pump([&] { return linked.has_value(); }));
  EXPECT_EQ(linked->code, kErrorCredentialInUse);

  std::optional<TaskOutcome> added;
  device->Auth().LinkWithCredential(Credential{kProviderFacebook, {}, "fb-alice", {}},
                                    [&](const TaskOutcome& o, const User*) { added = o; });
  ASSERT_TRUE(Pump([&] { return added.has_value(); }));
  EXPECT_TRUE(added->done());
  // One provider from the Google sign-in and one from the Facebook link. A count of 2 also shows
  // that the refused link left nothing behind.
  EXPECT_EQ(device->Auth().CurrentUser()->providerData.size(), 2u);
}

TEST_F(LocalCloudTest, OrderedQueriesKeepTheirOrderAndLimits) {
  auto device = Device("a");
  const std::string me = SignIn(*device, "alice@example.com");
  Json scores = Json::object();
  scores["u1"] = {{"s", 30}};
  scores["u2"] = {{"s", 10}};
  scores["u3"] = {{"s", 20}};
  scores["u4"] = {{"s", 40}};
  // Built without a query, so the children come in key order, u1 to u4, whatever their scores.
  Snapshot all = MakeSnapshot("user-scores", scores);
  Query top;
  top.path = "user-scores";
  top.orderByChild = "s";
  // Ordered by "s" the children are u2 (10), u3 (20), u1 (30), u4 (40). The last two are u1 and
  // u4, still in ascending order.
  top.limitToLast = 2;
  auto keys = [](const Snapshot& s) {
    std::vector<std::string> k;
    for (const auto& c : s.children) k.push_back(c.key);
    return k;
  };
  EXPECT_EQ(keys(MakeSnapshot("user-scores", scores, &top)), (std::vector<std::string>{"u1", "u4"}));
  Query upper = top;
  // The lower bound is inclusive: u3 with exactly 20 stays in. Three children remain, fewer than
  // the limit of 10, so none is cut.
  upper.startAt = Json(20);
  upper.limitToLast = 10;
  EXPECT_EQ(keys(MakeSnapshot("user-scores", scores, &upper)), (std::vector<std::string>{"u3", "u1", "u4"}));
  Query lower = top;
  // This copy keeps the limit of 2 from `top`. The bound of 20 leaves u2 and u3, just as many as
  // the limit allows.
  lower.endAt = Json(20);
  EXPECT_EQ(keys(MakeSnapshot("user-scores", scores, &lower)), (std::vector<std::string>{"u2", "u3"}));
  EXPECT_EQ(keys(all), (std::vector<std::string>{"u1", "u2", "u3", "u4"}));

  // The same through the local database.
  ASSERT_TRUE(Write(*device, "user-scores/" + me, Json{{"s", 99}}).done());
  auto [o, snap] = Read(*device, top);
  ASSERT_TRUE(o.done());
  // The scores above were never stored; the database holds just the one written here, so a limit
  // of 2 yields a single child.
  ASSERT_EQ(snap.children.size(), 1u);
  EXPECT_EQ(snap.children[0].key, me);
}

TEST_F(LocalCloudTest, ChildAddedListenersReportPresentAndNewChildrenOnce) {
  auto device = Device("a");
  const std::string me = SignIn(*device, "alice@example.com");
  ASSERT_TRUE(Write(*device, "user-messages/" + me + "/m1", Json{{"t", "a"}, {"v", "1"}}).done());
  std::vector<std::string> seen;
  // The listener is added while m1 is already stored, so m1 has to be reported from what is
  // present and m2 from a later write.
  const int id = device->Database().AddChildAddedListener(
      "user-messages/" + me, [&](const TaskOutcome& o, const Snapshot& s) {
        if (o.done()) seen.push_back(s.key);
      });
  Pump([&] { return seen.size() >= 1; });
  ASSERT_TRUE(Write(*device, "user-messages/" + me + "/m2", Json{{"t", "b"}, {"v", "2"}}).done());
  Pump([&] { return seen.size() >= 2; });
  // Writing null removes m1. The extra drains after it give a wrong event for the removal time to
  // show up in `seen`.
  ASSERT_TRUE(Write(*device, "user-messages/" + me + "/m1", Json()).done());
  for (int i = 0; i < 5; ++i) CloudDispatcher::Instance().Drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"m1", "m2"}));
  // The callback holds `seen` by reference, and `seen` is destroyed before the device, so the
  // listener goes first.
  device->Database().RemoveListener(id);
}

TEST_F(LocalCloudTest, ABrokenCloudEntryFailsItsRequestsAndIsKept) {
  // A whole-tree entry of an earlier build, cut short: never read as an empty tree that
  // the next write would put in its place.
  {
    // The block closes this store before the app opens the same file, and the flush puts the entry
    // on disk by then.
    auto store = platform::KeyValueStore::OpenFile(t.dir() / "shared" / "cloud.db");
    store->SetString("db", "[not an object");
    store->Flush();
  }
  auto device = Device("a");
  std::optional<bool> signedIn;
  device->Auth().SignInAnonymously([&](const TaskOutcome& o, const User*) { signedIn = o.done(); });
  ASSERT_TRUE(Pump([&] { return signedIn.has_value(); }));
  // The broken entry is the database's, yet an anonymous sign-in fails too: no request is served
  // from a file whose tree cannot be read.
  EXPECT_FALSE(*signedIn);
  auto store = platform::KeyValueStore::OpenFile(t.dir() / "shared" / "cloud.db");
  EXPECT_EQ(store->GetString("db"), "[not an object");
}

TEST(JsonTree, WritesBuildAndPruneTheTree) {
  Json root = Json::object();
  WriteAt(root, "a/b/c", Json(1));
  WriteAt(root, "a/d", Json("x"));
  EXPECT_EQ(ReadAt(root, "a/b/c"), Json(1));
  // Removing "c" leaves "b" empty, so "b" goes as well; "a" stays because it still holds "d".
  WriteAt(root, "a/b/c", Json());
  EXPECT_EQ(root, Json::parse(R"({"a":{"d":"x"}})")) << "an emptied parent goes";
  WriteAt(root, "a/d/e", Json(2));
  EXPECT_EQ(ReadAt(root, "a/d"), Json::parse(R"({"e":2})")) << "a write below a value replaces it";
  WriteAt(root, "l", Json::parse("[\"p\",\"q\"]"));
  // A numeric segment picks a list element by its position from zero, so "l/1" is the second one.
  EXPECT_EQ(ReadAt(root, "l/1"), Json("q"));
}

// ---------------------------------------------------------------- the fake

TEST(FakeCloud, ScriptsDelayCancelFaultAndMarshalWorkerDeliveries) {
  // This test has no fixture to empty the shared dispatcher, so it does so itself.
  CloudDispatcher::Instance().Clear();
  FakeCloudApp fake;
  struct Row {
    const char* name;
    FakeScript script;
    int framesUntil;  // drains until the completion; -1 never
    TaskStatus status;
  };
  const Row rows[] = {
      {"default", {}, 1, TaskStatus::Done},
      {"after 5 frames", FakeScript::After(5), 5, TaskStatus::Done},
      {"cancelled", FakeScript::Cancelled(), 1, TaskStatus::Cancelled},
      {"faulted", FakeScript::Faulted("broken"), 1, TaskStatus::Faulted},
      {"worker", FakeScript::Worker(), 1, TaskStatus::Done},
      {"never", FakeScript::Never(), -1, TaskStatus::Done},
  };
  const std::thread::id mainThread = std::this_thread::get_id();
  for (const Row& row : rows) {
    // The script is set under the name of the method called below and is replaced for each row.
    fake.Script("SignInAnonymously", row.script);
    std::optional<TaskOutcome> got;
    std::thread::id deliveredOn;
    fake.SignInAnonymously([&](const TaskOutcome& o, const User*) {
      got = o;
      deliveredOn = std::this_thread::get_id();
    });
    EXPECT_FALSE(got) << row.name << ": never inside the call";
    int frames = 0;
    // Twenty drains are well above the longest delay in the table, 5, so a completion still
    // missing afterwards counts as never coming.
    while (!got && frames < 20) {
      CloudDispatcher::Instance().Drain();
      ++frames;
    }
    if (row.framesUntil < 0) {
      EXPECT_FALSE(got) << row.name;
      continue;
    }
    ASSERT_TRUE(got) << row.name;
    EXPECT_EQ(frames, row.framesUntil) << row.name;
    EXPECT_EQ(got->status, row.status) << row.name;
    // Holds for the worker row too: its completion is run by Drain on the test's thread and not on
    // the thread it was made on.
    EXPECT_EQ(deliveredOn, mainThread) << row.name;
  }
}

}  // namespace
