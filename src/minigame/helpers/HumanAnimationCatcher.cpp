/*
 * Registers the component's relay operations under their event names by walking one table while
 * the program's static objects are set up, so that clip events can find them by name.
 */
#include "minigame/helpers/HumanAnimationCatcher.h"

#include "platform/core/Registry.h"

namespace {

using C = HumanAnimationCatcher;

// The clip event names the relay answers, with the operation each calls.
struct Relay {
  const char* eventName;
  void (C::*operation)();
};

// A name has to match the clip's event exactly, and a new operation needs a row here to be
// registered. The table is constexpr, so it is ready before the loop in kRegistered runs.
constexpr Relay kRelays[] = {
    {"OnWinEndEvent", &C::OnWinEndEvent},
    {"OnLoseEndEvent", &C::OnLoseEndEvent},
    {"OnInfectedStandUpEvent", &C::OnInfectedStandUpEvent},
    {"OnSpittingEvent", &C::OnSpittingEvent},
    {"OnAttackHitEvent", &C::OnAttackHitEvent},
    {"OnGiveItemEndEvent", &C::OnGiveItemEndEvent},
    {"OnReceiveItemEndEvent", &C::OnReceiveItemEndEvent},
    {"OnStartSlapping", &C::OnStartSlapping},
    {"OnSlappingHit", &C::OnSlappingHit},
    {"OnEndSlapping", &C::OnEndSlapping},
    {"OnWriteEndEvent", &C::OnWriteEndEvent},
    {"OnDeadEndEvent", &C::OnDeadEndEvent},
    {"OnCatchedEvent", &C::OnCatchedEvent},
    {"OnThrowEvent", &C::OnThrowEvent},
    {"OnPunchHitEvent", &C::OnPunchHitEvent},
    {"OnPickItemEvent", &C::OnPickItemEvent},
    {"OnButtonPressedEvent", &C::OnButtonPressedEvent},
};

// Clip events reach the relay through the registry, by operation name.
const bool kRegistered = [] {
  auto reg = platform::Register<C>("HumanAnimationCatcher");
  for (const Relay& r : kRelays) reg.Method(r.eventName, r.operation);
  return true;
}();

}  // namespace
