/*
 * Answers static time queries from the current engine's time state, and reads the system clocks
 * for the default clock. During a fixed step the plain time and step getters switch to the fixed
 * values, so gameplay code can use one call in both loops.
 */
#include "platform/core/Time.h"

#include <chrono>

#include "platform/core/Engine.h"

namespace platform {

int64_t SystemClock::UtcMilliseconds() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::MonotonicSeconds() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
// Without a current engine, reads and writes go to one shared fallback state, so a value set then
// is still there for the next engine-less call.
TimeState& T() {
  static TimeState none;
  Engine* e = Engine::Current();
  return e ? e->time() : none;
}
}  // namespace

float Time::deltaTime() {
  auto& t = T();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::time() {
  auto& t = T();
  return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Zero, negative and NaN steps fail the comparison and leave the old step in place.
void Time::SetFixedDeltaTime(float dt) {
  if (dt > 0) T().fixedDeltaTime = dt;
}
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
int Time::frameCount() { return T().frameCount; }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
double Time::realtimeSinceStartup() {
  Engine* e = Engine::Current();
  return e ? e->clock().MonotonicSeconds() - e->time().startMonotonic : 0.0;
}
int64_t Time::UtcNowMilliseconds() {
  Engine* e = Engine::Current();
  return e ? e->clock().UtcMilliseconds() : SystemClock().UtcMilliseconds();
}
bool Time::inFixedTimeStep() { return T().inFixedStep; }

}  // namespace platform
