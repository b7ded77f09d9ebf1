/*
 * Fades a full-screen image in or out with a coroutine and reports the end through a callback.
 * Both triggers share isInTransition: it is set before FadeRoutine starts and cleared when the
 * wait is over, and a request made in between is dropped along with its callback.
 */
#include "ui/views/Transition.h"

#include "foundation/Logger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/ui/Image.h"

namespace LumaFox {

namespace {

// A pointer to a member function carries no default arguments, so small lambdas make the calls
// without a callback.
const auto kRegisterTransition = platform::Register<Transition>("LumaFox.Transition")
                                     .MethodFn("TriggerTransitionIn", [](Transition& t) { t.TriggerTransitionIn(); })
                                     .MethodFn("TriggerTransitionOut", [](Transition& t) { t.TriggerTransitionOut(); });

}  // namespace

void Transition::Awake() {
  SingletonMonoBehavior<Transition>::Awake();
  if (Screen) Screen->CrossFadeAlpha(0.0f, 0.0f, false);
}

void Transition::Fields(platform::FieldVisitor& v) {
  SingletonMonoBehavior<Transition>::Fields(v);
  v("Screen", Screen)("fadeTime", fadeTime);
}

void Transition::TriggerTransitionIn(std::function<void()> callback, float speed) {
  if (isInTransition) {
    Logger::Warning("You should not call TriggerTransitionIn when transition progress is running, bro!", Logger::TAG);
    return;
  }
  isInTransition = true;
  if (Screen) {
    Screen->raycastTarget = true;
    Screen->gameObject()->SetActive(true);
  }
  // An inactive host cannot run the fade; do not stay in transition for ever.
  if (!StartCoroutine(FadeRoutine(1.0f, speed == -1.0f ? fadeTime : speed, true, std::move(callback))))
    isInTransition = false;
}

void Transition::TriggerTransitionOut(std::function<void()> callback, float /*speed*/) {
  if (isInTransition) {
    Logger::Warning("You should not call TriggerTransitionOut when transition progress is running, bro!", Logger::TAG);
    return;
  }
  isInTransition = true;
  // The image goes on catching touches during the fade-out; FadeRoutine releases them only after
  // the wait.
  if (!StartCoroutine(FadeRoutine(0.0f, fadeTime, false, std::move(callback)))) isInTransition = false;
}

platform::Routine Transition::FadeRoutine(float alpha, float seconds, bool catchTouchesAfter,
                                          std::function<void()> callback) {
  if (Screen) Screen->CrossFadeAlpha(alpha, seconds, false);
  co_await platform::Seconds{seconds};
  // Cleared before the callback runs, so that the callback may start the opposite fade straight
  // away.
  isInTransition = false;
  if (Screen) Screen->raycastTarget = catchTouchesAfter;
  if (callback) callback();
}

}  // namespace LumaFox
