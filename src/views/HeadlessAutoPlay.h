#pragma once
// Without a window nobody taps, so the game would stop at the first screen
// that waits for the player. This stands in for the player then: after
// `tapDelay` seconds it answers the age gate, takes the reward screen's
// continue button and closes the rating and update prompts. With a window
// open it does nothing.
#include "platform/core/Component.h"
#include "ui/views/UIView.h"

class HeadlessAutoPlay : public platform::MonoBehaviour {
 public:
  float tapDelay = 0.5f;
  // Set from the command line (--autoplay); nothing is played without it.
  inline static bool enabled = false;

  void Update() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  // Taps the view's waiting button; false when the view waits for nothing.
  static bool Tap(LumaFox::UIView* view);
  platform::Ref<LumaFox::UIView> waiting;
  float waitedFor = 0.0f;
};
