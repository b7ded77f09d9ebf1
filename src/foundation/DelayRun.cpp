/*
 * Suspends on the timer, keeping its own copy of the callback meanwhile.
 */
#include "foundation/DelayRun.h"

#include <utility>

namespace LumaFox {

platform::Routine DelayRun(float timer, std::function<void()> callback) {
  co_await platform::Seconds{timer};
  if (callback) callback();
}

}  // namespace LumaFox
