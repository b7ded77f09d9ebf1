// Signing in and out from the settings view through the account service:
// the buttons follow the state, success closes the view, a conflict opens
// the merge choice, which closes both views once made.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameApplication.h"
#include "foundation/events/BoolEvent.h"
#include "online/accounts/AccountsFixture.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "ui/views/UIManager.h"
#include "views/LoadingIndicator.h"
#include "views/MergeView.h"
#include "views/SettingView.h"
#include "views/Warning.h"

namespace accounts_test {
namespace {

// Adds the view manager and the game application to AccountsFixture. Each test first arranges the
// answers and stored data it needs, then calls Start(), then OpenSettings(), because a provider
// answer or saved game has to be in place before anything reads it.
class SettingSignInTest : public AccountsFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first. The prefab is instantiated before Instance() is read, because
    // that pointer is kept in ui for the whole test.
    AccountsFixture::SetUp();
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    ui = UIManager::Instance();
    GameApplication::Instance();
    t.Step();
  }
  // PushView hands the view over through a callback that may come some frames later, so the frames
  // are stepped until it arrives. If it never does, shown stays null, the cast gives null too, and
  // the caller's assertion ends the test.
  SettingView* OpenSettings() {
    LumaFox::UIView* shown = nullptr;
    ui->PushView("UI/Views/SettingView", UILayer::FOREGROUND, [&](LumaFox::UIView* v) { shown = v; });
    StepUntil([&] { return shown != nullptr; });
    t.Step();  // one frame of the view's own update
    return dynamic_cast<SettingView*>(shown);
  }
  // Which of sign-out, Apple and Google the view shows.
  static std::vector<bool> Buttons(SettingView* v) {
    // The order fixes how the expected triples read: {false, false, true} means that only the
    // Google button is offered.
    return {v->signOutButton->activeSelf(), v->signInButtonApple->activeSelf(), v->signInButtonGoogle->activeSelf()};
  }
  // The conflict test takes the last entry as the view opened most recently.
  std::vector<LumaFox::UIView*> Foreground() const { return ui->GetViews(UILayer::FOREGROUND); }
  // A null view gives a null spinner instead of a dereference.
  static LoadingIndicator* Spinner(SettingView* view) {
    return view ? view->GetComponentInChildren<LoadingIndicator>(true) : nullptr;
  }

  UIManager* ui = nullptr;
};

TEST_F(SettingSignInTest, GoogleSignInClosesTheViewAndSignOutOffersItAgain) {
  Start();
  SettingView* settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Buttons(settings), (std::vector<bool>{false, false, true})) << "Android, signed out: Google only";

  settings->OnLoginGoogle();
  // isLoggingIn is still set from the first tap, as no frame has passed in between.
  settings->OnLoginGoogle();  // a second tap while one runs is ignored
  ASSERT_TRUE(StepUntil([&] { return Foreground().empty(); }, 400)) << "success closes the view";
  EXPECT_TRUE(manager->HasLoggedIn());
  // The sum leaves open whether the sign-in went the interactive or the silent way, but a second
  // one started by the extra tap would make it 2.
  EXPECT_EQ(platformSdk->signIns + platformSdk->silentSignIns, 1);

  // The first view has closed, so its pointer is replaced by a newly opened view before anything
  // is read from it.
  settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Buttons(settings), (std::vector<bool>{true, false, false})) << "signed in: sign-out only";
  // No frame is stepped before the checks below: signing out and switching the buttons must both
  // happen within this call.
  settings->SignOut();
  EXPECT_FALSE(manager->HasLoggedIn());
  EXPECT_EQ(Buttons(settings), (std::vector<bool>{false, false, true}));
}

TEST_F(SettingSignInTest, AFailedSignInLeavesTheViewOpen) {
  platformSdk->interactive = Answer::Cancel;
  Start();
  SettingView* settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  settings->OnLoginGoogle();
  // The end of the attempt is read from the flag, because on a refusal no view closes that could
  // be waited for.
  ASSERT_TRUE(StepUntil([&] { return !settings->isLoggingIn; }, 400));
  // Thirty more frames give a view that would close late the time to do so.
  t.Step(30);
  // Comparing pointers proves that this very view is still open and that nothing was pushed over
  // it.
  EXPECT_EQ(Foreground(), std::vector<LumaFox::UIView*>{settings});
  EXPECT_FALSE(manager->HasLoggedIn());
}

TEST_F(SettingSignInTest, AProviderWithoutDeploymentSettingsSaysSoAndAnonymousStillWorks) {
  cloud::SignInProviders::Reset();  // the simulated providers of the settings
  // The settings are shared by the whole process, so a copy is kept and put back in the last line.
  const cloud::CloudSettings saved = cloud::CloudSettings::Current();
  cloud::CloudSettings none = saved;
  none.googleAccount.clear();
  none.appleAccount.clear();
  cloud::CloudSettings::SetCurrent(none);
  std::vector<std::string> lines;
  // The sink writes into the local vector by reference, so it has to be removed before that vector
  // goes out of scope.
  const int sink = platform::Log::AddSink([&](const platform::LogEntry& e) { lines.push_back(e.message); });
  Start();
  SettingView* settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  settings->OnLoginGoogle();
  // The refusal comes within the call itself; no frame has run since the tap.
  EXPECT_FALSE(settings->isLoggingIn) << "nothing starts";
  const std::string why =
      "Sign-in with GOOGLE is not set up on this device: the deployment settings name no account for it "
      "(\"simulatedGoogleAccount\")";
  // One tap must log the reason exactly once, and the toast below must carry the same text word
  // for word.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), why), 1);
  Warning* toast = Warning::Get();
  ASSERT_NE(toast, nullptr);
  ASSERT_TRUE(toast->warning);
  EXPECT_EQ(toast->warning->text(), why) << "the player is told";
  EXPECT_EQ(cloud::SignInProviders::UnavailableReason("ANONYMOUS"), "");
  // The reason is worked out from the current settings at each call: naming an account is enough,
  // without another Reset().
  none.googleAccount = "player@example.com";
  cloud::CloudSettings::SetCurrent(none);
  EXPECT_EQ(cloud::SignInProviders::UnavailableReason("GOOGLE"), "") << "set up: it can sign in";

  settings->OnAnonymousLogin();
  ASSERT_TRUE(StepUntil([&] { return manager->HasLoggedIn(); }, 400)) << "the anonymous path keeps working";
  EXPECT_EQ(manager->GetSignInState(), SignInState::ANONYMOUS);
  platform::Log::RemoveSink(sink);
  cloud::CloudSettings::SetCurrent(saved);
}

TEST_F(SettingSignInTest, AConflictOpensTheMergeChoiceWhichClosesBothViews) {
  // The stored record sits under the user id this sign-in ends up with. It holds 7 at version 5
  // against the local 50 at version 3, so the two sides differ and the player has to choose.
  fake->tree["users"]["uid-tok"] = platform::Json::parse(R"({"g":7,"v":5})");
  UserData local;
  local.gem = 50;
  local.version = 3;
  // The local save is written before Start(), so that it already exists when the account service
  // comes up.
  platform::PlayerPrefs::SetString("user_data", FirebaseUserDatabase<UserData>::SerializeData(local));
  platform::PlayerPrefs::SetString("user_data_id", "");
  Start();
  SettingView* settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  settings->OnLoginGoogle();
  MergeView* merge = nullptr;
  ASSERT_TRUE(StepUntil(
      [&] {
        // merge is set anew on each pass, so it is valid once the wait succeeds. Waiting for
        // IsReady() as well keeps the choice below from falling into a running view change.
        auto views = Foreground();
        merge = views.empty() ? nullptr : dynamic_cast<MergeView*>(views.back());
        return merge != nullptr && ui->IsReady();
      },
      400));
  EXPECT_EQ(merge->coinLocalText->text(), "50");
  EXPECT_EQ(merge->coinRemoteText->text(), "7");
  merge->SelectRemote();
  ASSERT_TRUE(StepUntil([&] { return Foreground().empty(); }, 400));
  // Taking the remote side replaces the local 50 with 7; the two amounts are not added up.
  EXPECT_EQ(GameApplication::Instance()->GetCashAmount(), 7);
}

// The spinner: shown while a sign-in runs, gone when it ends, and driven by the
// same loading channel as the rewarded videos.
TEST_F(SettingSignInTest, TheSpinnerShowsWhileASignInRunsAndGoesWhenItEnds) {
  struct Case {
    const char* name;
    Answer answer;
    bool viewStays;
  };
  // The refused case has to come first: it leaves the player signed out, which the second case
  // needs in order to sign in.
  for (const Case& c : {Case{"refused", Answer::Cancel, true}, Case{"signed in", Answer::Token, false}}) {
    // Both cases share one account service, so it is started in the first round only.
    if (!manager) Start();
    platformSdk->interactive = c.answer;
    SettingView* settings = OpenSettings();
    ASSERT_NE(settings, nullptr) << c.name;
    LoadingIndicator* spinner = Spinner(settings);
    ASSERT_NE(spinner, nullptr) << c.name;
    EXPECT_FALSE(spinner->IsShown()) << c.name;

    settings->OnLoginGoogle();
    EXPECT_TRUE(spinner->IsShown()) << c.name << ": shown as the sign-in starts";
    ASSERT_TRUE(StepUntil([&] { return !settings->isLoggingIn; }, 400)) << c.name;
    if (c.viewStays) {
      EXPECT_FALSE(spinner->IsShown()) << c.name << ": gone when it ends";
      EXPECT_EQ(ui->GetViews(UILayer::FOREGROUND).size(), 1u) << c.name;
      // A refusal leaves the view open, so it is popped by hand and the next round starts with an
      // empty layer.
      ui->PopView(UILayer::FOREGROUND);
    } else {
      EXPECT_TRUE(manager->HasLoggedIn());
    }
    // These frames let the closing view finish before the next round opens another.
    t.Step(40);
  }
}

TEST_F(SettingSignInTest, TheSettingsViewHearsTheSharedLoadingChannel) {
  Start();
  SettingView* settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  auto* channel = platform::Resources::Load<LumaFox::BoolEvent>("Data/LoadingEvent");
  ASSERT_NE(channel, nullptr);
  // The pointers must be equal: a second instance of the asset would never pass on what others
  // raise.
  EXPECT_EQ(settings->loadingEvent.get(), channel) << "one channel for the sign-in and the rewarded videos";
  // Raised with no sign-in running, which shows that the spinner follows the channel and not the
  // log-in flag.
  channel->Raise(true);
  EXPECT_TRUE(Spinner(settings)->IsShown());
  const float before = Spinner(settings)->spinner->transform()->localEulerAngles().z;
  t.Step(5);
  EXPECT_NE(Spinner(settings)->spinner->transform()->localEulerAngles().z, before) << "it turns while shown";
  channel->Raise(false);
  EXPECT_FALSE(Spinner(settings)->IsShown());
}

}  // namespace
}  // namespace accounts_test
