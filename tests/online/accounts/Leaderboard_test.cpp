// The leaderboard: its order, the queries, the cached entry read, and the
// friends' read that always ends.
#include "AccountsFixture.h"
#include "CountingCloud.h"

namespace accounts_test {
namespace {

// Checks the ranking rules on plain values, then drives an account manager and its leaderboard
// controller against a fake cloud tree. Records are put straight into that tree, the controller is
// asked through an AccountRequest, and the fixture steps until the request is done. A counting
// wrapper around the fake tells how many reads were sent and how many were open at once, which
// makes the cache and the concurrency cap visible. The controller is fetched from the manager once
// its start-up has ended.
LeaderboardUserScore Entry(const char* id, int32_t score, int64_t time, std::optional<std::string> name) {
  LeaderboardUserScore e;
  e.userId = id;
  e.score = score;
  e.timestamp = time;
  e.userName = std::move(name);
  return e;
}

TEST(LeaderboardOrder, HigherScoreThenEarlierTimeThenNameByAFixedCollation) {
  struct Row {
    const char* name;
    LeaderboardUserScore a, b;
    int expected;  // a.CompareTo(b)
  };
  // Each row isolates one rule by making the later ones point the other way: 600 beats 500 despite
  // a later time and a later name. A missing name differs from an empty one and sorts before it.
  const Row rows[] = {
      {"HigherScoreFirst", Entry("a", 600, 9, "zed"), Entry("b", 500, 1, "amy"), -1},
      {"LowerScoreAfter", Entry("a", 400, 1, "amy"), Entry("b", 500, 9, "zed"), 1},
      {"EqualScoreEarlierTimeFirst", Entry("a", 500, 1, "zed"), Entry("b", 500, 2, "amy"), -1},
      {"EqualScoreLaterTimeAfter", Entry("a", 500, 3, "amy"), Entry("b", 500, 2, "zed"), 1},
      {"TieByName", Entry("a", 500, 2, "amy"), Entry("b", 500, 2, "bob"), -1},
      {"NamesIgnoreCaseFirst", Entry("a", 500, 2, "Bob"), Entry("b", 500, 2, "alice"), 1},
      {"CaseOnlyDecidesLast", Entry("a", 500, 2, "Amy"), Entry("b", 500, 2, "amy"), -1},
      {"ShorterPrefixFirst", Entry("a", 500, 2, "am"), Entry("b", 500, 2, "amy"), -1},
      {"NoNameBeforeAnyName", Entry("a", 500, 2, std::nullopt), Entry("b", 500, 2, ""), -1},
      {"EqualEntries", Entry("a", 500, 2, "amy"), Entry("b", 500, 2, "amy"), 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.a.CompareTo(&row.b), row.expected) << row.name;
    // The swapped call must give the opposite sign, or a sort using this comparison would have no
    // consistent order.
    EXPECT_EQ(row.b.CompareTo(&row.a), -row.expected) << row.name << " (reversed)";
  }
  EXPECT_EQ(Entry("a", 1, 1, "x").CompareTo(nullptr), -1);
}

TEST(LeaderboardEntries, ReadAndWriteTheirKeys) {
  auto e = LeaderboardController::CreateLeaderboardUserScore("u1", R"({"s":500,"n":"Amy","p":"http://p","t":12})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->userId, "u1");
  EXPECT_EQ(e->score, 500);
  EXPECT_EQ(e->userName, "Amy");
  EXPECT_EQ(e->timestamp, 12);
  // Compared as parsed JSON, so the order of the keys in the written text does not matter.
  EXPECT_EQ(platform::Json::parse(LeaderboardUserScore::Serialize(*e)),
            platform::Json::parse(R"({"s":500,"n":"Amy","p":"http://p","t":12})"));
  EXPECT_FALSE(LeaderboardController::CreateLeaderboardUserScore("u1", ""));
  // A score of the wrong type, one beyond int32_t (1e12), a name that is a number, a non-object
  // and broken text each give no entry at all, not one with defaults.
  for (const char* bad : {R"({"s":"lots"})", R"({"s":1e12})", R"({"n":5})", R"([1])", "{broken"})
    EXPECT_FALSE(LeaderboardController::CreateLeaderboardUserScore("u1", bad)) << bad;
}

class Leaderboard : public AccountsFixture {
 protected:
  void SetUp() override {
    AccountsFixture::SetUp();
    auto* go = platform::GameObject::Create("AccountManager");
    manager = go->AddComponent<AccountManager>();
    manager->SetCloudApp(app);
    bool done = false;
    manager->StartCoroutine(RunThen(
        manager->Init(std::make_unique<AccountManagerAndroidImpl>(), std::make_unique<FirebaseUserDatabase<UserData>>()),
        &done));
    // A fatal failure here keeps the test body from running, so no test uses a null board.
    ASSERT_TRUE(StepUntil([&] { return done; }, 2000));
    board = manager->GetLeaderboardController();
    ASSERT_NE(board, nullptr);
  }
  // Bypasses the controller, so it neither counts as a request nor refreshes a cached entry.
  void Put(const std::string& id, const char* json) { fake->tree["user-scores"][id] = platform::Json::parse(json); }
  // Hands the request back so a call can be wrapped in place. The check is non-fatal because a
  // fatal one needs a function returning void.
  std::shared_ptr<AccountRequest> Wait(std::shared_ptr<AccountRequest> r) {
    EXPECT_TRUE(StepUntil([&] { return r->IsDone(); }, 500)) << "the request never ended";
    return r;
  }
  static std::vector<std::string> Ids(const AccountRequest& r) {
    std::vector<std::string> ids;
    // The pointer form of any_cast gives null for another result type, so such a request yields no
    // ids instead of throwing.
    if (const auto* list = std::any_cast<LeaderboardScoreList>(&r.GetResult()))
      for (const auto& e : *list) ids.push_back(e.userId);
    return ids;
  }

  std::shared_ptr<CountingApp> app = std::make_shared<CountingApp>(fake);
  LeaderboardController* board = nullptr;
};

TEST_F(Leaderboard, QueriesReturnTheirEntriesInLeaderboardOrder) {
  Put("a", R"({"s":100,"t":1})");
  Put("b", R"({"s":300,"t":1})");
  Put("c", R"({"s":200,"t":1})");
  // Ties with "b" on 300 but has the earlier time, so it must come first.
  Put("d", R"({"s":300,"t":0})");
  Put("e", R"({"s":50,"n":7})");  // does not read: skipped
  struct Row {
    const char* name;
    std::function<void(std::shared_ptr<AccountRequest>)> run;
    std::vector<std::string> ids;
  };
  // With a limit of 2 from 150 up, the candidates are 200, 300 and 300, and "c" is dropped
  // although it is nearest. From 250 down, 200 and 100 remain.
  const Row rows[] = {
      {"TopTen", [&](auto r) { board->GetTopScores("user-scores", 10, r); }, {"d", "b", "c", "a"}},
      {"TopTwo", [&](auto r) { board->GetTopScores("user-scores", 2, r); }, {"d", "b"}},
      // The highest entries at or above the score, not the nearest ones.
      {"UpperKeepsTheHighest", [&](auto r) { board->GetUpperScores("user-scores", 2, 150, r); }, {"d", "b"}},
      {"Lower", [&](auto r) { board->GetLowerScores("user-scores", 2, 250, r); }, {"c", "a"}},
  };
  for (const Row& row : rows) {
    auto req = AccountRequest::Create();
    row.run(req);
    Wait(req);
    EXPECT_FALSE(req->HasError()) << row.name;
    EXPECT_EQ(Ids(*req), row.ids) << row.name;
  }
}

TEST_F(Leaderboard, TheCachedEntryIsReusedAlsoWhenThereWasNone) {
  ASSERT_EQ(LoginAndWait(SignInState::ANONYMOUS).success, 1);
  Put("p1", R"({"s":5,"t":1})");
  auto first = Wait([&] {
    auto r = AccountRequest::Create();
    board->GetUserScore("user-scores", "p1", r, true);
    return r;
  }());
  auto none = Wait([&] {
    auto r = AccountRequest::Create();
    board->GetUserScore("user-scores", "nobody", r, true);
    return r;
  }());
  ASSERT_FALSE(first->HasError());
  // Taken after both first reads, so any further request shows up as a difference.
  const int reads = app->db.requests;
  // The tree now disagrees with what was read: a cached answer still says 5 and none, a real read
  // would say 99 and an entry.
  fake->tree["user-scores"]["p1"]["s"] = 99;
  fake->tree["user-scores"]["nobody"] = platform::Json::parse(R"({"s":1})");
  auto again = AccountRequest::Create();
  board->GetUserScore("user-scores", "p1", again, true);
  auto againNone = AccountRequest::Create();
  board->GetUserScore("user-scores", "nobody", againNone, true);
  // Checked without a step in between, so the answers must come within the calls themselves.
  EXPECT_TRUE(again->IsDone() && againNone->IsDone()) << "answered from the cache at once";
  EXPECT_EQ(app->db.requests, reads);
  EXPECT_EQ(std::any_cast<std::optional<LeaderboardUserScore>>(again->GetResult())->score, 5);
  EXPECT_FALSE(std::any_cast<std::optional<LeaderboardUserScore>>(againNone->GetResult()).has_value());
  // Passing false skips the cache and brings the changed score.
  auto fresh = Wait([&] {
    auto r = AccountRequest::Create();
    board->GetUserScore("user-scores", "p1", r, false);
    return r;
  }());
  EXPECT_EQ(std::any_cast<std::optional<LeaderboardUserScore>>(fresh->GetResult())->score, 99);
}

TEST_F(Leaderboard, FriendScoresAlwaysEnd) {
  ASSERT_EQ(LoginAndWait(SignInState::ANONYMOUS).success, 1);
  for (int i = 0; i < 10; ++i) Put("f" + std::to_string(i), ("{\"s\":" + std::to_string(i * 10) + ",\"t\":1}").c_str());
  Put("me", R"({"s":55,"t":1})");
  Put("broken", R"({"s":"many"})");
  struct Row {
    const char* name;
    std::optional<std::vector<std::string>> friends;
    int limit;
    int faultedReads;  // the next reads fault
    std::vector<std::string> ids;
  };
  // The player's own entry competes for the limit: with five places, 90, 80, 70 and 60 leave the
  // last to "me" with 55, and "f5" with 50 falls out. A limit of 0 cuts nothing.
  const Row rows[] = {
      {"NineFriendsBestFive", std::vector<std::string>{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"}, 5, 0,
       {"f9", "f8", "f7", "f6", "me"}},
      {"NoFriendList", std::nullopt, 0, 0, {"me"}},
      {"UnreadableAbsentAndBadIdsCountAsNone",
       std::vector<std::string>{"broken", "nobody", "a/b", "", "f1"}, 0, 0, {"me", "f1"}},
      {"FailedReadsAreAbsent", std::vector<std::string>{"f2", "f3"}, 0, 2, {"f3"}},
  };
  for (const Row& row : rows) {
    // Scripted replies are used in order, so the faults hit the first reads. With two faults, "me"
    // and "f2" are lost and only "f3" is left.
    for (int i = 0; i < row.faultedReads; ++i) fake->Script("Get", cloud::FakeScript::Faulted("offline"));
    // Starts from the player's own read and leaves out those already scripted to fault. The third
    // row gives 1 + 3 = 4, as "a/b" and the empty id cost no read.
    int reads = 1 - row.faultedReads;
    if (row.friends)
      for (const auto& id : *row.friends) reads += IsValidDatabaseKey(id) ? 1 : 0;
    // Delayed replies keep reads open together; otherwise the peak count would say little about
    // the cap.
    for (int i = 0; i < reads; ++i) fake->Script("Get", cloud::FakeScript::After(6));
    // The counters belong to the shared app, so an earlier row's peak would carry over.
    app->db.maxInFlight = 0;
    app->db.requests = 0;
    auto r = AccountRequest::Create();
    board->GetFriendScores("user-scores", "me", row.friends, r, row.limit);
    Wait(r);
    EXPECT_FALSE(r->HasError()) << row.name;
    EXPECT_EQ(Ids(*r), row.ids) << row.name;
    EXPECT_LE(app->db.maxInFlight, AccountManager::MAX_CONCURRENCY) << row.name;
    // The cap must also be reached, which rules out reading one by one. Shorter lists may not have
    // enough reads for that.
    if (row.friends && row.friends->size() >= 4) EXPECT_EQ(app->db.maxInFlight, AccountManager::MAX_CONCURRENCY) << row.name;
  }
  // Cancelled while reading: ends failed.
  auto r = AccountRequest::Create();
  board->GetFriendScores("user-scores", "me", std::vector<std::string>{"f1", "f2"}, r, 0);
  r->Cancel();
  Wait(r);
  // Unlike a faulted read, which only drops its entry, a cancel fails the whole request, yet it
  // still ends.
  EXPECT_TRUE(r->HasError());
}

}  // namespace
}  // namespace accounts_test
