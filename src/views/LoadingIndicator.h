#pragma once
// A spinner over a dimmed screen, shown while the loading channel
// ("Data/LoadingEvent", raised by a sign-in and by a rewarded video) says
// something runs: a BoolEventListener on the same object calls Show.
#include "platform/core/Component.h"

namespace platform {
class GameObject;
}  // namespace platform

class LoadingIndicator : public platform::MonoBehaviour {
 public:
  // Degrees per second of the spinner.
  static constexpr float SPIN_SPEED = 270.0f;

  platform::Ref<platform::GameObject> panel;
  // Turns while shown.
  platform::Ref<platform::GameObject> spinner;

  void Show(bool shown);
  bool IsShown() const;

  void Update() override;
  void Fields(platform::FieldVisitor& v) override;
};
