// Settling the device's record against the account's cloud record after a
// sign-in or a link, the merge choice, and two devices sharing one local
// cloud store.
#include <filesystem>
#include <map>

#include "AccountsFixture.h"
#include "platform/cloud/JsonTree.h"
#include "platform/cloud/LocalCloud.h"

namespace accounts_test {
namespace {

enum class CloudHas { Nothing, Record, Unreadable };
enum class Ends { Success, Merge, Failure };

struct SettleCase {
  const char* name;
  const char* boundTo;  // the id the device record is bound to ("" unbound)
  int32_t localVersion;
  CloudHas cloud;  // users/uid-tok: absent, {"g":7,"v":5}, or a record that does not read
  Ends ends;
  int32_t gem, version;      // the device record afterwards
  const char* cloudAfter;    // users/uid-tok afterwards (null: unchanged)
  int adopted;               // how often the game was told to take the record
};

// The device record holds 50 cash before the sign-in as "uid-tok".
const SettleCase kSettleCases[] = {
    {"UnboundFreshIntoNoRecord", "", 0, CloudHas::Nothing, Ends::Success, 50, 0, R"({"g":50,"v":0})", 0},
    {"UnboundProgressIntoNoRecord", "", 3, CloudHas::Nothing, Ends::Success, 50, 3, R"({"g":50,"v":3})", 0},
    {"UnboundFreshAdopts", "", 0, CloudHas::Record, Ends::Success, 7, 5, nullptr, 1},
    {"UnboundLowerWaits", "", 3, CloudHas::Record, Ends::Merge, 50, 3, nullptr, 0},
    {"UnboundEqualWaits", "", 5, CloudHas::Record, Ends::Merge, 50, 5, nullptr, 0},
    {"UnboundHigherWaits", "", 9, CloudHas::Record, Ends::Merge, 50, 9, nullptr, 0},
    {"SameIdIntoNoRecordUploads", "uid-tok", 3, CloudHas::Nothing, Ends::Success, 50, 3, R"({"g":50,"v":3})", 0},
    {"SameIdLowerAdopts", "uid-tok", 3, CloudHas::Record, Ends::Success, 7, 5, nullptr, 1},
    {"SameIdEqualUploads", "uid-tok", 5, CloudHas::Record, Ends::Success, 50, 5, R"({"g":50,"v":5})", 0},
    {"SameIdHigherUploads", "uid-tok", 9, CloudHas::Record, Ends::Success, 50, 9, R"({"g":50,"v":9})", 0},
    {"OtherIdIntoNoRecordStartsFresh", "uid-other", 9, CloudHas::Nothing, Ends::Success, 0, 0, R"({"g":0,"v":0})",
     0},
    {"OtherIdLowerAdopts", "uid-other", 3, CloudHas::Record, Ends::Success, 7, 5, nullptr, 1},
    {"OtherIdEqualAdopts", "uid-other", 5, CloudHas::Record, Ends::Success, 7, 5, nullptr, 1},
    {"OtherIdHigherAdopts", "uid-other", 9, CloudHas::Record, Ends::Success, 7, 5, nullptr, 1},
    {"UnboundFailedPullKeepsEverything", "", 3, CloudHas::Unreadable, Ends::Failure, 50, 3, nullptr, 0},
    {"SameIdFailedPullKeepsEverything", "uid-tok", 9, CloudHas::Unreadable, Ends::Failure, 50, 9, nullptr, 0},
    {"OtherIdFailedPullKeepsEverything", "uid-other", 9, CloudHas::Unreadable, Ends::Failure, 50, 9, nullptr, 0},
};

void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

class SettleTable : public AccountsFixture, public ::testing::WithParamInterface<SettleCase> {
 protected:
  platform::Json CloudRecord() { return cloud::ReadAt(fake->tree, "users/uid-tok"); }
};

TEST_P(SettleTable, SignInSettlesTheDeviceRecordAsTheCaseSays) {
  const SettleCase& c = GetParam();
  if (c.cloud == CloudHas::Record) fake->tree["users"]["uid-tok"] = platform::Json::parse(R"({"g":7,"v":5})");
  if (c.cloud == CloudHas::Unreadable) fake->tree["users"]["uid-tok"] = platform::Json::parse(R"({"g":"lots","v":5})");
  UserData local;
  local.gem = 50;
  local.version = c.localVersion;
  platform::PlayerPrefs::SetString("user_data", FirebaseUserDatabase<UserData>::SerializeData(local));
  platform::PlayerPrefs::SetString("user_data_id", c.boundTo);
  Start();
  // What the game sees when it is told to take the record.
  int adopted = 0;
  int32_t gemSeen = -1;
  manager->RegisterUserDataAdopted([&] {
    ++adopted;
    gemSeen = manager->GetUserData<UserData>()->gem;
  });
  const platform::Json before = CloudRecord();

  const Outcome out = LoginAndWait(SignInState::GOOGLE);
  EXPECT_EQ(out.success, c.ends == Ends::Success ? 1 : 0);
  EXPECT_EQ(out.merge, c.ends == Ends::Merge ? 1 : 0);
  EXPECT_EQ(out.failure, c.ends == Ends::Failure ? 1 : 0);
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, c.gem);
  EXPECT_EQ(manager->GetUserData<UserData>()->version, c.version);
  if (c.cloudAfter)
    EXPECT_EQ(CloudRecord(), platform::Json::parse(c.cloudAfter));
  else
    EXPECT_EQ(CloudRecord(), before) << "the cloud record is left as it was";
  EXPECT_EQ(adopted, c.adopted);
  if (c.adopted) {
    EXPECT_EQ(gemSeen, 7) << "told after the copy";
  }
  EXPECT_EQ(manager->GetDataConflictType(),
            c.ends == Ends::Merge ? DataConflictType::LOCAL_REMOTE : DataConflictType::NONE);
  const std::string boundAfter = c.ends == Ends::Merge     ? std::string()
                                 : c.ends == Ends::Failure ? std::string(c.boundTo)
                                                           : std::string("uid-tok");
  EXPECT_EQ(platform::PlayerPrefs::GetString("user_data_id", "x"), boundAfter);
}

INSTANTIATE_TEST_SUITE_P(Records, SettleTable, ::testing::ValuesIn(kSettleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the choice

struct ChoiceCase {
  const char* name;
  int32_t localVersion;
  bool local;
  int32_t gem, version;  // the device record afterwards
  const char* cloudAfter;
  int adopted;
};

// 40 cash unbound on the device against {"g":900,"v":8} in the cloud.
const ChoiceCase kChoiceCases[] = {
    {"LocalLowerGoesAboveTheCloud", 1, true, 40, 9, R"({"g":40,"v":9})", 0},
    {"LocalHigherGoesAboveItself", 12, true, 40, 13, R"({"g":40,"v":13})", 0},
    {"CloudIsCopiedAndKept", 1, false, 900, 8, R"({"g":900,"v":8})", 1},
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChoiceTable : public AccountsFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTable, TheMergeChoiceSettlesOnceAndHolds) {
  const ChoiceCase& c = GetParam();
  fake->tree = platform::Json::parse(R"({"users":{"uid-tok":{"g":900,"v":8}}})");
  UserData local;
  local.gem = 40;
  local.version = c.localVersion;
  platform::PlayerPrefs::SetString("user_data", FirebaseUserDatabase<UserData>::SerializeData(local));
  Start();
  int adopted = 0;
  manager->RegisterUserDataAdopted([&] { ++adopted; });
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).merge, 1);
  manager->SetMergeResult(c.local);
  EXPECT_EQ(manager->GetDataConflictType(), DataConflictType::NONE);
  EXPECT_EQ(manager->GetRemoteUserData<UserData>(), nullptr);
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, c.gem);
  EXPECT_EQ(manager->GetUserData<UserData>()->version, c.version);
  EXPECT_EQ(cloud::ReadAt(fake->tree, "users/uid-tok"), platform::Json::parse(c.cloudAfter));
  EXPECT_EQ(adopted, c.adopted);

  // A later sign-in of the same account on this device keeps the choice.
  t.Step(3);
  const size_t writes = fake->writes.size();
  manager->SetMergeResult(!c.local);
  EXPECT_EQ(fake->writes.size(), writes) << "a second choice changes nothing";
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, c.gem);
  EXPECT_EQ(cloud::ReadAt(fake->tree, "users/uid-tok"), platform::Json::parse(c.cloudAfter));
}

INSTANTIATE_TEST_SUITE_P(Choices, ChoiceTable, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountsFixture, AConflictLeftWaitingIsDroppedByTheNextSignIn) {
  fake->tree = platform::Json::parse(R"({"users":{"uid-tok":{"g":900,"v":8}}})");
  Start();
  manager->GetUserData<UserData>()->gem = 40;
  manager->MarkUserDataChanged();
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).merge, 1);
  manager->Logout();
  // Another account without a cloud record: the device's progress goes there.
  platformSdk->token = "fresh";
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  EXPECT_EQ(manager->GetDataConflictType(), DataConflictType::NONE);
  const size_t writes = fake->writes.size();
  manager->SetMergeResult(false);
  EXPECT_EQ(fake->writes.size(), writes) << "the old conflict settles nothing";
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, 40);
  EXPECT_EQ(cloud::ReadAt(fake->tree, "users/uid-tok"), platform::Json::parse(R"({"g":900,"v":8})"));
  EXPECT_EQ(cloud::ReadAt(fake->tree, "users/uid-fresh"), platform::Json::parse(R"({"g":40,"v":1})"));
}

// ---------------------------------------------------------------- linking

struct LinkRecordCase {
  const char* name;
  std::optional<cloud::FakeScript> linkScript;
  const char* otherRecord;  // users/uid-tok before the link (null: none)
  Ends ends;
  SignInState endState;
  int32_t gem;        // the device record afterwards
  const char* boundTo;
  int adopted;
};

// Signed in anonymously ("anon-1") with 40 cash bound to that account, then
// linking the phone platform's account "uid-tok", without a merge callback.
const LinkRecordCase kLinkRecordCases[] = {
    {"LinkedKeepsTheRecord", std::nullopt, R"({"g":900,"v":8})", Ends::Success, SignInState::GOOGLE, 40, "anon-1", 0},
    {"InUseTakesTheOtherAccountsRecord", cloud::FakeScript::Faulted("in use", cloud::kErrorCredentialInUse),
     R"({"g":900,"v":8})", Ends::Merge, SignInState::GOOGLE, 900, "uid-tok", 1},
    {"InUseWithoutARecordStartsFresh", cloud::FakeScript::Faulted("in use", cloud::kErrorCredentialInUse), nullptr,
     Ends::Merge, SignInState::GOOGLE, 0, "uid-tok", 0},
    {"OtherFaultChangesNothing", cloud::FakeScript::Faulted("network down", "network-error"), R"({"g":900,"v":8})",
     Ends::Failure, SignInState::ANONYMOUS, 40, "anon-1", 0},
};

void PrintTo(const LinkRecordCase& c, std::ostream* os) { *os << c.name; }

class LinkRecordTable : public AccountsFixture, public ::testing::WithParamInterface<LinkRecordCase> {};

TEST_P(LinkRecordTable, ALinkWithoutAMergeViewSettlesTheRecord) {
  const LinkRecordCase& c = GetParam();
  Start();
  ASSERT_EQ(LoginAndWait(SignInState::ANONYMOUS).success, 1);
  ASSERT_EQ(manager->GetUserId(), "anon-1");
  manager->GetUserData<UserData>()->gem = 40;
  manager->MarkUserDataChanged();
  if (c.otherRecord) fake->tree["users"]["uid-tok"] = platform::Json::parse(c.otherRecord);
  if (c.linkScript) fake->Script("LinkWithCredential", *c.linkScript);
  int adopted = 0;
  manager->RegisterUserDataAdopted([&] { ++adopted; });
  auto out = std::make_shared<Outcome>();
  manager->Link(SignInState::GOOGLE, false, [out] { ++out->success; }, [out] { ++out->failure; }, nullptr);
  // Without a merge callback, the conflict ends settled and no callback is called.
  StepUntil([&] {
    return out->total() > 0 || (c.ends == Ends::Merge && manager->GetSignInState() == c.endState &&
                                manager->GetDataConflictType() == DataConflictType::NONE && !manager->IsBusy());
  });
  t.Step(3);
  EXPECT_EQ(out->success, c.ends == Ends::Success ? 1 : 0);
  EXPECT_EQ(out->failure, c.ends == Ends::Failure ? 1 : 0);
  EXPECT_EQ(manager->GetSignInState(), c.endState);
  EXPECT_EQ(manager->GetDataConflictType(), DataConflictType::NONE);
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, c.gem);
  EXPECT_EQ(platform::PlayerPrefs::GetString("user_data_id", ""), c.boundTo);
  EXPECT_EQ(adopted, c.adopted);
  EXPECT_EQ(cloud::ReadAt(fake->tree, "users/anon-1")["g"], 40) << "the first account's record stays";
}

INSTANTIATE_TEST_SUITE_P(Links, LinkRecordTable, ::testing::ValuesIn(kLinkRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- two devices

// Two data folders over one cloud file. A device's folder is its session file
// and its saved preferences; only one device runs at a time in this process.
class TwoDevices : public AccountsFixture {
 protected:
  struct Device {
    std::filesystem::path folder;
    std::map<std::string, std::string> prefs;
  };
  static constexpr const char* kKeys[] = {"user_data", "user_data_id"};

  void Run(Device& d) {
    platform::PlayerPrefs::DeleteAll();
    for (const auto& [k, v] : d.prefs) platform::PlayerPrefs::SetString(k, v);
    if (d.prefs.count("sign_in_state")) platform::PlayerPrefs::SetInt("sign_in_state", std::stoi(d.prefs["sign_in_state"]));
    fake.reset();
    local = std::make_shared<cloud::LocalCloudApp>(t.dir() / "shared" / "cloud.db", d.folder / "cloud_session.json");
    auto* go = platform::GameObject::Create("AccountManager");
    manager = go->AddComponent<AccountManager>();
    manager->SetCloudApp(local);
    bool done = false;
    manager->StartCoroutine(
        RunThen(manager->Init(std::make_unique<AccountManagerAndroidImpl>(), std::make_unique<FirebaseUserDatabase<UserData>>()),
                &done));
    ASSERT_TRUE(StepUntil([&] { return done; }, 2000));
    adopted = 0;
    manager->RegisterUserDataAdopted([this] { ++adopted; });
  }
  void Stop(Device& d) {
    t.Step(5);  // uploads land
    d.prefs.clear();
    for (const char* k : kKeys) d.prefs[k] = platform::PlayerPrefs::GetString(k, "");
    d.prefs["sign_in_state"] = std::to_string(platform::PlayerPrefs::GetInt("sign_in_state", 0));
    platform::Destroy(manager->gameObject());
    t.Step();
    manager = nullptr;
    local.reset();
  }
  void Play(int32_t cash) {
    manager->GetUserData<UserData>()->AddGem(cash);
    manager->MarkUserDataChanged();
  }
  // Reinstalled: a fresh data folder.
  Device Fresh(const std::string& name) {
    std::filesystem::remove_all(t.dir() / name);
    std::filesystem::create_directories(t.dir() / name);
    return Device{t.dir() / name, {}};
  }
  int32_t Gem() { return manager->GetUserData<UserData>()->gem; }
  platform::Json CloudRecord() {
    auto user = manager->GetFirebaseUser();
    auto out = std::make_shared<std::optional<platform::Json>>();
    manager->GetFirebaseDatabase()->Get(cloud::Query::At("users/" + (user ? user->userId : std::string("none"))),
                                        [out](const cloud::TaskOutcome&, const cloud::Snapshot& s) {
                                          *out = platform::Json::parse(s.RawJson().empty() ? "null" : s.RawJson());
                                        });
    StepUntil([&] { return out->has_value(); });
    return out->value_or(platform::Json());
  }

  std::shared_ptr<cloud::LocalCloudApp> local;
  int adopted = 0;
};

TEST_F(TwoDevices, AdoptConflictAndBothChoicesLoseOnlyWhatThePlayerDropped) {
  Device a = Fresh("a"), b = Fresh("b");

  // A plays without an account, then signs in: its progress becomes the record.
  Run(a);
  Play(100);
  Play(20);
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  EXPECT_EQ(CloudRecord(), platform::Json::parse(R"({"g":120,"v":2})"));
  Stop(a);

  // B never played: it adopts the record without a prompt.
  Run(b);
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  EXPECT_EQ(Gem(), 120);
  EXPECT_EQ(adopted, 1);
  Play(5);  // bound now: uploads
  EXPECT_EQ(CloudRecord(), platform::Json::parse(R"({"g":125,"v":3})"));
  Stop(b);

  // A signs in again: the higher version from B wins.
  Run(a);
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  EXPECT_EQ(Gem(), 125);
  Stop(a);

  // B is reinstalled and played without an account: a conflict; B keeps its own.
  b = Fresh("b");
  Run(b);
  Play(40);
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).merge, 1);
  ASSERT_NE(manager->GetRemoteUserData<UserData>(), nullptr);
  EXPECT_EQ(manager->GetRemoteUserData<UserData>()->gem, 125) << "the merge view shows both";
  manager->SetMergeResult(true);
  t.Step(5);
  EXPECT_EQ(CloudRecord(), platform::Json::parse(R"({"g":40,"v":4})"));
  Stop(b);

  // A (an older record, version 3) sees B's choice instead of undoing it.
  Run(a);
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  EXPECT_EQ(Gem(), 40);
  EXPECT_EQ(adopted, 1);
  Play(1);
  EXPECT_EQ(CloudRecord(), platform::Json::parse(R"({"g":41,"v":5})"));
  Stop(a);

  // B is reinstalled again, played, and this time the cloud record is chosen.
  b = Fresh("b");
  Run(b);
  Play(7);
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).merge, 1);
  manager->SetMergeResult(false);
  EXPECT_EQ(Gem(), 41);
  EXPECT_EQ(adopted, 1);
  t.Step(5);
  EXPECT_EQ(CloudRecord(), platform::Json::parse(R"({"g":41,"v":5})")) << "choosing the cloud uploads nothing";
  Stop(b);

  // A restarts signed in, with its record intact.
  Run(a);
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(Gem(), 41);
  Stop(a);
}

// Two devices signed in to one account at once: the one that saves from an older record
// is refused, reads the record again and takes the newer one instead of overwriting it.
TEST_F(TwoDevices, AStaleSaveIsRefusedAndTheNewerRecordIsAdopted) {
  Device a = Fresh("a");
  Run(a);
  Play(100);
  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  ASSERT_EQ(CloudRecord(), platform::Json::parse(R"({"g":100,"v":1})"));
  const std::string uid = manager->GetUserId();

  // Meanwhile the other device, on the same account, saved version 2.
  cloud::LocalCloudApp other(t.dir() / "shared" / "cloud.db", t.dir() / "other" / "cloud_session.json");
  std::optional<std::string> otherUid;
  other.Auth().SignInWithCredential(cloud::Credential{cloud::kProviderGoogle, platformSdk->token, {}, {}},
                                    [&](const cloud::TaskOutcome& o, const cloud::User* u) {
                                      otherUid = o.done() && u ? u->userId : "";
                                    });
  ASSERT_TRUE(StepUntil([&] { return otherUid.has_value(); }));
  ASSERT_EQ(*otherUid, uid);
  std::optional<cloud::TaskOutcome> saved;
  other.Database().SetRawJson("users/" + uid, R"({"g":500,"sih":null,"v":2})",
                              [&](const cloud::TaskOutcome& o) { saved = o; });
  ASSERT_TRUE(StepUntil([&] { return saved.has_value(); }));
  ASSERT_TRUE(saved->done());

  // This device plays on from version 1: its version 2 is refused and settled.
  Play(1);
  ASSERT_TRUE(StepUntil([&] { return adopted == 1; }));
  EXPECT_EQ(Gem(), 500) << "the newer record is taken";
  EXPECT_EQ(CloudRecord(), platform::Json::parse(R"({"g":500,"v":2})")) << "and never overwritten";
  Play(3);
  t.Step(5);
  EXPECT_EQ(CloudRecord(), platform::Json::parse(R"({"g":503,"v":3})")) << "saving goes on from it";
  Stop(a);
}

}  // namespace
}  // namespace accounts_test
