#pragma once
// The one-line toast ("UI/Views/Warning"): a text that pops up at the middle
// of the screen, clear of the reward screen's buttons, over the confetti, and
// fades by itself (the animator's trigger "active").
// The reward screen uses it for "UI_MORE_LEVELS".
#include <string>

#include "foundation/Singleton.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Text.h"

class Warning : public LumaFox::Utilities::SingletonMonoBehavior<Warning> {
 public:
  static constexpr const char* TEMPLATE = "UI/Views/Warning";

  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::Text> warning;

  // Fires "active" and shows `text`.
  void TriggerText(const std::string& text);
  // The scene's toast, made from its template on the overlay layer when the
  // scene has none yet; none without a view manager.
  static Warning* Get();

  void Fields(platform::FieldVisitor& v) override;
};
