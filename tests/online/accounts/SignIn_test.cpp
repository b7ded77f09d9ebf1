// The sign-in state machine over provider, provider outcome, the
// authentication service's answer and the services' availability.
#include <gtest/gtest.h>

#include "AccountsFixture.h"
#include "platform/core/Log.h"
#include "platform/cloud/JsonTree.h"

namespace accounts_test {
namespace {

// Unavailable is an answer the dependency check gives at once as a status; CheckNeverEnds gives no
// answer, so the manager has to run into its own time limit.
enum class Services { Available, Unavailable, CheckNeverEnds };
// Names the one callback a sign-in is expected to call. Nothing means that none of the three is
// called.
enum class Ends { Success, Failure, Merge, Nothing };

// One row of the sign-in table: the first four values after the name are what the outside world
// does, the last three are what the manager must end with.
struct Case {
  const char* name;
  SignInState provider;
  Services services;
  Answer providerAnswer;                       // phone platform / social network
  // Left empty in rows where the sign-in should end before the authentication service matters, so
  // no answer is queued for it.
  std::optional<cloud::FakeScript> authScript;  // the authentication service's answer
  SignInState endState;
  Ends ends;
  // The empty string means that the service has no user, which is also right for a successful
  // guest.
  const char* userId;  // GetUserId afterwards
};

// A script with its default values, which succeeds. It differs from an empty optional in that it
// is really handed to the fake.
cloud::FakeScript Ok() { return {}; }

// With the services available, a failed sign-in ends in UNKNOWN. With the services unavailable or
// the check timed out it ends in GUEST instead, whichever provider was asked for. A success of the
// provider alone is not enough: GoogleSuccessWithoutToken gets a success from the phone platform
// but has nothing to pass on, so it fails like a cancel. The worker thread and delayed rows must
// end exactly as the plain ones do.
const Case kCases[] = {
    {"GoogleSignsIn", SignInState::GOOGLE, Services::Available, Answer::Token, Ok(), SignInState::GOOGLE, Ends::Success,
     "uid-tok"},
    {"GoogleAuthFromWorkerThread", SignInState::GOOGLE, Services::Available, Answer::Token, cloud::FakeScript::Worker(),
     SignInState::GOOGLE, Ends::Success, "uid-tok"},
    {"GoogleAuthAfterFrames", SignInState::GOOGLE, Services::Available, Answer::Token, cloud::FakeScript::After(30),
     SignInState::GOOGLE, Ends::Success, "uid-tok"},
    {"GoogleCancelled", SignInState::GOOGLE, Services::Available, Answer::Cancel, std::nullopt, SignInState::UNKNOWN,
     Ends::Failure, ""},
    {"GoogleSdkFault", SignInState::GOOGLE, Services::Available, Answer::Fault, std::nullopt, SignInState::UNKNOWN,
     Ends::Failure, ""},
    {"GoogleSuccessWithoutToken", SignInState::GOOGLE, Services::Available, Answer::NoToken, std::nullopt,
     SignInState::UNKNOWN, Ends::Failure, ""},
    {"GoogleAuthCancelled", SignInState::GOOGLE, Services::Available, Answer::Token, cloud::FakeScript::Cancelled(),
     SignInState::UNKNOWN, Ends::Failure, ""},
    {"GoogleAuthFaulted", SignInState::GOOGLE, Services::Available, Answer::Token,
     cloud::FakeScript::Faulted("network down"), SignInState::UNKNOWN, Ends::Failure, ""},
    {"AnonymousSignsIn", SignInState::ANONYMOUS, Services::Available, Answer::Token, Ok(), SignInState::ANONYMOUS,
     Ends::Success, "anon-1"},
    {"AnonymousFromWorkerThread", SignInState::ANONYMOUS, Services::Available, Answer::Token,
     cloud::FakeScript::Worker(), SignInState::ANONYMOUS, Ends::Success, "anon-1"},
    {"AnonymousFaulted", SignInState::ANONYMOUS, Services::Available, Answer::Token, cloud::FakeScript::Faulted("no"),
     SignInState::UNKNOWN, Ends::Failure, ""},
    {"FacebookSignsIn", SignInState::FACEBOOK, Services::Available, Answer::Token, Ok(), SignInState::FACEBOOK,
     Ends::Success, "uid-fbtok"},
    {"FacebookLogInRefused", SignInState::FACEBOOK, Services::Available, Answer::Cancel, std::nullopt,
     SignInState::UNKNOWN, Ends::Failure, ""},
    {"GamesAlwaysFails", SignInState::GOOGLE_PLAY, Services::Available, Answer::Token, std::nullopt,
     SignInState::UNKNOWN, Ends::Failure, ""},
    {"AppleFailsOnAndroid", SignInState::APPLE, Services::Available, Answer::Token, std::nullopt, SignInState::UNKNOWN,
     Ends::Failure, ""},
    {"GuestSucceeds", SignInState::GUEST, Services::Available, Answer::Token, std::nullopt, SignInState::GUEST,
     Ends::Success, ""},
    {"UnknownCallsNothing", SignInState::UNKNOWN, Services::Available, Answer::Token, std::nullopt,
     SignInState::UNKNOWN, Ends::Nothing, ""},
    {"ServicesUnavailable", SignInState::GOOGLE, Services::Unavailable, Answer::Token, std::nullopt,
     SignInState::GUEST, Ends::Failure, ""},
    {"DependencyCheckTimesOut", SignInState::ANONYMOUS, Services::CheckNeverEnds, Answer::Token, std::nullopt,
     SignInState::GUEST, Ends::Failure, ""},
};

// Found by the test library through the argument's namespace, so it has to stay beside Case.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The fixture already brings the test base class, so only the parameter interface is added; the
// combined parameter class would bring that base in a second time.
class SignInTable : public AccountsFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(SignInTable, EndsInTheStateAndCallbackOfTheCase) {
  const Case& c = GetParam();
  // Both service faults are set before Start, because the dependency check belongs to the
  // start-up.
  if (c.services == Services::Unavailable) fake->dependencyStatus = cloud::DependencyStatus::UnavailableMissing;
  if (c.services == Services::CheckNeverEnds) fake->Script("CheckDependencies", cloud::FakeScript::Never());
  platformSdk->interactive = c.providerAnswer;
  // The social network knows only success or refusal, so any answer other than a token counts as
  // refused there, while the phone platform gets the exact answer.
  social->logInSucceeds = c.providerAnswer == Answer::Token;
  // Google and Facebook both end in the credential call; anonymous has its own. For the remaining
  // providers the name picked here goes unused, as their rows carry no script.
  const char* call = c.provider == SignInState::ANONYMOUS ? "SignInAnonymously" : "SignInWithCredential";
  if (c.authScript) fake->Script(call, *c.authScript);

  Start();
  manager->googleWebClientID = "client";
  Outcome out = LoginAndWait(c.provider);

  EXPECT_EQ(manager->GetSignInState(), c.endState);
  EXPECT_EQ(manager->GetUserId(), c.userId);
  // The total is checked besides the single counts, so a sign-in that reports both success and
  // failure is caught as well.
  EXPECT_EQ(out.total(), c.ends == Ends::Nothing ? 0 : 1) << "exactly one callback";
  EXPECT_EQ(out.success, c.ends == Ends::Success ? 1 : 0);
  EXPECT_EQ(out.failure, c.ends == Ends::Failure ? 1 : 0);
  EXPECT_EQ(out.merge, 0);
  // In these rows there is either no token or no service, so the sign-in has to stop before a
  // credential is handed over.
  if (c.providerAnswer == Answer::NoToken || c.services != Services::Available) {
    EXPECT_EQ(fake->CallCount("SignInWithCredential"), 0u) << "no user is adopted";
  }
  if (c.services != Services::Available) {
    EXPECT_FALSE(platform::PlayerPrefs::HasKey(AccountManager::SignInStateSaveString))
        << "the saved state stays untouched while the services are unavailable";
    // While the services are unavailable there is no record to hand out, so callers must be ready
    // for null.
    EXPECT_EQ(manager->GetUserData<UserData>(), nullptr);
  } else if (c.ends != Ends::Nothing) {
    // Saved when it changed; an absent key reads as UNKNOWN.
    EXPECT_EQ(platform::PlayerPrefs::GetInt(AccountManager::SignInStateSaveString, 0),
              static_cast<int32_t>(c.endState));
  }
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Providers, SignInTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountsFixture, UnavailableServicesKeepTheSavedStateForTheNextRun) {
  platform::PlayerPrefs::SetInt(AccountManager::SignInStateSaveString, static_cast<int32_t>(SignInState::GOOGLE));
  fake->dependencyStatus = cloud::DependencyStatus::UnavailableOther;
  Start();
  // The run goes on as a guest, but that state is held in memory only. Saving it would lose the
  // Google sign-in for the next run, when the services may be back.
  EXPECT_EQ(manager->GetSignInState(), SignInState::GUEST);
  EXPECT_FALSE(manager->HasLoggedIn());
  // The default of -1 makes a deleted key fail here and not pass for some state.
  EXPECT_EQ(platform::PlayerPrefs::GetInt(AccountManager::SignInStateSaveString, -1),
            static_cast<int32_t>(SignInState::GOOGLE));
}

TEST_F(AccountsFixture, RestartAfterASignInIsSignedInWithoutAnySignInCall) {
  platform::PlayerPrefs::SetInt(AccountManager::SignInStateSaveString, static_cast<int32_t>(SignInState::GOOGLE));
  fake->currentUser = cloud::User{"kept-user", "Kept", "", false, {}};
  Start();
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(manager->GetUserId(), "kept-user");
  // Counts cannot be negative, so a sum of 0 proves that neither call was made.
  EXPECT_EQ(fake->CallCount("SignInWithCredential") + fake->CallCount("SignInAnonymously"), 0u);
  EXPECT_EQ(platformSdk->signIns + platformSdk->silentSignIns, 0);
  EXPECT_EQ(fake->CallCount("Get"), 0u) << "the start-up pulls nothing";

  // The service kept no user: signed in by state, but no user id.
  fake->currentUser.reset();
  // While running, being logged in follows from the state alone and the user id from the service,
  // so the two can disagree. Code that saves for a user has to check the id too.
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(manager->GetUserId(), "");
}

TEST_F(AccountsFixture, AKeptStateWhoseUserTheServiceNoLongerKnowsIsSignedOutAndSignsInAgain) {
  // The cloud store lost the account (its file damaged and moved aside): the saved state
  // alone must not show the player as signed in with nobody to save for.
  platform::PlayerPrefs::SetInt(AccountManager::SignInStateSaveString, static_cast<int32_t>(SignInState::GOOGLE));
  platform::PlayerPrefs::SetString("user_data", R"({"g":70,"sih":null,"v":4})");
  // The record is bound to the lost user, so the start-up has to deal with the binding as well as
  // with the state.
  platform::PlayerPrefs::SetString("user_data_id", "lost-user");
  std::vector<std::string> errors;
  const int sink = platform::Log::AddSink([&](const platform::LogEntry& e) {
    if (e.level == platform::LogLevel::Error) errors.push_back(e.message);
  });
  Start();
  // Removed before the first check that can leave the test early, because the sink writes to a
  // local vector.
  platform::Log::RemoveSink(sink);
  EXPECT_EQ(manager->GetSignInState(), SignInState::UNKNOWN);
  EXPECT_FALSE(manager->HasLoggedIn());
  EXPECT_EQ(platform::PlayerPrefs::GetInt(AccountManager::SignInStateSaveString, -1),
            static_cast<int32_t>(SignInState::UNKNOWN));
  bool said = false;
  for (const auto& e : errors) said = said || e.find("has no signed-in user") != std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_EQ(manager->GetUserData<UserData>()->gem, 70) << "the device's record is kept";

  ASSERT_EQ(LoginAndWait(SignInState::GOOGLE).success, 1);
  EXPECT_TRUE(manager->HasLoggedIn());
  ASSERT_FALSE(manager->GetUserId().empty());
  // A record still bound to another user would be replaced by a fresh one when a new account is
  // signed in to. That 70 survives shows that the kept record was treated as unbound progress.
  EXPECT_EQ(Store().saveUid, manager->GetUserId()) << "the kept record is bound to the account signed in";
  EXPECT_EQ(Store().data.gem, 70) << "and not replaced by a fresh one";
}

TEST_F(AccountsFixture, ASecondLoginWhileOneRunsIsRefused) {
  // The delay keeps the first sign-in running while the second is asked for.
  fake->Script("SignInWithCredential", cloud::FakeScript::After(20));
  Start();
  Outcome first, second;
  manager->Login(
      SignInState::GOOGLE, false, [&] { ++first.success; }, [&] { ++first.failure; }, [&] { ++first.merge; });
  manager->Login(
      SignInState::ANONYMOUS, false, [&] { ++second.success; }, [&] { ++second.failure; }, [&] { ++second.merge; });
  // No frame has passed since the call, so the refusal comes from within Login itself and not from
  // a coroutine.
  EXPECT_EQ(second.failure, 1) << "refused at once";
  ASSERT_TRUE(StepUntil([&] { return first.total() > 0; }));
  EXPECT_EQ(first.success, 1);
  EXPECT_EQ(fake->CallCount("SignInAnonymously"), 0u);
  EXPECT_EQ(manager->GetSignInState(), SignInState::GOOGLE);
  // The refused call must not release the busy state of the running one, and the running one must
  // release it at its end, or later sign-ins would be refused too.
  EXPECT_FALSE(manager->IsBusy());
}

TEST_F(AccountsFixture, SilentPlatformSignInThatFailsFallsThroughToTheInteractiveOne) {
  platformSdk->silent = Answer::Cancel;
  Start();
  // The second argument asks for the silent sign-in first. Its failure is not reported to the
  // caller: just the one success of the interactive attempt is.
  Outcome out = LoginAndWait(SignInState::GOOGLE, true);
  EXPECT_EQ(out.success, 1);
  EXPECT_EQ(platformSdk->silentSignIns, 1);
  EXPECT_EQ(platformSdk->signIns, 1);
}

TEST_F(AccountsFixture, LogoutOfAnAccountForgetsTheStateButAGuestStaysAGuest) {
  Start();
  ASSERT_EQ(LoginAndWait(SignInState::ANONYMOUS).success, 1);
  manager->Logout();
  EXPECT_EQ(manager->GetSignInState(), SignInState::UNKNOWN);
  EXPECT_FALSE(fake->currentUser);

  ASSERT_EQ(LoginAndWait(SignInState::GUEST).success, 1);
  // Taken after the guest sign-in, so the difference of one belongs to the logout below. A guest's
  // logout still signs out of the service, though the state stays GUEST.
  const int signOuts = fake->signOuts;
  manager->Logout();
  EXPECT_EQ(fake->signOuts, signOuts + 1);
  EXPECT_EQ(manager->GetSignInState(), SignInState::GUEST);
}

TEST_F(AccountsFixture, TheServerTimeOffsetComesFromTheDatabase) {
  // Set before Start, and read back only after two more frames, as the offset need not be known
  // when the start-up ends.
  fake->serverTimeOffset = platform::Json(1500);
  Start();
  t.Step(2);
  EXPECT_EQ(manager->GetTimeOffset(), 1500);
}

TEST_F(AccountsFixture, FacebookSignInStoresTheSocialNetworkIdUnderTheUser) {
  Start();
  ASSERT_EQ(LoginAndWait(SignInState::FACEBOOK).success, 1);
  // The social network's id is the key and the user id the value, so a user can be found from a
  // friend's id.
  EXPECT_EQ(cloud::ReadAt(fake->tree, "facebook-users/fb1"), platform::Json("uid-fbtok"));
}

// ---------------------------------------------------------------- link

struct LinkCase {
  const char* name;
  // An empty script succeeds. It applies to the link call alone; the anonymous sign-in before it
  // is not affected.
  cloud::FakeScript linkScript;
  Ends ends;
  // A link that fails must leave the player where he was, so the failing rows expect ANONYMOUS and
  // not UNKNOWN as after a failed sign-in.
  SignInState endState;
  DataConflictType conflict;
};

// The two faulted rows differ in their error code, and that code alone decides between a question
// about merging and a plain failure. In the conflict row the state is already GOOGLE when the
// callback comes, so the switch to the other account is made before the player chooses.
const LinkCase kLinkCases[] = {
    {"Linked", {}, Ends::Success, SignInState::GOOGLE, DataConflictType::NONE},
    {"CredentialOnAnotherAccount", cloud::FakeScript::Faulted("in use", cloud::kErrorCredentialInUse), Ends::Merge,
     SignInState::GOOGLE, DataConflictType::ACCOUNT_ACCOUNT},
    {"OtherFault", cloud::FakeScript::Faulted("network down", "network-error"), Ends::Failure, SignInState::ANONYMOUS,
     DataConflictType::NONE},
    {"Cancelled", cloud::FakeScript::Cancelled(), Ends::Failure, SignInState::ANONYMOUS, DataConflictType::NONE},
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkTable : public AccountsFixture, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTable, OnlyACredentialInUseIsAConflict) {
  const LinkCase& c = GetParam();
  Start();
  ASSERT_EQ(LoginAndWait(SignInState::ANONYMOUS).success, 1);
  fake->Script("LinkWithCredential", c.linkScript);
  // Shared with the callbacks, so they stay valid even if the wait gives up and the test returns
  // early.
  auto out = std::make_shared<Outcome>();
  manager->Link(
      SignInState::GOOGLE, false, [out] { ++out->success; }, [out] { ++out->failure; }, [out] { ++out->merge; });
  ASSERT_TRUE(StepUntil([&] { return out->total() > 0; }));
  EXPECT_EQ(out->success, c.ends == Ends::Success ? 1 : 0);
  EXPECT_EQ(out->failure, c.ends == Ends::Failure ? 1 : 0);
  EXPECT_EQ(out->merge, c.ends == Ends::Merge ? 1 : 0);
  EXPECT_EQ(manager->GetSignInState(), c.endState);
  EXPECT_EQ(manager->GetDataConflictType(), c.conflict);
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkTable, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- back-end helpers

TEST(AccountManagerImpl, RandomStringsAndNoncesHaveTheirForm) {
  const std::string raw = AccountManagerImpl::GenerateRandomString(32);
  ASSERT_EQ(raw.size(), 32u);
  // The cast is needed because the character check is undefined for negative values, which a plain
  // char can have.
  for (char ch : raw) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_') << ch;
  // A generator seeded the same way on each call would return the same string twice and fail here.
  EXPECT_NE(raw, AccountManagerImpl::GenerateRandomString(32));
  // An empty string would be no nonce at all, so a length of 0 throws and does not return one.
  EXPECT_THROW(AccountManagerImpl::GenerateRandomString(0), std::invalid_argument);
  // SHA-256 of "abc".
  EXPECT_EQ(AccountManagerImpl::GenerateSHA256NonceFromRawNonce("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(AccountsFixture, AFailedFriendQueryKeepsThePreviousList) {
  Start();
  AccountManagerImpl* impl = manager->GetImpl();
  struct Row {
    std::string error, reply;
    ProcessResult result;
    std::vector<std::string> ids;
  };
  const std::vector<std::string> two{"f1", "f2"};
  // The rows run in order on one back end and build on each other: the first fills the list, the
  // next three must leave it as it was, the last empties it. In the fourth row f3 is a valid
  // entry, but its neighbour has no id, so the whole reply is refused and f3 is not taken. An
  // empty list is a valid answer and differs from a reply without data.
  const Row rows[] = {
      {"", R"({"data":[{"id":"f1"},{"id":"f2"}]})", ProcessResult::SUCCESS, two},
      {"timeout", "", ProcessResult::FAILURE, two},
      {"", R"({"nodata":1})", ProcessResult::FAILURE, two},
      {"", R"({"data":[{"id":"f3"},{"name":"x"}]})", ProcessResult::FAILURE, two},
      {"", R"({"data":[]})", ProcessResult::SUCCESS, {}},
  };
  for (const Row& row : rows) {
    social->graphError = row.error;
    social->graphReply = row.reply;
    // Stays empty until the callback comes, so a query that never reports is told apart from one
    // that reports a failure.
    std::optional<ProcessResult> got;
    manager->StartCoroutine(impl->GetFacebookFriends([&](ProcessResult r) { got = r; }));
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); })) << row.reply;
    EXPECT_EQ(*got, row.result) << row.reply;
    EXPECT_EQ(impl->GetFacebookFriendIds(), row.ids) << row.reply;
  }
}

}  // namespace
}  // namespace accounts_test
