// What the local cloud file holds and what it refuses: hostile trees (deep, wrongly
// typed, cut short), rows that do not read, versions of a user record, the social-id
// rule, the database root, and the shipped deployment rules the store applies.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "platform/cloud/JsonTree.h"
#include "platform/cloud/LocalCloud.h"
#include "lumafox_paths.h"
#include "platform/core/Log.h"
#include "support/TestEngine.h"

namespace {

using namespace platform::cloud;
using platform::Json;

// Builds a list inside a list `depth` times around the leaf: Nested(2) is "[[1]]". The text is 2 *
// depth + 1 characters long for the default leaf.
std::string Nested(size_t depth, const std::string& leaf = "1") {
  return std::string(depth, '[') + leaf + std::string(depth, ']');
}

// Empties the process-wide dispatcher around each test, then works on the cloud file from two
// sides: through apps made by Device, and through raw SQLite rows that the apps had no part in
// writing.
struct LocalStoreDataTest : ::testing::Test {
  void SetUp() override { CloudDispatcher::Instance().Clear(); }
  void TearDown() override { CloudDispatcher::Instance().Clear(); }

  template <class F>
  bool Pump(F pred) {
    for (int i = 0; i < 100 && !pred(); ++i) CloudDispatcher::Instance().Drain();
    return pred();
  }
  std::filesystem::path CloudFile() const { return t.dir() / "shared" / "cloud.db"; }
  // A `root` names the node under which the app's database keeps the game's nodes; left empty,
  // they lie at the top.
  std::unique_ptr<LocalCloudApp> Device(const std::string& name, const std::string& root = {}) {
    return std::make_unique<LocalCloudApp>(CloudFile(), t.dir() / name / "cloud_session.json", root);
  }
  std::string SignIn(LocalCloudApp& app, const std::string& account) {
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
    return out.value_or(TaskOutcome::Fault("no answer"));
  }
  // Hands over text, not a parsed value, so broken JSON and bad UTF-8 reach the store's own check.
  // Write cannot do this, as its Json argument is already a well-formed tree.
  TaskOutcome WriteText(LocalCloudApp& app, const std::string& path, const std::string& text) {
    std::optional<TaskOutcome> out;
    app.Database().SetRawJson(path, text, [&](const TaskOutcome& o) { out = o; });
    EXPECT_TRUE(Pump([&] { return out.has_value(); }));
    return out.value_or(TaskOutcome::Fault("no answer"));
  }
  // The value alone doesn't tell an absent node from a failed read, since both can be null; the
  // outcome has to be checked for that.
  std::pair<TaskOutcome, Json> Read(LocalCloudApp& app, const std::string& path) {
    std::optional<std::pair<TaskOutcome, Json>> out;
    app.Database().Get(Query::At(path), [&](const TaskOutcome& o, const Snapshot& s) { out.emplace(o, s.value); });
    EXPECT_TRUE(Pump([&] { return out.has_value(); }));
    return out.value_or(std::make_pair(TaskOutcome::Fault("no answer"), Json()));
  }
  // Puts a row into the file as another program (or a damaged disk) might have left it.
  void PutRow(const std::string& key, const std::string& value) {
    // SQLite creates a missing file but not the folders above it.
    std::filesystem::create_directories(CloudFile().parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(CloudFile().c_str(), &db), SQLITE_OK);
    // Needed when a test places rows before any app has opened the file; with the table already
    // there it does nothing. An assertion that fails here leaves this helper only, not the calling
    // test.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS key_values (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
                           "NULL, value NOT NULL) WITHOUT ROWID",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // The key is the primary key, so a row the app wrote earlier is overwritten in place.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO key_values VALUES (?1, 0, ?2)", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // The length is passed explicitly and the text is bound as it stands, so cut or malformed
    // values arrive in the file unchanged.
    sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  std::optional<std::string> GetRow(const std::string& key) {
    sqlite3* db = nullptr;
    if (sqlite3_open(CloudFile().c_str(), &db) != SQLITE_OK) return std::nullopt;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM key_values WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<std::string> out;
    // The column's text belongs to the statement and is gone once it is finalized, so it is copied
    // out here. With no such row the result stays empty.
    if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
  }

  testing_support::TestEngine t;
};

TEST(JsonTreeTest, DeepValuesAreWalkedWithoutRecursion) {
  // 60,000 levels: a recursive walk would overflow the stack.
  Json deep = Json::object();
  Json* at = &deep;
  // Assigning returns a reference to the object just stored, so `at` moves one level down on each
  // turn and the chain grows without recursion here either.
  for (int i = 0; i < 60000; ++i) at = &((*at)["k"] = Json::object());
  (*at)["leaf"] = 1;
  Json tree;
  WriteAt(tree, "a/b", deep);
  EXPECT_TRUE(tree["a"]["b"].contains("k"));
  // A snapshot copies its value once and its direct children once, however deep.
  Json bounded = Json::object();
  at = &bounded;
  // The comparison of values below recurses one level at a time, which 200 levels bear easily.
  for (int i = 0; i < 200; ++i) at = &((*at)["k"] = Json::object());
  const Snapshot snap = MakeSnapshot("a", Json{{"b", bounded}});
  ASSERT_EQ(snap.children.size(), 1u);
  EXPECT_EQ(snap.children[0].value, bounded);
  EXPECT_TRUE(snap.children[0].children.empty()) << "a child's own children are not copied again";
  // Null leaves deep down prune the whole chain away.
  Json hollow = Json::object();
  at = &hollow;
  for (int i = 0; i < 60000; ++i) at = &((*at)["k"] = Json::object());
  (*at)["leaf"] = nullptr;
  // The null leaf empties its parent, which empties the next one up, through all 60,000 levels,
  // until the value itself is null.
  EXPECT_TRUE(Pruned(hollow).is_null());
  // A path of 60,000 segments is written and removed again.
  std::string path;
  for (int i = 0; i < 60000; ++i) path += "s/";
  Json wide;
  WriteAt(wide, path, Json(1));
  EXPECT_EQ(ReadAt(wide, path), Json(1));
  // No segment has a sibling, so removing the leaf prunes every parent and the root ends as null,
  // not as an empty object.
  WriteAt(wide, path, Json());
  EXPECT_TRUE(wide.is_null());
}

TEST(JsonTreeTest, OutsideTextIsBoundedBeforeItIsParsed) {
  struct Case {
    std::string text;
    bool reads;
  };
  // The bound lies at 256 levels: 256 is still read and 257 is not. The two texts full of brackets
  // nest only one level deep, so a plain count of brackets would refuse them wrongly.
  const Case cases[] = {
      {Nested(256), true},
      {Nested(257), false},
      {Nested(31000), false},
      {"{\"a\":\"[[[[[[\"}", true},          // brackets inside a text do not count
      {"{\"a\":\"\\\"[[[[\"}", true},        // nor after an escaped quote
      {"{\"a\":1", false},                  // cut short
      {"{\"a\":\"\xff\xfe\"}", false},      // not UTF-8
  };
  for (const Case& c : cases) {
    std::string error;
    // Only the start of the text goes into a failure message; the longest case has 62,001
    // characters.
    EXPECT_EQ(ParseBounded(c.text, error).has_value(), c.reads) << c.text.substr(0, 40);
    if (!c.reads) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST_F(LocalStoreDataTest, HostileValuesAreRefusedAndTheStoreKeepsWorking) {
  auto app = Device("a");
  const std::string uid = SignIn(*app, "alice@example.com");
  ASSERT_TRUE(Write(*app, "users/" + uid, Json{{"g", 1}, {"v", 1}}).done());
  struct Case {
    const char* name;
    std::string text;
  };
  // The two deep records carry version 2 over the stored 1, so the version rule would let them
  // pass. The expected fault therefore comes from the depth and not from a denied permission.
  const Case cases[] = {
      {"a record nested 31,000 deep", "{\"g\":" + Nested(31000) + ",\"v\":2}"},
      {"a record nested 8,000 deep", "{\"g\":" + Nested(8000) + ",\"v\":2}"},
      {"text that is no JSON", "{\"g\":"},
      {"text that is not UTF-8", "{\"g\":\"\xc3\x28\",\"v\":2}"},
  };
  for (const Case& c : cases) {
    const TaskOutcome o = WriteText(*app, "users/" + uid, c.text);
    EXPECT_EQ(o.status, TaskStatus::Faulted) << c.name;
  }
  // A message nested deeper than the bound, written as a value, is refused the same way.
  Json deep = Json::object();
  Json* at = &deep;
  // A value built in memory never passes through the text parser, so the bound of 256 levels has
  // to be applied to it on this way in as well.
  for (int i = 0; i < 1000; ++i) at = &((*at)["t"] = Json::object());
  EXPECT_EQ(Write(*app, "user-messages/" + uid + "/m1", deep).status, TaskStatus::Faulted);
  auto [o, record] = Read(*app, "users/" + uid);
  EXPECT_TRUE(o.done());
  // The record written first is still whole after all the refusals, and the store still answers.
  EXPECT_EQ(record, (Json{{"g", 1}, {"v", 1}}));
}

TEST_F(LocalStoreDataTest, ADeepMessageLeftInTheFileIsHeardWithoutAValueAndCanBeRemoved) {
  std::string uid;
  {
    // The block ends this app before the row is put into the file behind its back. The app made
    // afterwards under the same name finds the session file and needs no new sign-in.
    auto app = Device("a");
    uid = SignIn(*app, "alice@example.com");
    ASSERT_TRUE(Write(*app, "user-messages/" + uid + "/good", Json{{"t", "gift"}, {"v", "5"}}).done());
  }
  // Each message is a row of its own under "db/" and its path, which is why one unreadable message
  // can sit beside a good one.
  PutRow("db/user-messages/" + uid + "/bad", Nested(31000));
  auto app = Device("a");
  std::map<std::string, Json> heard;
  app->Database().AddChildAddedListener("user-messages/" + uid, [&](const TaskOutcome& o, const Snapshot& s) {
    if (o.done()) heard[s.key] = s.value;
  });
  // The unreadable message must be announced as well, by its key and with a null value; left out,
  // its owner would never learn which key to remove.
  ASSERT_TRUE(Pump([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard["good"], (Json{{"t", "gift"}, {"v", "5"}}));
  EXPECT_TRUE(heard["bad"].is_null());
  // Removing needs only the key, so it works although the value cannot be read.
  EXPECT_TRUE(Write(*app, "user-messages/" + uid + "/bad", Json()).done());
  EXPECT_FALSE(GetRow("db/user-messages/" + uid + "/bad").has_value());
  auto [o, inbox] = Read(*app, "user-messages/" + uid);
  EXPECT_TRUE(o.done());
  EXPECT_EQ(inbox, (Json{{"good", {{"t", "gift"}, {"v", "5"}}}}));
}

TEST_F(LocalStoreDataTest, ARecordThatDoesNotReadFailsItsRequestsAndIsKeptWhileOthersStayReadable) {
  auto a = Device("a");
  const std::string alice = SignIn(*a, "alice@example.com");
  ASSERT_TRUE(Write(*a, "users/" + alice, Json{{"g", 7}, {"v", 3}}).done());
  auto b = Device("b");
  const std::string bob = SignIn(*b, "bob@example.com");
  ASSERT_TRUE(Write(*b, "users/" + bob, Json{{"g", 1}, {"v", 1}}).done());
  const std::string cut = "{\"g\":7,\"v";
  // The row changes while both apps are open, so the requests below have to go to the file and not
  // to something remembered from the earlier write.
  PutRow("db/users/" + alice, cut);

  auto [read, value] = Read(*a, "users/" + alice);
  EXPECT_EQ(read.status, TaskStatus::Faulted) << "never taken for an absent record";
  // If the unreadable record were taken for a missing one, this write would succeed as a first
  // version and destroy what is left of it.
  EXPECT_EQ(Write(*a, "users/" + alice, Json{{"g", 0}, {"v", 1}}).status, TaskStatus::Faulted);
  EXPECT_EQ(GetRow("db/users/" + alice), cut);
  // Bob's record is a row of its own, so damage to alice's must not stop him from reading or
  // writing.
  EXPECT_TRUE(Write(*b, "users/" + bob, Json{{"g", 2}, {"v", 2}}).done());
  auto [bobRead, bobRecord] = Read(*b, "users/" + bob);
  EXPECT_EQ(bobRecord, (Json{{"g", 2}, {"v", 2}}));
}

TEST_F(LocalStoreDataTest, WronglyTypedAccountsReadAsDefaultsWithoutThrowing) {
  const std::string uid = "Uhostile";
  struct Case {
    const char* name;
    std::string account;
    std::string displayName;
  };
  // Each field is read for itself: one of the wrong kind takes its default and leaves the others
  // alone, so a text in "anonymous" doesn't cost the name "Al". Only a wrong name, or an account
  // that is no object, yields an empty one.
  const Case cases[] = {
      {"a number for a name", R"({"displayName": 5, "providers": []})", ""},
      {"an object for the list", R"({"displayName": "Al", "providers": {"a": 1}})", "Al"},
      {"a text for a flag", R"({"displayName": "Al", "anonymous": "yes"})", "Al"},
      {"providers of the wrong kind", R"({"displayName": "Al", "providers": [1, "x", {"uid": 3}]})", "Al"},
      {"a list for the account", R"([1, 2])", ""},
  };
  for (const Case& c : cases) {
    PutRow("auth/user/" + uid, c.account);
    std::filesystem::create_directories(t.dir() / "h");
    // Writing the session file by hand makes the app start signed in as this user without any
    // sign-in. The temporary stream closes at the end of the statement, so the file is complete
    // before the app reads it.
    std::ofstream(t.dir() / "h" / "cloud_session.json") << R"({"uid": ")" + uid + R"("})";
    auto app = Device("h");
    std::optional<User> user;
    EXPECT_NO_THROW(user = app->Auth().CurrentUser()) << c.name;
    // The user is there even when the account is a list: the session says who is signed in, and
    // the account row only fills in the details.
    ASSERT_TRUE(user.has_value()) << c.name;
    EXPECT_EQ(user->displayName, c.displayName) << c.name;
  }
  // A name that is not UTF-8 is kept, not thrown out of the write.
  auto app = Device("h");
  std::optional<TaskOutcome> done;
  // 0xFF can never occur in UTF-8, and by default the JSON library throws when it is asked to
  // write such text out.
  EXPECT_NO_THROW(app->Auth().UpdateProfile("Al\xff", "", [&](const TaskOutcome& o) { done = o; }));
  ASSERT_TRUE(Pump([&] { return done.has_value(); }));
  EXPECT_TRUE(done->done());
}

TEST_F(LocalStoreDataTest, AUserRecordIsReplacedOnlyByAHigherVersion) {
  auto a = Device("a");
  const std::string uid = SignIn(*a, "alice@example.com");
  auto b = Device("b");
  ASSERT_EQ(SignIn(*b, "alice@example.com"), uid);
  struct Case {
    Json record;
    bool kept;
  };
  // The stored version goes from 5 to 6 and then to 9. A record with version 6 is refused once 6
  // is stored, as equal is not higher; 4 and a record without a version fail too, and 9 passes
  // because versions may skip.
  const Case cases[] = {
      {Json{{"g", 10}, {"v", 5}}, true},   // nothing stored yet
      {Json{{"g", 11}, {"v", 6}}, true},   // the next version
      {Json{{"g", 99}, {"v", 6}}, false},  // another device's write from the same record
      {Json{{"g", 99}, {"v", 4}}, false},  // an older record
      {Json{{"g", 99}}, false},            // no version at all
      {Json{{"g", 12}, {"v", 9}}, true},   // a chosen record, above both
  };
  Json expected;
  bool useA = true;
  for (const Case& c : cases) {
    const TaskOutcome o = Write(useA ? *a : *b, "users/" + uid, c.record);
    // The devices take turns, so the version is compared with what the other one stored and not
    // with the writer's own last record.
    useA = !useA;
    EXPECT_EQ(o.done(), c.kept) << c.record.dump();
    if (!c.kept) {
      EXPECT_EQ(o.code, kErrorPermissionDenied);
    }
    if (c.kept) expected = c.record;
    // Device a reads after every attempt, refused ones included: a refusal must leave the last
    // kept record, here `expected`, untouched.
    EXPECT_EQ(Read(*a, "users/" + uid).second, expected) << c.record.dump();
  }
  // The stored version is 9 and this write leaves it at 9, which is not higher.
  EXPECT_TRUE(Write(*a, "users/" + uid + "/g", Json(5)).code == kErrorPermissionDenied)
      << "a change below the record keeps its version, so it is no newer";
  EXPECT_TRUE(Write(*a, "users/" + uid, Json()).done()) << "the owner may remove the record";
}

TEST_F(LocalStoreDataTest, ASocialIdIsClaimedOnlyWhenFreeOrOwn) {
  auto a = Device("a");
  const std::string alice = SignIn(*a, "alice@example.com");
  auto b = Device("b");
  const std::string bob = SignIn(*b, "bob@example.com");
  EXPECT_TRUE(Write(*a, "facebook-users/fb1", Json(alice)).done());
  // The link must be free or the writer's own, and the value must name the writer. This breaks the
  // first condition; "fb2" below is free but breaks the second.
  EXPECT_EQ(Write(*b, "facebook-users/fb1", Json(bob)).code, kErrorPermissionDenied) << "claiming another's";
  EXPECT_EQ(Write(*b, "facebook-users/fb1", Json()).code, kErrorPermissionDenied) << "removing another's";
  EXPECT_EQ(Write(*b, "facebook-users/fb2", Json(alice)).code, kErrorPermissionDenied) << "naming another uid";
  // Neither the refused claim nor the refused removal has changed the link, and bob may read it
  // although it isn't his.
  EXPECT_EQ(Read(*b, "facebook-users/fb1").second, Json(alice));
  EXPECT_TRUE(Write(*a, "facebook-users/fb1", Json()).done());
  EXPECT_TRUE(Write(*b, "facebook-users/fb1", Json(bob)).done()) << "free again";
  // Others may add a message to an inbox, never replace or remove one there.
  EXPECT_TRUE(Write(*b, "user-messages/" + alice + "/m1", Json{{"t", "gift"}}).done());
  EXPECT_EQ(Write(*b, "user-messages/" + alice + "/m1", Json{{"t", "other"}}).code, kErrorPermissionDenied);
  // The right to add holds for one message key at a time. Writing the inbox node itself would
  // replace every message in it, so it is refused even though "m2" is new.
  EXPECT_EQ(Write(*b, "user-messages/" + alice, Json{{"m2", {{"t", "x"}}}}).code, kErrorPermissionDenied);
  EXPECT_TRUE(Write(*a, "user-messages/" + alice + "/m1", Json()).done());
}

TEST_F(LocalStoreDataTest, TheDatabaseRootHoldsTheGamesNodes) {
  auto app = Device("a", "game");
  const std::string uid = SignIn(*app, "alice@example.com");
  EXPECT_TRUE(Write(*app, "game/users/" + uid, Json{{"g", 3}, {"v", 1}}).done());
  EXPECT_EQ(Read(*app, "game/users/" + uid).second, (Json{{"g", 3}, {"v", 1}}));
  // With the root set to "game", the same node without the prefix matches no rule and is refused.
  EXPECT_EQ(Write(*app, "users/" + uid, Json{{"g", 3}, {"v", 1}}).code, kErrorPermissionDenied);
  // The account settings' root reaches the store through the app.
  auto plain = Device("b");
  SignIn(*plain, "alice@example.com");
  // This app was built without a root and is already signed in; the root set now must apply to the
  // next request.
  plain->SetDatabaseRootPath("game");
  EXPECT_EQ(Read(*plain, "game/users/" + uid).second, (Json{{"g", 3}, {"v", 1}}));
}

TEST_F(LocalStoreDataTest, AFileOfEarlierBuildsIsSplitIntoRows) {
  // The link's key joins provider and account with "|", and it leads to "Uold". Signing in with
  // that account must find the old user and not create a new one.
  PutRow("auth", R"({"users": {"Uold": {"displayName": "Old", "providers": []}}, "links": {"google.com|old@example.com": "Uold"}})");
  PutRow("db", R"({"users": {"Uold": {"g": 4, "v": 2}}, "user-scores": {"Uold": {"s": 9}}})");
  auto app = Device("a");
  EXPECT_EQ(SignIn(*app, "old@example.com"), "Uold");
  EXPECT_EQ(Read(*app, "users/Uold").second, (Json{{"g", 4}, {"v", 2}}));
  EXPECT_EQ(Read(*app, "user-scores").second, (Json{{"Uold", {{"s", 9}}}}));
  // The whole-tree row goes once its records have rows of their own, so one copy of the data
  // remains.
  EXPECT_FALSE(GetRow("db").has_value());
  EXPECT_TRUE(GetRow("db/users/Uold").has_value());
}

TEST_F(LocalStoreDataTest, ADamagedFileIsMovedAsideAndNamedInTheLog) {
  std::filesystem::create_directories(CloudFile().parent_path());
  // The file exists but doesn't begin with SQLite's header, so it cannot be opened as a database.
  std::ofstream(CloudFile(), std::ios::binary) << std::string(4096, 'x');
  std::vector<std::string> lines;
  const int sink = platform::Log::AddSink([&](const platform::LogEntry& e) { lines.push_back(e.message); });
  auto app = Device("a");
  std::optional<std::string> uid;
  app->Auth().SignInAnonymously([&](const TaskOutcome& o, const User* u) { uid = o.done() && u ? u->userId : ""; });
  ASSERT_TRUE(Pump([&] { return uid.has_value(); }));
  // The sink writes into `lines` by reference and must be gone before that vector is.
  platform::Log::RemoveSink(sink);
  EXPECT_EQ(*uid, "") << "the request on the damaged file fails";
  std::filesystem::path aside = CloudFile();
  // Appends to the file name, giving "cloud.db.corrupt" in the same folder; the "/" operator would
  // have made a new path segment.
  aside += ".corrupt";
  EXPECT_TRUE(std::filesystem::exists(aside));
  bool named = false;
  for (const auto& l : lines) named = named || l.find(aside.string()) != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_FALSE(SignIn(*app, "alice@example.com").empty()) << "the next request starts a fresh file";
}

// The store's rules and the deployment file shipped for the hosted database agree: each
// case is what the file's expressions say, run against the local store.
TEST_F(LocalStoreDataTest, TheShippedRulesAreTheOnesTheStoreApplies) {
  std::ifstream in(std::filesystem::path(LUMAFOX_SOURCE_RESOURCES) / "Backend" / "database.rules.json");
  ASSERT_TRUE(in.good());
  // With exceptions turned off, text that doesn't parse gives a discarded value, which the check
  // on the next line turns into a plain failure.
  const Json rules = Json::parse(in, nullptr, false);
  ASSERT_TRUE(rules.is_object());
  // Every expression of the file, flattened: the store's rules below were written from
  // these; a change to either side must change both.
  std::set<std::string> expressions;
  std::vector<std::pair<std::string, const Json*>> stack{{"", &rules["rules"]}};
  while (!stack.empty()) {
    // Copies the entry before it is popped, since popping destroys the element. The node pointers
    // stay valid because `rules` is not changed during the walk.
    auto [path, node] = stack.back();
    stack.pop_back();
    for (auto it = node->begin(); it != node->end(); ++it) {
      // A key starting with a dot is a rule, any other a child node to walk into. The .read rule
      // under "users" and "$uid" becomes "/users/$uid/.read=" followed by its expression as JSON.
      if (it.key()[0] == '.')
        expressions.insert(path + "/" + it.key() + "=" + it.value().dump());
      else
        stack.emplace_back(path + "/" + it.key(), &it.value());
    }
  }
  // Both sides are sets, so the order of rules in the file doesn't matter, but a missing, added or
  // reworded expression does.
  const std::set<std::string> applied = {
      "/.read=false",
      "/.write=false",
      "/users/$uid/.read=\"auth != null && auth.uid === $uid\"",
      "/users/$uid/.write=\"auth != null && auth.uid === $uid\"",
      "/users/$uid/.validate=\"!data.exists() || !data.child('v').isNumber() || (newData.child('v').isNumber() && "
      "newData.child('v').val() > data.child('v').val())\"",
      "/user-friends/$uid/.read=\"auth != null && auth.uid === $uid\"",
      "/user-friends/$uid/.write=\"auth != null && auth.uid === $uid\"",
      "/user-scores/.read=\"auth != null\"",
      "/user-scores/.indexOn=[\"s\"]",
      "/user-scores/$uid/.write=\"auth != null && auth.uid === $uid\"",
      "/user-messages/$uid/.read=\"auth != null && auth.uid === $uid\"",
      "/user-messages/$uid/.write=\"auth != null && auth.uid === $uid\"",
      "/user-messages/$uid/$key/.write=\"auth != null && !data.exists() && newData.exists()\"",
      "/facebook-users/.read=\"auth != null\"",
      "/facebook-users/$id/.write=\"auth != null && (!data.exists() || data.val() === auth.uid) && (!newData.exists() "
      "|| newData.val() === auth.uid)\"",
      "/parameters/.read=\"auth != null\"",
      "/parameters/.write=false",
  };
  EXPECT_EQ(expressions, applied);

  // The same rules, case by case, against the store.
  auto a = Device("a");
  const std::string me = SignIn(*a, "alice@example.com");
  auto b = Device("b");
  const std::string other = SignIn(*b, "bob@example.com");
  auto out = Device("out");
  struct Case {
    const char* path;
    bool read;
    bool write;
  };
  const std::string m = me, o = other;
  // The flags are the expected read and write for alice. Reading is granted on a node and
  // everything below it, so another user's score can be read, through "user-scores", but not
  // written.
  const std::vector<std::pair<std::string, Case>> cases = {
      {"users/" + m, {"", true, true}},         {"users/" + o, {"", false, false}},
      {"users", {"", false, false}},            {"user-friends/" + m, {"", true, true}},
      {"user-friends/" + o, {"", false, false}}, {"user-scores", {"", true, false}},
      {"user-scores/" + m, {"", true, true}},   {"user-scores/" + o, {"", true, false}},
      {"user-messages/" + m, {"", true, true}}, {"user-messages/" + o, {"", false, false}},
      {"facebook-users", {"", true, false}},    {"parameters", {"", true, false}},
      {"parameters/x", {"", true, false}},      {"elsewhere", {"", false, false}},
  };
  int n = 0;
  for (const auto& [path, c] : cases) {
    EXPECT_EQ(Read(*a, path).first.done(), c.read) << "read " << path;
    // Records under "users/" need a version above the stored one, so the counter gives each a
    // number from 1 upwards; "users" itself lacks the slash and gets the plain value.
    const Json value = path.rfind("users/", 0) == 0 ? Json{{"v", ++n}} : Json{{"x", 1}};
    EXPECT_EQ(Write(*a, path, value).done(), c.write) << "write " << path;
    // The third device never signs in, and each path must refuse it, whatever alice may do there.
    EXPECT_FALSE(Read(*out, path).first.done()) << "signed out: read " << path;
    EXPECT_FALSE(Write(*out, path, value).done()) << "signed out: write " << path;
  }
}

// Peak memory of a read of a 16 KB value nested 8,000 deep, in a child of its own so the
// test's own allocations do not count. It is measured and printed, never asserted.
TEST_F(LocalStoreDataTest, PeakMemoryOfADeepReadIsMeasured) {
  auto app = Device("a");
  const std::string uid = SignIn(*app, "alice@example.com");
  PutRow("db/users/" + uid, Nested(8000));
  // Carries the child's three numbers back to the test, as its memory is separate after the fork.
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child inherits a copy of the dispatcher; whatever was still queued in it must not run as
    // part of the measured read.
    CloudDispatcher::Instance().Clear();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    auto [o, value] = Read(*app, "users/" + uid);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a high-water mark that never falls, so the difference is how far the read
    // pushed the peak, and 0 if it stayed below it.
    long grown = after.ru_maxrss - before.ru_maxrss;
    // A failed expectation in the child is not seen by the parent, so the result of the read
    // travels as a number and is checked there.
    long refused = o.status == TaskStatus::Faulted ? 1 : 0;
    long msg[3] = {grown, after.ru_maxrss, refused};
    (void)!write(pipeFd[1], msg, sizeof msg);
    // Leaves without running destructors or the test framework's own ending, which belong to the
    // parent process.
    _exit(0);
  }
  long msg[3] = {0, 0, 0};
  // Blocks until the child has written. Three longs are far below the size a pipe delivers in one
  // piece, so a single read gets them all.
  ASSERT_EQ(read(pipeFd[0], msg, sizeof msg), static_cast<ssize_t>(sizeof msg));
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(msg[2], 1) << "the deep value is refused";
  std::printf("[ MEASURED ] peak memory of the refused 8,000-deep read: +%ld KB (process peak %ld KB)\n", msg[0],
              msg[1]);
  RecordProperty("deep_read_peak_growth_kb", std::to_string(msg[0]));
}

}  // namespace
