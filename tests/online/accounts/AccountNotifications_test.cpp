// The account service's notifications (the authentication service's state
// and id-token changes, the score-changed callbacks) and the typed reads of
// a request's result.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "online/accounts/AccountManager.h"
#include "online/accounts/AccountsFixture.h"
#include "online/accounts/FriendDatabases.h"
#include "online/accounts/LeaderboardController.h"
#include "online/accounts/UserDatabase.h"

namespace accounts_test {
namespace {

using Notifications = AccountsFixture;

// The fixture builds no manager until Start, so both counts begin at zero. One listener of each
// kind must come from the start-up itself, and destroying the manager must take both away again.
TEST_F(Notifications, TheStartUpListensToStateAndIdTokenChangesUntilTheManagerGoes) {
  EXPECT_EQ(fake->StateListenerCount(), 0u);
  EXPECT_EQ(fake->IdTokenListenerCount(), 0u);
  Start();
  EXPECT_EQ(fake->StateListenerCount(), 1u);
  EXPECT_EQ(fake->IdTokenListenerCount(), 1u);
  EXPECT_EQ(LoginAndWait(SignInState::ANONYMOUS).success, 1) << "a change of user reaches both handlers harmlessly";
  // The manager goes together with its game object. The counts are read two frames later, so the
  // test doesn't demand that the listeners leave within the Destroy call.
  platform::Destroy(manager->gameObject());
  t.Step(2);
  EXPECT_EQ(fake->StateListenerCount(), 0u);
  EXPECT_EQ(fake->IdTokenListenerCount(), 0u);
}

// Tokens name single registrations: removing one must leave the other in place, and a token that
// was already used or never given out must change nothing.
TEST_F(Notifications, AScoreChangedCallbackLeavesByItsToken) {
  Start();
  std::vector<std::string> heard;
  // Each callback puts its own digit before the first argument, so the recorded text tells which
  // of them ran: "2x" is the second one called with "x".
  const int first = manager->RegisterUserScoreChanged([&](const std::string& a, const std::string&) { heard.push_back("1" + a); });
  const int second = manager->RegisterUserScoreChanged([&](const std::string& a, const std::string&) { heard.push_back("2" + a); });
  EXPECT_NE(first, second);
  manager->UnregisterUserScoreChanged(first);
  manager->UnregisterUserScoreChanged(first);   // twice: nothing more
  manager->UnregisterUserScoreChanged(12345);  // unknown: nothing
  ASSERT_EQ(manager->OnUserScoreChanged.size(), 1u);
  // The callbacks are called straight from the manager's own collection. The test covers who is
  // registered, not what makes a score change.
  for (auto& [token, callback] : manager->OnUserScoreChanged) callback("x", "y");
  EXPECT_EQ(heard, std::vector<std::string>{"2x"});
  manager->UnregisterUserScoreChanged(second);
  EXPECT_TRUE(manager->OnUserScoreChanged.empty());
}

// Each row stores one result and then tries all four reads on it. A read whose column is empty or
// 0 must give nothing, and must not fail on a result of another kind.
TEST(AccountRequestReads, EachTypedReadGivesTheResultOnlyWhenItIsOfItsKind) {
  LeaderboardUserScore entry;
  entry.userId = "u1";
  entry.score = 70;
  auto buddy = std::make_shared<UserFriendData>();
  buddy->userId = "f1";
  struct Case {
    const char* name;
    std::any result;
    const char* text;     // GetString, "" for none
    const char* entryId;  // GetLeaderboardUserScore, "" for none
    size_t listSize;      // GetLeaderboardUserScoreList, 0 for none
    size_t friends;       // GetUserFriendList, 0 for none
  };
  // NoEntry holds the type that the single-entry read looks for, but an empty optional, so that
  // read must give nothing, just as for Nothing. OtherKind holds an int, which none of the four
  // reads accepts.
  const Case cases[] = {
      {"Nothing", std::any(), "", "", 0, 0},
      {"Text", std::string("{\"a\":1}"), "{\"a\":1}", "", 0, 0},
      {"FoundEntry", std::optional<LeaderboardUserScore>(entry), "", "u1", 0, 0},
      {"NoEntry", std::optional<LeaderboardUserScore>(), "", "", 0, 0},
      {"EntryList", LeaderboardScoreList{entry, entry}, "", "", 2, 0},
      {"FriendList", FriendList{buddy}, "", "", 0, 1},
      {"OtherKind", 42, "", "", 0, 0},
  };
  for (const Case& c : cases) {
    AccountRequest r;
    r.SetResult(c.result);
    r.SetDone(AccountRequest::ErrorCode::SUCCESS);
    const std::string* text = r.GetString();
    // A null pointer is turned into an empty string so that it can be compared with the "" that
    // stands for none in the table.
    EXPECT_EQ(text ? *text : std::string(), c.text) << c.name;
    const auto one = r.GetLeaderboardUserScore();
    EXPECT_EQ(one ? one->userId : std::string(), c.entryId) << c.name;
    if (one) {
      EXPECT_EQ(one->score, 70) << c.name;
    }
    const auto list = r.GetLeaderboardUserScoreList();
    // Presence is checked apart from size. For EntryList both hold, with 2 entries; in the other
    // rows the read must give no list at all, not an empty one.
    EXPECT_EQ(list.has_value(), c.listSize > 0) << c.name;
    if (list) {
      EXPECT_EQ(list->size(), c.listSize) << c.name;
    }
    const auto friends = r.GetUserFriendList();
    EXPECT_EQ(friends.has_value(), c.friends > 0) << c.name;
    if (friends) {
      EXPECT_EQ(friends->front()->userId, "f1") << c.name;
    }
  }
}

}  // namespace
}  // namespace accounts_test
