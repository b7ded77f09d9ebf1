// Friends, the social network's id map and the message inbox over the
// scripted cloud fake, with a database in between that counts the requests in
// flight.
#include <algorithm>

#include "AccountsFixture.h"
#include "CountingCloud.h"
#include "platform/cloud/JsonTree.h"

namespace accounts_test {
namespace {

class Friends : public AccountsFixture {
 protected:
  // Does what the fixture's Start does, but gives the manager the counting application, so its
  // database requests are counted from the start-up on.
  AccountManager* StartCounting() {
    auto* go = platform::GameObject::Create("AccountManager");
    manager = go->AddComponent<AccountManager>();
    manager->SetCloudApp(app);
    bool done = false;
    manager->StartCoroutine(RunThen(
        manager->Init(std::make_unique<AccountManagerAndroidImpl>(), std::make_unique<FirebaseUserDatabase<UserData>>()),
        &done));
    EXPECT_TRUE(StepUntil([&] { return done; }, 2000));
    return manager;
  }
  // Runs one of the manager's routines to its end. The assertion leaves only this helper, so after
  // a routine that doesn't end the test itself goes on.
  void Run(platform::Routine r) {
    bool done = false;
    manager->StartCoroutine(RunThen(std::move(r), &done));
    ASSERT_TRUE(StepUntil([&] { return done; }, 2000)) << "the routine did not end";
  }
  // Reads the fake's tree directly, which adds nothing to the request counts.
  platform::Json Node(const std::string& path) { return cloud::ReadAt(fake->tree, path); }

  // Wraps the same fake that the fixture holds, so scripts and tree entries set there apply to the
  // counted requests too.
  std::shared_ptr<CountingApp> app = std::make_shared<CountingApp>(fake);
};

// Of 25 social ids one maps to "bad/id", which can't be a node name because the slash divides
// paths. That leaves 25 lookups but 24 friends and 24 writes.
TEST_F(Friends, TwentyFiveSocialFriendsAreReadAndWrittenAtMostFourAtATime) {
  platform::Json data = platform::Json::array();
  for (int i = 1; i <= 25; ++i) {
    data.push_back({{"id", "fb" + std::to_string(i)}});
    fake->tree["facebook-users"]["fb" + std::to_string(i)] = "user" + std::to_string(i);
  }
  fake->tree["facebook-users"]["fb7"] = "bad/id";  // a stored id that cannot name a node
  social->graphReply = platform::Json{{"data", data}}.dump();
  social->loggedIn = true;
  StartCounting();
  ASSERT_EQ(LoginAndWait(SignInState::ANONYMOUS).success, 1);
  // Signing in loads the friend list by itself. Waiting for it keeps that read out of the counts
  // and gives the sync a fresh cache to work from.
  ASSERT_TRUE(StepUntil([&] { return manager->GetFriendListCache() != nullptr; }));
  const std::string uid = manager->GetUserId();

  // Replies are held back so that requests pile up; answered at once, they might never overlap.
  // Sixty of each are more than the 25 reads and 24 writes need.
  for (int i = 0; i < 60; ++i) {
    fake->Script("Get", cloud::FakeScript::After(8));
    fake->Script("Set", cloud::FakeScript::After(8));
  }
  // Drops what the start-up and the sign-in have counted, so the numbers below belong to the sync
  // alone.
  app->db.maxInFlight = 0;
  app->db.requests = 0;
  // The cache is fresh: the sync reads the id map only.
  Run(manager->SyncFacebookFriends());
  // The writes may still be under way when the routine ends, and the tree is complete only after
  // the last of them.
  ASSERT_TRUE(StepUntil([&] { return app->db.inFlight == 0; }, 500));
  // Equality checks both sides: the limit is never passed, and it is really reached, so the
  // requests don't simply run one by one.
  EXPECT_EQ(app->db.maxInFlight, AccountManager::MAX_CONCURRENCY);
  EXPECT_EQ(app->db.requests, 25 + 24) << "25 id reads and 24 friend writes";
  ASSERT_EQ(manager->GetFriendListCache()->size(), 24u);
  const platform::Json friends = Node("user-friends/" + uid);
  ASSERT_TRUE(friends.is_object());
  EXPECT_EQ(friends.size(), 24u);
  EXPECT_EQ(friends["user3"], platform::Json::parse(R"({"s":4})"));
  EXPECT_FALSE(friends.contains("bad"));
}

// The mask has one bit per provider, with 4 for the social network. In the first row A loses its
// only bit and goes (4 to 0), B keeps 5, C has no such bit and stays at 1, and D joins with 4: one
// removal and one new entry make 2 writes.
TEST_F(Friends, SyncFriendListWritesOnlyWhatChanged) {
  StartCounting();
  ASSERT_EQ(LoginAndWait(SignInState::ANONYMOUS).success, 1);
  const std::string uid = manager->GetUserId();
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, int32_t>> before;
    std::vector<std::string> ids;
    std::vector<std::pair<std::string, int32_t>> after;
    int writes;
  };
  // The next rows change a single bit: C goes from 1 to 5 when the network lists it, and B from 5
  // to 1 when it no longer does. A friend whose mask stays the same costs no write.
  const Row rows[] = {
      {"DroppedAddedKept", {{"A", 4}, {"B", 5}, {"C", 1}}, {"B", "D"}, {{"B", 5}, {"C", 1}, {"D", 4}}, 2},
      {"MaskAddedToAnOtherProvidersFriend", {{"C", 1}}, {"C"}, {{"C", 5}}, 1},
      {"MaskClearedKeepsTheOtherProvider", {{"B", 5}}, {}, {{"B", 1}}, 1},
      {"NothingChanged", {{"B", 4}}, {"B"}, {{"B", 4}}, 0},
  };
  for (const Row& row : rows) {
    FriendList friends;
    for (const auto& [id, mask] : row.before) friends.push_back(std::make_shared<UserFriendData>(UserFriendData{id, mask}));
    fake->writes.clear();
    // The list is changed in place, so the result is read from the same object afterwards.
    manager->SyncFriendList(friends, row.ids, UserFriendData::FACEBOOK_MASK);
    t.Step(10);
    std::vector<std::pair<std::string, int32_t>> got;
    for (const auto& f : friends) got.emplace_back(f->userId, f->providerMask);
    EXPECT_EQ(got, row.after) << row.name;
    EXPECT_EQ(static_cast<int>(fake->writes.size()), row.writes) << row.name;
  }
  EXPECT_EQ(Node("user-friends/" + uid + "/D"), platform::Json::parse(R"({"s":4})"));
  EXPECT_TRUE(Node("user-friends/" + uid + "/A").is_null()) << "a friend whose mask is 0 is removed";
}

TEST_F(Friends, TheFriendListIsCachedForOneUserOnly) {
  // The default token "tok" signs in as "uid-tok". The middle entry has text where the mask should
  // be a number, so 2 of the 3 friends remain.
  fake->tree["user-friends"]["uid-tok"] = platform::Json::parse(R"({"x1":{"s":4},"x2":{"s":"four"},"x3":{"s":1}})");
  StartCounting();
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  ASSERT_TRUE(StepUntil([&] { return manager->GetFriendListCache() != nullptr; }));
  auto first = manager->GetFriendListCache();
  ASSERT_EQ(first->size(), 2u) << "an unreadable entry is skipped";
  const int reads = app->db.requests;
  std::shared_ptr<FriendList> second;
  Run(manager->GetFriendList([&](std::shared_ptr<FriendList> l) { second = l; }, nullptr));
  // Compares the pointers, not the contents: a second list with equal friends would fail here.
  EXPECT_EQ(second, first) << "within the half hour: the same list";
  EXPECT_EQ(app->db.requests, reads) << "and no read";

  manager->Logout();
  EXPECT_EQ(manager->GetFriendListCache(), nullptr) << "dropped on sign-out";
  bool failed = false;
  Run(manager->GetFriendList(nullptr, [&] { failed = true; }));
  EXPECT_TRUE(failed) << "signed out: no list";

  // Another token signs in as another user, for whom the tree holds no friends. An empty list
  // shows that nothing of the first user's was carried over.
  platformSdk->token = "other";
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  ASSERT_TRUE(StepUntil([&] { return manager->GetFriendListCache() != nullptr; }));
  EXPECT_TRUE(manager->GetFriendListCache()->empty()) << "the other user's own (empty) list";
}

// Only m1 is well formed; m2 has a number as its type and m3 isn't an object. The inbox node
// becomes null only when all three are removed, so an unreadable message can't stay behind and
// come back at each sign-in.
TEST_F(Friends, TheInboxIsDrainedOnSignInIncludingUnreadableMessagesAndDetachedOnSignOut) {
  fake->tree["user-messages"]["uid-tok"] =
      platform::Json::parse(R"({"m1":{"t":"gift","v":"10"},"m2":{"t":7},"m3":"text"})");
  StartCounting();
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  ASSERT_TRUE(manager->GetUserMessageDatabase()->IsListening());
  EXPECT_TRUE(StepUntil([&] { return Node("user-messages/uid-tok").is_null(); }))
      << Node("user-messages/uid-tok").dump();
  manager->Logout();
  EXPECT_FALSE(manager->GetUserMessageDatabase()->IsListening());
  EXPECT_EQ(fake->ListenerCount(), 1u) << "only the server time offset";
}

TEST(UserMessages, MessagesReadTheirTypeAndValue) {
  auto m = UserMessageDatabase::DeserializeData(R"({"t":"gift","v":"10"})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->type, "gift");
  EXPECT_EQ(m->value, "10");
  EXPECT_FALSE(UserMessageDatabase::DeserializeData(R"({"t":7})"));
  EXPECT_FALSE(UserMessageDatabase::DeserializeData(R"("text")"));
  EXPECT_FALSE(UserFriendDatabase::CreateUserFriendData("a", ""));
  // 1e12 is a valid number but far above the 32-bit limit of 2147483647. It has to be refused,
  // because a shortened value would set arbitrary provider bits.
  EXPECT_FALSE(UserFriendDatabase::CreateUserFriendData("a", R"({"s":1e12})"));
  EXPECT_EQ(UserFriendDatabase::CreateUserFriendData("a", R"({"s":5})")->providerMask, 5);
}

}  // namespace
}  // namespace accounts_test
