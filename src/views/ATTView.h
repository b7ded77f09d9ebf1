#pragma once
// The tracking-permission pre-prompt ("UI/Views/ATTView"): a card that says
// why the game asks to track, with the product's name in its first line, and a
// next button that only plays the accept cue.
#include "platform/ui/Text.h"
#include "ui/views/UIView.h"

class ATTView : public LumaFox::UIView {
 public:
  // The first line of the explanation: "UI_ATT_CONTEXT_1" with the product name for {0}.
  platform::Ref<platform::Text> attContext1;

  void OnLoaded() override;
  void OnNextButtonPressed();
  void Fields(platform::FieldVisitor& v) override;
};
