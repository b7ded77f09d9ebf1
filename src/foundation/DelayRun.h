#pragma once
// A delayed call as a resumable routine: the caller starts it on one of its
// components (`StartCoroutine(DelayRun(0.5f, [this] { ... }))`), so it stops
// with its host.
#include <functional>

#include "platform/core/Routine.h"

namespace LumaFox {

// Waits `timer` seconds of scaled game time, then calls `callback` when it is given.
platform::Routine DelayRun(float timer, std::function<void()> callback);

}  // namespace LumaFox
