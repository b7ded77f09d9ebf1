/*
 * Jolts a transform around its resting position for a while and then puts it back, one step per
 * frame.
 */
#include "foundation/Shake.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/util/Random.h"

namespace LumaFox {

namespace {

// Arguments are taken by value so that they live on in the suspended coroutine.
platform::Routine Shake(platform::Ref<platform::Transform> target, float shakingTime, float shakingRange,
                        std::function<void()> callbackDone) {
  if (!target) co_return;
  // Offsets are added to this saved position, not to the current one, so the jumps do not
  // accumulate.
  const platform::Vector3 rest = target->localPosition();
  float timer = 0.0f;
  while (timer < shakingTime) {
    timer += platform::Time::deltaTime();
    platform::Random& random = platform::Engine::Current()->random();
    const float x = random.Range(-shakingRange, shakingRange);
    const float y = random.Range(-shakingRange, shakingRange);
    target->SetLocalPosition({rest.x + x, rest.y + y, rest.z});
    co_await platform::NextFrame{};
    // The target may have been destroyed during the wait, so it is checked again before use.
    if (!target) co_return;
  }
  target->SetLocalPosition(rest);
  if (callbackDone) callbackDone();
}

}  // namespace

platform::Routine StartShaking(platform::Transform* target, float shakingTime, float shakingRange,
                               std::function<void()> callbackDone) {
  return Shake(platform::Ref<platform::Transform>(target), shakingTime, shakingRange, std::move(callbackDone));
}

}  // namespace LumaFox
