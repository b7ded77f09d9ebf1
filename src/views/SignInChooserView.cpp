/*
 * Lets a person pick the account a simulated provider returns, by carrying one pending callback
 * from question to answer. Install registers the entry point, which opens the view and hands it
 * the callback through Ask. The buttons answer through Reply, and OnUnloaded answers with none if
 * the callback is still held. Both take answer_ out before calling it, so one question is not
 * answered twice.
 */
#include "views/SignInChooserView.h"

#include "app/GameApplication.h"
#include "platform/cloud/SignInProviders.h"
#include "platform/core/Registry.h"
#include "ui/views/UIManager.h"

namespace {
const auto kRegisterSignInChooserView = platform::Register<SignInChooserView>("SignInChooserView")
                                            .Method("OnChoose", &SignInChooserView::OnChoose)
                                            .Method("OnCancel", &SignInChooserView::OnCancel);

// Inner spaces stay: for "  a b " the first kept index is 2 and the last 4, so three characters,
// "a b", are returned. Text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}
}  // namespace

void SignInChooserView::Ask(const std::string& provider, const std::string& configured, Answer answer) {
  if (answer_) answer_(std::nullopt);  // a question nobody answered gives way
  answer_ = std::move(answer);
  if (providerText) providerText->SetText("Account for " + provider);
  if (accountInput) accountInput->SetTextWithoutNotify(configured);
}

void SignInChooserView::OnChoose() {
  // A missing field or a blank entry counts as no account, the same answer as Cancel.
  const std::string account = accountInput ? Trimmed(accountInput->text()) : std::string();
  Reply(account.empty() ? std::nullopt : std::optional<std::string>(account));
}

void SignInChooserView::OnCancel() { Reply(std::nullopt); }

void SignInChooserView::Reply(std::optional<std::string> account) {
  // Emptied before the call because closing may lead to OnUnloaded, which would otherwise answer
  // again.
  Answer answer = std::move(answer_);
  answer_ = nullptr;
  if (answer) answer(std::move(account));
  OnClose();
}

void SignInChooserView::OnUnloaded() {
  Answer answer = std::move(answer_);
  answer_ = nullptr;
  if (answer) answer(std::nullopt);
  UIView::OnUnloaded();
}

void SignInChooserView::Install() {
  platform::cloud::SignInProviders::SetAccountChooser(
      [](const std::string& provider, const std::string& configured, Answer done) {
        // Only while a game in debug mode runs (the chooser outlives the game it was installed for).
        const bool debug = GameApplication::HasInstance() && GameApplication::Instance()->IsDebugMode();
        LumaFox::UIManager* ui = debug ? LumaFox::UIManager::Instance() : nullptr;
        if (!ui) {
          done(configured.empty() ? std::nullopt : std::optional<std::string>(configured));
          return;
        }
        // The strings and the callback are captured by value, since the view may be shown after
        // the caller's references have ended.
        ui->PushView(TEMPLATE, LumaFox::UILayer::FOREGROUND, [provider, configured, done](LumaFox::UIView* shown) {
          if (auto* chooser = dynamic_cast<SignInChooserView*>(shown))
            chooser->Ask(provider, configured, done);
          else
            done(configured.empty() ? std::nullopt : std::optional<std::string>(configured));
        });
      });
}

void SignInChooserView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("providerText", providerText)("accountInput", accountInput);
}
