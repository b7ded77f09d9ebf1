/*
 * Counts the touches that come before the hand's turn, then runs the delay and starts the hand,
 * and dismisses it for good at the next touch.
 */
#include "minigame/helpers/TutorialHandUntilTouch.h"

#include "foundation/InputWrapper.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

void TutorialHandUntilTouch::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("hand", hand)("touchesBefore", touchesBefore)("delay", delay);
}

void TutorialHandUntilTouch::Update() {
  if (dismissed) return;
  HandTutorialPath* path = hand.get();
  if (!path) return;
  // Touches are handled before the timer, so one that arrives in the frame the delay would end
  // dismisses the hand instead of showing it.
  if (LumaFox::InputWrapper::GetTouchDown(0)) {
    if (touches < touchesBefore) {
      ++touches;
      ticker = 0.0f;
      return;
    }
    // The hand's own move, or a touch while it was about to show: its work is done.
    dismissed = true;
    path->Dismiss();
    return;
  }
  if (shown || touches < touchesBefore) return;
  ticker += platform::Time::deltaTime();
  if (ticker >= delay) {
    shown = true;
    path->TriggerTutorial();
  }
}

static auto registerTutorialHandUntilTouch = platform::Register<TutorialHandUntilTouch>("TutorialHandUntilTouch");
