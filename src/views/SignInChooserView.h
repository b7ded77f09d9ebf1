#pragma once
// Debug builds, in debug mode: the small card ("UI/Views/SignInChooser") that asks which
// account a simulated sign-in provider returns. It opens on top of everything
// when a provider's interactive sign-in starts, shows the provider and the
// account the settings name, and answers with the account typed ("Sign in" or
// the field's submit) or none ("Cancel", or the view going away unanswered).
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/views/UIView.h"

class SignInChooserView : public LumaFox::UIView {
 public:
  static constexpr const char* TEMPLATE = "UI/Views/SignInChooser";
  using Answer = std::function<void(std::optional<std::string>)>;

  platform::Ref<platform::Text> providerText;
  platform::Ref<platform::InputField> accountInput;

  // Shows the question; `answer` is called exactly once.
  void Ask(const std::string& provider, const std::string& configured, Answer answer);
  void OnUnloaded() override;

  // ---- bound to the template
  void OnChoose();
  void OnCancel();

  // Makes the simulated providers ask through this view while a game in debug
  // mode runs (a debug build's GameApplication::EnableDebugMode installs it); otherwise, or without a view
  // manager, they take the configured account as before.
  static void Install();

  void Fields(platform::FieldVisitor& v) override;

 private:
  void Reply(std::optional<std::string> account);
  Answer answer_;
};
