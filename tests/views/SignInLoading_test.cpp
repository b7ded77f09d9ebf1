// The settings view's spinner: shown while a sign-in runs, gone when it
// ends, and driven by the same loading channel as the rewarded videos.
#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "foundation/events/BoolEvent.h"
#include "online/accounts/AccountsFixture.h"
#include "platform/core/Resources.h"
#include "ui/views/UIManager.h"
#include "views/LoadingIndicator.h"
#include "views/SettingView.h"

namespace accounts_test {
namespace {

// Brings up the views on top of AccountsFixture. The account service itself starts only when a
// test calls Start().
class SignInLoadingTest : public AccountsFixture {
 protected:
  void SetUp() override {
    AccountsFixture::SetUp();
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    ui = UIManager::Instance();
    GameApplication::Instance();
    t.Step();
  }
  // Steps frames until the push reports its view, then one more so that the view has updated once.
  // A view that never arrives comes back as null.
  SettingView* OpenSettings() {
    LumaFox::UIView* shown = nullptr;
    ui->PushView("UI/Views/SettingView", UILayer::FOREGROUND, [&](LumaFox::UIView* v) { shown = v; });
    StepUntil([&] { return shown != nullptr; });
    t.Step();
    return dynamic_cast<SettingView*>(shown);
  }
  // Searches below the view and passes a null view on as null.
  static LoadingIndicator* Spinner(SettingView* view) {
    return view ? view->GetComponentInChildren<LoadingIndicator>(true) : nullptr;
  }

  UIManager* ui = nullptr;
};

TEST_F(SignInLoadingTest, TheSpinnerShowsWhileASignInRunsAndGoesWhenItEnds) {
  struct Case {
    const char* name;
    Answer answer;
    bool viewStays;
  };
  // The refusal runs first because it leaves the player signed out; after the successful case
  // there would be nothing left to sign in.
  for (const Case& c : {Case{"refused", Answer::Cancel, true}, Case{"signed in", Answer::Token, false}}) {
    // The service from the first round is kept for the second.
    if (!manager) Start();
    // Set before the tap, which is what makes the provider answer.
    platformSdk->interactive = c.answer;
    SettingView* settings = OpenSettings();
    ASSERT_NE(settings, nullptr) << c.name;
    LoadingIndicator* spinner = Spinner(settings);
    ASSERT_NE(spinner, nullptr) << c.name;
    EXPECT_FALSE(spinner->IsShown()) << c.name;

    settings->OnLoginGoogle();
    // Checked without stepping a frame: the spinner must appear within the tap itself.
    EXPECT_TRUE(spinner->IsShown()) << c.name << ": shown as the sign-in starts";
    ASSERT_TRUE(StepUntil([&] { return !settings->isLoggingIn; }, 400)) << c.name;
    // Only a refusal leaves a view whose spinner can still be read. After a success the view
    // closes, so the log-in state is checked instead.
    if (c.viewStays) {
      EXPECT_FALSE(spinner->IsShown()) << c.name << ": gone when it ends";
      EXPECT_EQ(ui->GetViews(UILayer::FOREGROUND).size(), 1u) << c.name;
      ui->PopView(UILayer::FOREGROUND);
    } else {
      EXPECT_TRUE(manager->HasLoggedIn());
    }
    // Gives the closing view time to go before the next round pushes a new one.
    t.Step(40);
  }
}

TEST_F(SignInLoadingTest, TheSettingsViewHearsTheSharedLoadingChannel) {
  Start();
  SettingView* settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  auto* channel = platform::Resources::Load<LumaFox::BoolEvent>("Data/LoadingEvent");
  ASSERT_NE(channel, nullptr);
  // Sharing the object matters, not just the path: listeners hear only the instance they are
  // attached to.
  EXPECT_EQ(settings->loadingEvent.get(), channel) << "one channel for the sign-in and the rewarded videos";
  channel->Raise(true);
  EXPECT_TRUE(Spinner(settings)->IsShown());
  // The angle is read after the channel was raised, so the change below comes from frames in which
  // the spinner was shown.
  const float before = Spinner(settings)->spinner->transform()->localEulerAngles().z;
  t.Step(5);
  EXPECT_NE(Spinner(settings)->spinner->transform()->localEulerAngles().z, before) << "it turns while shown";
  channel->Raise(false);
  EXPECT_FALSE(Spinner(settings)->IsShown());
}

}  // namespace
}  // namespace accounts_test
