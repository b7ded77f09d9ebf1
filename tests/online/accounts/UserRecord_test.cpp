// The cloud user record: its JSON forms against hand-written documents, the
// store's local copy and the settle rules after a sign-in.
#include <gtest/gtest.h>

#include "AccountsFixture.h"
#include "platform/cloud/JsonTree.h"

namespace accounts_test {
namespace {

// One document and the record it should give. Where reads is false the remaining values are not
// compared.
struct JsonCase {
  const char* json;
  bool reads;
  int32_t gem;
  // Empty for a list that is null or missing, which is not the same as a list without entries.
  std::optional<std::vector<std::string>> items;
  int32_t version;
};

// A missing field reads as its default, but a field of the wrong kind refuses the whole document,
// so a damaged record is not taken for a poor one. 4294967296 is 2 to the power of 32 and would
// become 0 if cut to 32 bits, so it is refused; 1.5 is refused and not rounded. In the object of
// indices, 1 stands before 0, yet the result is a, b: the index sets the order.
const JsonCase kJson[] = {
    {R"({"g":250,"sih":null,"v":3})", true, 250, std::nullopt, 3},
    {R"({"v":7,"g":10,"sih":["hat_cap","guy_ninja"]})", true, 10, std::vector<std::string>{"hat_cap", "guy_ninja"}, 7},
    // The database hands lists back as objects of indices.
    {R"({"g":1,"sih":{"1":"b","0":"a"},"v":1})", true, 1, std::vector<std::string>{"a", "b"}, 1},
    {R"({"g":5})", true, 5, std::nullopt, 0},
    {R"({})", true, 0, std::nullopt, 0},
    {R"({"g":"250","v":3})", false, 0, std::nullopt, 0},
    {R"({"g":4294967296,"v":1})", false, 0, std::nullopt, 0},
    {R"({"g":1,"v":1.5})", false, 0, std::nullopt, 0},
    {R"({"g":1,"sih":[1,2],"v":1})", false, 0, std::nullopt, 0},
    {R"({"g":1,"sih":"hat","v":1})", false, 0, std::nullopt, 0},
    {R"([1,2])", false, 0, std::nullopt, 0},
    {R"(not json)", false, 0, std::nullopt, 0},
};

TEST(UserRecordJson, HandWrittenDocumentsReadAsTheirRecord) {
  for (const JsonCase& c : kJson) {
    auto record = FirebaseUserDatabase<UserData>::DeserializeData(c.json);
    ASSERT_EQ(static_cast<bool>(record), c.reads) << c.json;
    // The refused documents end here, as there is no record to look into.
    if (!record) continue;
    EXPECT_EQ(record->gem, c.gem) << c.json;
    EXPECT_EQ(record->savedItems, c.items) << c.json;
    EXPECT_EQ(record->version, c.version) << c.json;
  }
}

TEST(UserRecordJson, RecordsWriteTheDocumentsOfTheLayout) {
  UserData fresh;
  // Both sides are parsed before they are compared, so key order and spacing do not matter. The
  // empty list has to be written as null and not left out.
  EXPECT_EQ(platform::Json::parse(FirebaseUserDatabase<UserData>::SerializeData(fresh)),
            platform::Json::parse(R"({"g":0,"sih":null,"v":0})"));
  UserData r;
  r.gem = 250;
  r.version = 3;
  // Adding an item leaves the version at 3; raising it is the task of marking the record as
  // changed.
  r.AddSavedItem("hat_cap");
  EXPECT_EQ(platform::Json::parse(FirebaseUserDatabase<UserData>::SerializeData(r)),
            platform::Json::parse(R"({"g":250,"sih":["hat_cap"],"v":3})"));
}

TEST(UserRecordJson, CashNeverGoesBelowZeroOrWrapsAround) {
  UserData r;
  r.gem = 200;
  // 200 less 500 would be -300, which is held at 0.
  r.AddGem(-500);
  EXPECT_EQ(r.gem, 0);
  // Adding 10 would pass the largest value by 9. It has to stop there, because a signed overflow
  // could turn the cash negative.
  r.gem = INT32_MAX - 1;
  r.AddGem(10);
  EXPECT_EQ(r.gem, INT32_MAX);
}

TEST(AccountRequest, AFreshRequestCountsAsAnError) {
  auto request = AccountRequest::Create();
  // A request that was never finished must not be mistaken for a success, so the error is the
  // starting state and only SetDone with SUCCESS clears it.
  EXPECT_TRUE(request->HasError());
  request->SetResult(std::string("x"));
  request->SetDone(AccountRequest::ErrorCode::SUCCESS);
  EXPECT_FALSE(request->HasError());
  ASSERT_NE(request->GetString(), nullptr);
  EXPECT_EQ(*request->GetString(), "x");
}

// ---------------------------------------------------------------- the store

class StoreTest : public AccountsFixture {
 protected:
  // Reads the fake's tree as it is stored, where null values are dropped; the fake's list of
  // writes shows the documents as they were sent.
  platform::Json CloudRecord(const std::string& uid) { return cloud::ReadAt(fake->tree, "users/" + uid); }
  // Parsing is told not to throw, so a broken or missing local record gives a value that matches
  // no expected document and fails the comparison.
  platform::Json LocalRecord() {
    return platform::Json::parse(platform::PlayerPrefs::GetString("user_data", ""), nullptr, false);
  }
};

TEST_F(StoreTest, FirstStartSavesAFreshUnboundRecord) {
  Start();
  EXPECT_EQ(LocalRecord(), platform::Json::parse(R"({"g":0,"sih":null,"v":0})"));
  // The default of x tells a key saved as empty, meaning unbound, from a key that was not saved.
  EXPECT_EQ(platform::PlayerPrefs::GetString("user_data_id", "x"), "");
  EXPECT_FALSE(manager->HasLoggedIn());
}

TEST_F(StoreTest, AnUnreadableLocalRecordIsReplacedByAFreshOne) {
  // Text that cannot be parsed must not stop the start-up. The fresh record also overwrites the
  // saved text, so the next start reads cleanly.
  platform::PlayerPrefs::SetString("user_data", "{broken");
  Start();
  EXPECT_EQ(manager->GetUserData<UserData>()->version, 0);
  EXPECT_EQ(LocalRecord(), platform::Json::parse(R"({"g":0,"sih":null,"v":0})"));
}

TEST_F(StoreTest, ProgressWithoutAnAccountStaysOnTheDeviceThenBindsToANewAccount) {
  Start();
  // Three marked changes of 10 give cash 30 and version 3, the numbers uploaded later.
  for (int i = 0; i < 3; ++i) {
    manager->GetUserData<UserData>()->gem += 10;
    manager->MarkUserDataChanged();
  }
  EXPECT_EQ(manager->GetUserData<UserData>()->version, 3);
  EXPECT_TRUE(Store().HasAnonymousData());
  EXPECT_TRUE(fake->writes.empty()) << "nothing is uploaded while unbound";

  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  ASSERT_FALSE(fake->writes.empty());
  EXPECT_EQ(fake->writes.back().first, "users/uid-tok");
  EXPECT_EQ(fake->writes.back().second, platform::Json::parse(R"({"g":30,"sih":null,"v":3})"));
  EXPECT_EQ(CloudRecord("uid-tok"), platform::Json::parse(R"({"g":30,"v":3})")) << "the tree keeps no null";
  EXPECT_EQ(platform::PlayerPrefs::GetString("user_data_id", ""), "uid-tok");

  manager->MarkUserDataChanged();
  // Read without a step in between: the save is started by marking the change, and the fake stores
  // it at once.
  EXPECT_EQ(CloudRecord("uid-tok")["v"], 4) << "each save while bound uploads";
}

TEST_F(StoreTest, UnboundProgressAgainstAnExistingCloudRecordWaitsForTheMergeChoice) {
  fake->tree = platform::Json::parse(R"({"users":{"uid-tok":{"g":900,"sih":["hat_cap"],"v":8}}})");
  Start();
  manager->GetUserData<UserData>()->gem = 40;
  // The device is at version 1 and the cloud at 8. Since the device's record belongs to no
  // account, the versions are not compared and the player is asked.
  manager->MarkUserDataChanged();
  Outcome out = LoginAndWait(SignInState::GOOGLE);
  ASSERT_EQ(out.merge, 1);
  EXPECT_EQ(manager->GetProcessResult(), ProcessResult::FAILURE_CONFLICT);
  ASSERT_NE(manager->GetRemoteUserData<UserData>(), nullptr);
  EXPECT_EQ(manager->GetRemoteUserData<UserData>()->gem, 900);
  // Both records are held side by side until the choice is made, and neither has been changed.
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, 40);

  // False takes the cloud's record with its items. That clears the remote copy, which is why the
  // second choice below has nothing left to settle.
  manager->SetMergeResult(false);
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, 900);
  EXPECT_TRUE(manager->GetUserData<UserData>()->HasItem("hat_cap"));
  EXPECT_EQ(manager->GetRemoteUserData<UserData>(), nullptr);
  const size_t writes = fake->writes.size();
  manager->SetMergeResult(true);
  EXPECT_EQ(fake->writes.size(), writes) << "a second choice changes nothing";
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, 900);
}

TEST_F(StoreTest, AChoiceAfterSigningOutBindsNothing) {
  fake->tree = platform::Json::parse(R"({"users":{"uid-tok":{"g":900,"sih":null,"v":8}}})");
  Start();
  manager->MarkUserDataChanged();
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).merge, 1);
  manager->Logout();
  const size_t writes = fake->writes.size();
  // The user the choice was about is gone, so keeping the device's record must neither upload it
  // nor bind it.
  manager->SetMergeResult(true);
  EXPECT_EQ(fake->writes.size(), writes);
  EXPECT_EQ(platform::PlayerPrefs::GetString("user_data_id", "x"), "");
  // The type of the last conflict can still be read after the logout, so it is no sign that a
  // choice is open.
  EXPECT_EQ(manager->GetDataConflictType(), DataConflictType::LOCAL_REMOTE);
}

TEST_F(StoreTest, KeepingThisDevicesRecordUploadsIt) {
  fake->tree = platform::Json::parse(R"({"users":{"uid-tok":{"g":900,"sih":null,"v":8}}})");
  Start();
  manager->GetUserData<UserData>()->gem = 40;
  manager->MarkUserDataChanged();
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).merge, 1);
  manager->SetMergeResult(true);
  ASSERT_FALSE(fake->writes.empty());
  // The device was at version 1 and the cloud at 8, so the upload carries 8 + 1 = 9. With a plain
  // 2 the older cloud record would look newer to other devices.
  EXPECT_EQ(fake->writes.back().second, platform::Json::parse(R"({"g":40,"sih":null,"v":9})"))
      << "uploaded above the cloud version, so the choice holds";
}

TEST_F(StoreTest, AFailedPullIsNeverSettledAsAnAbsentRecord) {
  fake->tree = platform::Json::parse(R"({"users":{"uid-tok":{"g":900,"sih":null,"v":8}}})");
  struct Row {
    const char* name;
    std::optional<cloud::FakeScript> script;
    // Null leaves the tree as it is, so the first two rows fail in the pull itself and the third
    // in reading what was pulled.
    platform::Json stored;
  };
  const Row rows[] = {
      {"faulted", cloud::FakeScript::Faulted("disconnected"), {}},
      {"cancelled", cloud::FakeScript::Cancelled(), {}},
      {"unreadable", std::nullopt, platform::Json::parse(R"({"g":"lots","v":8})")},
  };
  Start();
  for (const Row& row : rows) {
    if (row.script) fake->Script("Get", *row.script);
    if (!row.stored.is_null()) fake->tree["users"]["uid-tok"] = row.stored;
    // Copied after the row's own record is in place, so the comparison below sees only what the
    // sign-in does.
    const platform::Json before = CloudRecord("uid-tok");
    const size_t writes = fake->writes.size();
    Outcome out = LoginAndWait(SignInState::GOOGLE);
    EXPECT_EQ(out.failure, 1) << row.name;
    EXPECT_EQ(fake->writes.size(), writes) << row.name << ": nothing is uploaded";
    EXPECT_EQ(CloudRecord("uid-tok"), before) << row.name;
    EXPECT_EQ(manager->GetSignInState(), SignInState::UNKNOWN) << row.name;
    // The device's record stays unbound after each failure, so the next row starts from the same
    // position.
    EXPECT_EQ(platform::PlayerPrefs::GetString("user_data_id", ""), "") << row.name;
  }
}

// A save refused because another device saved first (by the rules of a store that
// compares versions, or by a networked store whose record moved on) reads the record again
// and takes the newer one instead of overwriting it.
TEST_F(StoreTest, ASaveRefusedForANewerRecordTakesThatRecord) {
  // Both codes have to lead to the same reading of the record, because stores differ in how they
  // report that another save came first.
  const char* codes[] = {cloud::kErrorPermissionDenied, cloud::kErrorDataStale};
  for (const char* code : codes) {
    fake->tree = platform::Json::object();
    // Removes the record and binding of the first round; otherwise the second would start with
    // version 50 bound to the account.
    platform::PlayerPrefs::DeleteAll();
    Start();
    ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1) << code;
    // Another device saves version 50 meanwhile; this device's next save is refused.
    fake->tree["users"]["uid-tok"] = platform::Json::parse(R"({"g":777,"v":50})");
    fake->Script("Set", cloud::FakeScript::Faulted("refused", code));
    // The device goes from version 0 to 1, far below the 50 in the cloud, so after the refusal the
    // cloud's record is taken.
    manager->GetUserData<UserData>()->gem += 1;
    manager->MarkUserDataChanged();
    // The record is read again over some frames, so the change is waited for. Cash 777 can only
    // come from the other device's record.
    EXPECT_TRUE(StepUntil([&] { return manager->GetUserData<UserData>()->gem == 777; })) << code;
    EXPECT_EQ(CloudRecord("uid-tok"), platform::Json::parse(R"({"g":777,"v":50})")) << code << ": kept";
    platform::Destroy(manager->gameObject());
    t.Step(2);
  }
}

TEST_F(StoreTest, SettleRulesAfterASignIn) {
  // Bound to "uid-other" with a record, then signing in as "uid-tok".
  struct Row {
    const char* name;
    const char* boundTo;
    int32_t localVersion;
    const char* cloud;  // the record under users/uid-tok, or null
    int32_t expectGem;
    int32_t expectVersion;
    // Compared with whether anything at all was written during the row, not with a number of
    // writes.
    bool uploads;
  };
  // The binding is looked at before the versions. A record of another account is dropped even at
  // version 5 against 2, and with no cloud record a fresh one at version 0 is uploaded in its
  // place. For the same account the higher version wins, 6 over 5, while a tie at 5 goes to the
  // device and uploads its 50. An unbound record at version 0 holds no progress, so the cloud's is
  // taken without asking.
  const Row rows[] = {
      {"AnotherAccountsRecordIsReplacedByTheCloudOne", "uid-other", 5, R"({"g":7,"sih":null,"v":2})", 7, 2, false},
      {"AnotherAccountsRecordIsNotCarriedIntoANewAccount", "uid-other", 5, nullptr, 0, 0, true},
      {"SameAccountHigherCloudVersionWins", "uid-tok", 5, R"({"g":7,"sih":null,"v":6})", 7, 6, false},
      {"SameAccountEqualVersionsUploadTheDevicesRecord", "uid-tok", 5, R"({"g":7,"sih":null,"v":5})", 50, 5, true},
      {"NeverRecordedProgressAdoptsTheCloudRecord", "", 0, R"({"g":7,"sih":null,"v":3})", 7, 3, false},
  };
  for (const Row& row : rows) {
    platform::PlayerPrefs::DeleteAll();
    fake->tree = platform::Json::object();
    // Cleared for each row, because writes left by the one before would count as an upload.
    fake->writes.clear();
    fake->currentUser.reset();
    if (row.cloud) fake->tree["users"]["uid-tok"] = platform::Json::parse(row.cloud);
    UserData local;
    local.gem = 50;
    local.version = row.localVersion;
    // Written before Start, since the store loads the local record and its binding when the
    // manager starts.
    platform::PlayerPrefs::SetString("user_data", FirebaseUserDatabase<UserData>::SerializeData(local));
    platform::PlayerPrefs::SetString("user_data_id", row.boundTo);
    if (manager) {
      platform::Destroy(manager->gameObject());
      t.Step();
    }
    Start();
    // None of the rows may ask for a merge; that is kept for unbound records with recorded
    // progress.
    ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1) << row.name;
    EXPECT_EQ(manager->GetUserData<UserData>()->gem, row.expectGem) << row.name;
    EXPECT_EQ(manager->GetUserData<UserData>()->version, row.expectVersion) << row.name;
    EXPECT_EQ(!fake->writes.empty(), row.uploads) << row.name;
    EXPECT_EQ(platform::PlayerPrefs::GetString("user_data_id", ""), "uid-tok") << row.name;
  }
}

TEST(UserDatabaseKeys, IdsThatCannotNameANodeAreRefused) {
  // A slash would split the id into two levels of the path, and an empty id would address the node
  // that holds all users. The remaining characters are not allowed in keys of the database.
  for (const char* bad : {"", "a/b", "a.b", "a#b", "a$b", "a[b", "a]b"}) EXPECT_FALSE(IsValidDatabaseKey(bad)) << bad;
  EXPECT_TRUE(IsValidDatabaseKey("2EXcNenEiBDFf2m86o8lcfr4lFug"));
}

TEST_F(StoreTest, AUserIdThatCannotNameANodeIsNeitherPulledNorUploaded) {
  // The id would give the path users/bad/id, a child below another user's node.
  fake->userForCredential = [](const cloud::Credential&) { return cloud::User{"bad/id", "x", "", false, {}}; };
  Start();
  Outcome out = LoginAndWait(SignInState::GOOGLE);
  EXPECT_EQ(out.failure, 1);
  // The id is checked before the first request, so the sign-in fails without touching the
  // database.
  EXPECT_EQ(fake->CallCount("Get"), 0u);
  EXPECT_TRUE(fake->writes.empty());
}

}  // namespace
}  // namespace accounts_test
