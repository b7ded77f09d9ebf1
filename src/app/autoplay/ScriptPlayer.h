#pragma once
// Plays a script's pointer actions into the running engine: before each frame,
// the actions that start at that frame are laid out from where their targets are
// now, and the samples due are injected as pointer events (in screen points of
// the main camera).
#include <map>
#include <string>
#include <utility>

#include "app/autoplay/ReplayScript.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"

namespace autoplay {

// The world point a player presses for an action's target: a pin's knob for the
// knob actions, the deepest point of the colour-fill zone a zone action names,
// the object's position otherwise, or the action's own point.
// False with a message when the target is missing.
// With `ground`, an object's floor point (x, z).
bool ResolveTarget(const Action& a, platform::Vector2& out, std::string& error, bool ground = false);

class ScriptPlayer {
 public:
  explicit ScriptPlayer(Script script) : script_(std::move(script)) {}

  // Injects what is due at `frame` (counted from the level's begin). False with a
  // message when an action's target cannot be found.
  bool Inject(long frame, std::string& error, bool verbose = false);

  // Every action has started and every sample is injected.
  bool Done() const { return next_ >= script_.actions.size() && samples_.empty(); }
  // Whether anything is to be done at `frame`: an action starts, or a sample is due.
  bool Due(long frame) const {
    return (next_ < script_.actions.size() && script_.actions[next_].frame <= frame) ||
           (!samples_.empty() && samples_.begin()->first <= frame);
  }
  // How many actions have started so far.
  size_t Started() const { return next_; }
  const Script& script() const { return script_; }

 private:
  Script script_;
  size_t next_ = 0;
  struct Sample {
    platform::PointerSample::Kind kind;
    platform::Vector2 point;  // a world point, or a screen point when `screen`
    bool screen = false;
  };
  std::multimap<long, Sample> samples_;
};

}  // namespace autoplay
