/*
 * Writes progress as "value/goal" and fires the "Show" trigger each time the text is set. Text and
 * animator are both optional, and either works without the other. `Show` and `Hide` switch the
 * whole object instead and leave the animator's triggers alone.
 */
#include "ui/widgets/ProgressText.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterProgressText = platform::Register<ProgressText>("LumaFox.ProgressText")
                                       .Method("Show", &ProgressText::Show)
                                       .Method("Hide", &ProgressText::Hide);
}  // namespace

void ProgressText::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("text", text)("animator", animator);
}

// For example, 7 of 5 reads "5/5"; there is no lower limit, so a negative count is shown as it is.
void ProgressText::SetText(int value, int maxValue) {
  // A count past the goal still reads as the goal reached.
  if (platform::Text* t = text.get()) t->SetText(std::to_string(std::min(value, maxValue)) + "/" + std::to_string(maxValue));
  if (platform::Animator* a = animator.get()) a->SetTrigger("Show");
}

void ProgressText::Show() { gameObject()->SetActive(true); }

void ProgressText::Hide() { gameObject()->SetActive(false); }

}  // namespace LumaFox
