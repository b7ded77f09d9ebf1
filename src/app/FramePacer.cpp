/*
 * Derives both the wait before a frame and the time it advances from one stored start time, which
 * only BeginFrame moves.
 */
#include "app/FramePacer.h"

#include <algorithm>

FramePacer::FramePacer(const platform::Clock& clock, float maxFrameSeconds)
    : clock_(clock), maxFrameSeconds_(maxFrameSeconds) {}

double FramePacer::SecondsUntilDue(int fps) const {
  if (!started_) return 0.0;
  const double period = 1.0 / (fps > 0 ? fps : kDefaultFrameRate);
  return std::max(0.0, lastFrame_ + period - clock_.MonotonicSeconds());
}

float FramePacer::BeginFrame() {
  const double now = clock_.MonotonicSeconds();
  double elapsed = started_ ? now - lastFrame_ : 1.0 / kDefaultFrameRate;
  started_ = true;
  lastFrame_ = now;
  // With the default cap, a 0.5 s stall advances the game by 0.1 s.
  return static_cast<float>(std::clamp(elapsed, 0.0, static_cast<double>(maxFrameSeconds_)));
}
