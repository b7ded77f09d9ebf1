#include "ui/widgets/TargetUpdater.h"

#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace LumaFox {

namespace {
const auto kRegisterTargetUpdater = platform::Register<TargetUpdater>("LumaFox.TargetUpdater")
                                        .Method("SetTarget", &TargetUpdater::SetTarget)
                                        .Method("NextTarget", &TargetUpdater::NextTarget)
                                        .Method("Reset", &TargetUpdater::Reset);
}  // namespace

void TargetUpdater::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("content", content)("animator", animator)("maxTarget", maxTarget)("currentTarget", currentTarget);
}

void TargetUpdater::SetTarget(int target) {
  maxTarget = target;
  UpdateText();
  ticker = 0.0f;
  // A hide asked for earlier must not close the counter we are about to show.
  if (platform::Animator* a = animator.get()) a->ResetTrigger("hide");
  StartDisplay();
}

void TargetUpdater::NextTarget() {
  ticker = 0.0f;
  ++currentTarget;
  // Past the goal the counter keeps showing the goal it reached.
  if (currentTarget <= maxTarget) UpdateText();
  StartDisplay();
}

void TargetUpdater::Reset() {
  currentTarget = 0;
  if (display_.IsRunning()) {
    StopCoroutine(display_);
    display_ = {};
    Fire("hide");
  } else {
    UpdateText();
  }
}

void TargetUpdater::OnDisable() {
  if (display_.IsRunning()) StopCoroutine(display_);
  display_ = {};
}

void TargetUpdater::UpdateText() {
  if (platform::Text* t = content.get()) t->SetText(std::to_string(currentTarget) + "/" + std::to_string(maxTarget));
}

void TargetUpdater::StartDisplay() {
  if (display_.IsRunning() || !isActiveAndEnabled()) return;
  display_ = StartCoroutine(DisplayRoutine());
}

platform::Routine TargetUpdater::DisplayRoutine() {
  Fire("show");
  // Every change resets the ticker, so the counter stays up until
  // displayTime seconds after the last one.
  while (ticker < displayTime) {
    ticker += platform::Time::deltaTime();
    co_await platform::NextFrame{};
  }
  display_ = {};
  Fire("hide");
}

void TargetUpdater::Fire(const char* trigger) {
  if (platform::Animator* a = animator.get()) a->SetTrigger(trigger);
}

}  // namespace LumaFox
