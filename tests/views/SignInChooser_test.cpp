// Debug mode's sign-in chooser: an interactive sign-in of a simulated provider
// opens the card, and the account typed there is the one the provider returns
// (and keeps for its silent sign-ins); a cancel or an empty field cancels.
// Outside debug mode the configured account is taken without asking.
#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "online/accounts/AccountsFixture.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/core/Resources.h"
#include "ui/views/UIManager.h"
#include "views/SignInChooserView.h"

namespace accounts_test {
namespace {

class SignInChooserTest : public AccountsFixture {
 protected:
  void SetUp() override {
    AccountsFixture::SetUp();
    cloud::SignInProviders::Reset();  // the simulated providers, not the fixture's scripted ones
    saved = cloud::CloudSettings::Current();
    cloud::CloudSettings settings = saved;
    settings.googleAccount = "player@example.com";
    settings.facebookAccount = "";
    cloud::CloudSettings::SetCurrent(settings);
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    ui = UIManager::Instance();
    app = GameApplication::Instance();
    t.Step();
  }
  void TearDown() override {
    cloud::SignInProviders::SetAccountChooser({});
    cloud::CloudSettings::SetCurrent(saved);
    AccountsFixture::TearDown();
  }
  SignInChooserView* Chooser() {
    for (LumaFox::UIView* v : ui->GetViews(UILayer::FOREGROUND))
      if (auto* c = dynamic_cast<SignInChooserView*>(v)) return c;
    return nullptr;
  }
  // A Google sign-in of the simulated provider, interactive or silent.
  std::optional<std::pair<cloud::TaskStatus, std::string>> GoogleSignIn(bool silent,
                                                                       std::function<void(SignInChooserView*)> answer) {
    std::optional<std::pair<cloud::TaskStatus, std::string>> got;
    auto done = [&](const cloud::TaskOutcome& o, const std::string& token) { got.emplace(o.status, token); };
    if (silent)
      cloud::SignInProviders::Platform().SignInSilently(done);
    else
      cloud::SignInProviders::Platform().SignIn(done);
    if (answer) {
      EXPECT_TRUE(StepUntil([&] { return Chooser() != nullptr; })) << "the chooser opens";
      if (SignInChooserView* chooser = Chooser()) answer(chooser);
    }
    StepUntil([&] { return got.has_value(); });
    return got;
  }

  cloud::CloudSettings saved;
  UIManager* ui = nullptr;
  GameApplication* app = nullptr;
};

TEST_F(SignInChooserTest, TheAccountChosenIsTheOneTheProviderReturns) {
#ifndef LUMAFOX_DEBUG_BUILD
  GTEST_SKIP() << "the chooser comes with debug builds only";
#endif
  app->EnableDebugMode();
  ASSERT_TRUE(cloud::SignInProviders::HasAccountChooser());

  auto got = GoogleSignIn(false, [](SignInChooserView* chooser) {
    EXPECT_EQ(chooser->providerText->text(), "Account for GOOGLE");
    EXPECT_EQ(chooser->accountInput->text(), "player@example.com") << "the configured account is offered";
    chooser->accountInput->SetTextWithoutNotify("  tester@example.com ");
    chooser->OnChoose();
  });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->first, cloud::TaskStatus::Done);
  EXPECT_EQ(got->second, "tester@example.com");
  EXPECT_TRUE(StepUntil([&] { return Chooser() == nullptr; })) << "the card closes";

  got = GoogleSignIn(true, {});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->second, "tester@example.com") << "the silent sign-in keeps the choice and asks nobody";

  // Cancel, and an empty field, cancel the sign-in.
  for (bool viaCancel : {true, false}) {
    got = GoogleSignIn(false, [viaCancel](SignInChooserView* chooser) {
      if (viaCancel) {
        chooser->OnCancel();
      } else {
        chooser->accountInput->SetTextWithoutNotify(" ");
        chooser->OnChoose();
      }
    });
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->first, cloud::TaskStatus::Cancelled);
  }

  // The social network's log-in asks the same way; its token names the account.
  bool loggedIn = false;
  cloud::SignInProviders::SocialNetwork().LogIn({"public_profile"}, [&] { loggedIn = true; });
  ASSERT_TRUE(StepUntil([&] { return Chooser() != nullptr; }));
  EXPECT_EQ(Chooser()->providerText->text(), "Account for FACEBOOK");
  Chooser()->accountInput->SetTextWithoutNotify("fb-tester");
  Chooser()->OnChoose();
  ASSERT_TRUE(StepUntil([&] { return loggedIn; }));
  ASSERT_TRUE(cloud::SignInProviders::SocialNetwork().CurrentAccessToken().has_value());
  EXPECT_EQ(cloud::SignInProviders::SocialNetwork().CurrentAccessToken()->userId, "fb-tester");
}

TEST_F(SignInChooserTest, OutsideDebugModeTheConfiguredAccountIsTakenWithoutAsking) {
  SignInChooserView::Install();  // installed, but this game is not in debug mode
  auto got = GoogleSignIn(false, {});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->first, cloud::TaskStatus::Done);
  EXPECT_EQ(got->second, "player@example.com");
  EXPECT_EQ(Chooser(), nullptr);
}

}  // namespace
}  // namespace accounts_test
