#pragma once
// Paces the windowed game by the wall clock: each frame advances the game by
// the real time since the previous frame began, capped so that one long
// stall (a debugger, a dragged window, a slow load) does not become one huge
// step; the engine then runs as many fixed physics steps of that time as its
// catch-up cap allows. The clock is injected, so tests drive it by hand.
#include "platform/core/Time.h"

class FramePacer {
 public:
  static constexpr float kMaxFrameSeconds = 0.1f;
  static constexpr int kDefaultFrameRate = 60;

  explicit FramePacer(const platform::Clock& clock, float maxFrameSeconds = kMaxFrameSeconds);

  // Seconds to wait until a frame at `fps` frames per second is due after
  // the previous one began (0 when due or late; fps <= 0 means 60).
  double SecondsUntilDue(int fps) const;
  // Begins a frame and returns the game time it advances: the real time
  // since the previous frame began, at most the cap; the first frame
  // advances one period at 60 frames per second.
  float BeginFrame();

 private:
  const platform::Clock& clock_;
  float maxFrameSeconds_;
  double lastFrame_ = 0.0;
  bool started_ = false;
};
