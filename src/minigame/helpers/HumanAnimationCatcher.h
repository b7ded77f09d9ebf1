#pragma once
// Sits next to a character's animator and relays the named events of its
// clips to whoever subscribed: each clip event calls one relay operation,
// which fires one action. An action nobody subscribed to is skipped.
//
//   catcher->DeadEndEvent += [this] { OnDeadEndEvent(); };   // add a listener
//   catcher->SlapHitEvent = [this] { OnSlapEnd(); };         // replace them all
#include "platform/core/Action.h"
#include "platform/core/GameObject.h"

class HumanAnimationCatcher : public platform::MonoBehaviour {
 public:
  platform::Action<> InfectedStandUpEvent;
  platform::Action<> SpittingEvent;
  platform::Action<> AttackHitEvent;
  platform::Action<> WinEndEvent;
  platform::Action<> LoseEndEvent;
  platform::Action<> GiveItemEndEvent;
  platform::Action<> ReceivingEndEvent;
  platform::Action<> ThrowEvent;
  platform::Action<> PunchHitEvent;
  platform::Action<> StartSlapEvent;
  platform::Action<> SlapHitEvent;
  platform::Action<> EndSlapEvent;
  platform::Action<> PickItemEvent;
  platform::Action<> WriteEndEvent;
  platform::Action<> DeadEndEvent;
  platform::Action<> CatchedEvent;
  platform::Action<> PressedButtonEvent;

  // ---- relay operations, called by the clips' events of the same name
  void OnWinEndEvent() { WinEndEvent.Invoke(); }
  void OnLoseEndEvent() { LoseEndEvent.Invoke(); }
  void OnInfectedStandUpEvent() { InfectedStandUpEvent.Invoke(); }
  void OnSpittingEvent() { SpittingEvent.Invoke(); }
  void OnAttackHitEvent() { AttackHitEvent.Invoke(); }
  void OnGiveItemEndEvent() { GiveItemEndEvent.Invoke(); }
  void OnReceiveItemEndEvent() { ReceivingEndEvent.Invoke(); }
  void OnStartSlapping() { StartSlapEvent.Invoke(); }
  void OnSlappingHit() { SlapHitEvent.Invoke(); }
  void OnEndSlapping() { EndSlapEvent.Invoke(); }
  void OnWriteEndEvent() { WriteEndEvent.Invoke(); }
  void OnDeadEndEvent() { DeadEndEvent.Invoke(); }
  void OnCatchedEvent() { CatchedEvent.Invoke(); }
  void OnThrowEvent() { ThrowEvent.Invoke(); }
  void OnPunchHitEvent() { PunchHitEvent.Invoke(); }
  void OnPickItemEvent() { PickItemEvent.Invoke(); }
  void OnButtonPressedEvent() { PressedButtonEvent.Invoke(); }
};
