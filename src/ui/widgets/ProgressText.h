#pragma once
// A "value/max" counter text (a shop item's video-unlock count, the level
// view's progress). An optional animator pops it on every change.
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace LumaFox {

class ProgressText : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Text> text;
  platform::Ref<platform::Animator> animator;  // may be absent

  // Shows min(value, maxValue) + "/" + maxValue and fires the animator's "Show".
  void SetText(int value, int maxValue);
  void Show();
  void Hide();

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
