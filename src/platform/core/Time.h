#pragma once
// Game time. Every value comes from the engine's injectable clock, so tests
// and headless runs are deterministic.
#include <cstdint>

namespace platform {

// The source of wall-clock and monotonic time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t UtcMilliseconds() const = 0;  // since 1970-01-01 UTC
  virtual double MonotonicSeconds() const = 0;
};

class SystemClock final : public Clock {
 public:
  int64_t UtcMilliseconds() const override;
  double MonotonicSeconds() const override;
};

// A clock that only moves when told to (tests, headless runs).
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t utcMs = 1767225600000LL) : utcMs_(utcMs) {}
  int64_t UtcMilliseconds() const override { return utcMs_ + static_cast<int64_t>(seconds_ * 1000.0); }
  double MonotonicSeconds() const override { return seconds_; }
  void Advance(double seconds) { seconds_ += seconds; }
  void SetUtc(int64_t utcMs) {
    utcMs_ = utcMs;
    seconds_ = 0;
  }

 private:
  int64_t utcMs_;
  double seconds_ = 0.0;
};

class Time {
 public:
  // Scaled frame step; inside FixedUpdate it is the fixed step.
  static float deltaTime();
  static float time();
  static float unscaledDeltaTime();
  static float unscaledTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float dt);
  static float fixedTime();
  static int frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);
  // Seconds since the engine started, from the monotonic clock.
  static double realtimeSinceStartup();
  static int64_t UtcNowMilliseconds();
  static bool inFixedTimeStep();
};

}  // namespace platform
