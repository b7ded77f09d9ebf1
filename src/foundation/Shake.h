#pragma once
// A positional shake as a resumable routine (the caller starts it): every
// frame the target's local position jumps to a random offset in x and y
// around where it was; when the time is up it goes back and the callback runs.
#include <functional>

#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

namespace LumaFox {

// Offsets are drawn from the engine's random source, x first then y, each in
// [-shakingRange, +shakingRange]; z stays. A shake of time 0 restores the
// position and calls back on its first step. A target destroyed meanwhile
// ends the shake without the callback.
platform::Routine StartShaking(platform::Transform* target, float shakingTime = 0.5f, float shakingRange = 0.25f,
                               std::function<void()> callbackDone = nullptr);

}  // namespace LumaFox
