#pragma once
// The earlier end-of-level view ("UI/Views/ResultView"): a cheer, confetti,
// a random praise line, an optional end text in a speech bubble, a next
// button and a settings button. Whoever shows it polls ShouldShowNextLevel.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "ui/views/UIView.h"

namespace LumaFox {
class CrossPromoButton;
}  // namespace LumaFox

class ResultView : public LumaFox::UIView {
 public:
  static constexpr int MAX_PHRASE = 68;
  static constexpr const char* SETTING_VIEW = "UI/Views/SettingView";

  // The praise line: "ENDING_PHRASE_{0}" with `phraseId`.
  platform::Ref<platform::Text> endingPhrase;
  // The bubble with the end text (triggers "show" and "hide").
  platform::Ref<platform::Animator> endTextAnimator;
  platform::Ref<platform::Text> endText;
  platform::Ref<platform::GameObject> nextButton;
  platform::Ref<LumaFox::CrossPromoButton> crossPromoButton;

  int phraseId = 1;
  // The text id given to ShowEndText; empty while the bubble shows nothing.
  std::string endTextId;
  // Set once the next button's interstitial (if any) is over.
  bool ShouldShowNextLevel = false;

  void OnLoaded() override;
  void OnUnloaded() override;
  void OnStartPlayingAnimHide() override;

  void OnNextButtonPressed();
  void OnSettingButtonPressed();
  void ShowEndText(const std::string& id);

  void Fields(platform::FieldVisitor& v) override;

 private:
  void UpdateTexts();
  int languageToken_ = 0;
};
