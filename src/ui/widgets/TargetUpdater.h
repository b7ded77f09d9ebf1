#pragma once
// The "current/max" target counter of the generic level HUD. Every change
// shows it ("show") and it hides itself ("hide") displayTime seconds after
// the last change.
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Text.h"

namespace LumaFox {

class TargetUpdater : public platform::MonoBehaviour {
 public:
  static constexpr float displayTime = 2.0f;

  platform::Ref<platform::Text> content;
  platform::Ref<platform::Animator> animator;
  int maxTarget = 4;
  int currentTarget = 0;
  // Seconds since the last change while the counter is shown.
  float ticker = 0.0f;

  void SetTarget(int target);
  void NextTarget();
  void Reset();
  // True while the counter is shown and counting towards its hide.
  bool IsDisplaying() const { return display_.IsRunning(); }

  void OnDisable() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  void UpdateText();
  void StartDisplay();
  platform::Routine DisplayRoutine();
  void Fire(const char* trigger);

  platform::RoutineHandle display_;
};

}  // namespace LumaFox
