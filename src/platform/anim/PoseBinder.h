#pragma once
// Internal to the animation module: ties the tracks of clips to the properties
// they drive under one root object, keeps each property's value from before
// any clip touched it, and writes blended poses. Also finds and fires the clip
// events that an advance of time crosses.
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/anim/AnimatableProperties.h"
#include "platform/anim/AnimationClip.h"
#include "platform/core/GameObject.h"

namespace platform {

// Values per binding (four channels each) and which channels hold one.
struct Pose {
  std::vector<std::array<float, 4>> values;
  std::vector<uint8_t> mask;
  void Resize(size_t n) {
    values.assign(n, {0, 0, 0, 0});
    mask.assign(n, 0);
  }
  void Clear() { std::fill(mask.begin(), mask.end(), 0); }
};

class PoseBinder {
 public:
  // Forgets every binding (and the values from before them).
  void Reset();
  // Binds every track of the clip under `root`, once per clip. Missing paths
  // and properties are reported once and skipped.
  void BindClip(GameObject& root, const AnimationClip& clip);
  size_t size() const { return bindings_.size(); }

  // The values from before any clip touched them (where they can be read).
  void DefaultPose(Pose& out) const;
  // Overwrites the channels that the clip drives with its values at `localTime`.
  void Sample(const AnimationClip& clip, float localTime, Pose& pose) const;
  // Writes the set channels of the pose to their properties (unchanged values are not written).
  void Write(const Pose& pose) const;

 private:
  struct Binding {
    Ref<Component> component;
    const AnimatableProperty* property = nullptr;
    uint8_t channels = 0;
    bool hasDefaults = false;
    std::array<float, 4> defaults{};
  };
  struct TrackBinding {
    int binding = -1;
    int first = 0;
    int count = 0;
  };
  void Warn(const std::string& message);

  std::vector<Binding> bindings_;
  std::unordered_map<const AnimationClip*, std::vector<TrackBinding>> clips_;
  std::set<std::string> warned_;
};

// Where a clip's state time runs: `from` and `to` are unwrapped seconds (they
// grow past the clip's length; a looping clip repeats). `includeFrom` counts an
// event exactly at `from` (the first advance after a state starts).
struct CrossedEvent {
  Ref<AnimationClip> clip;
  size_t index = 0;
};
void CollectCrossedEvents(const AnimationClip& clip, double from, double to, bool includeFrom,
                          std::vector<CrossedEvent>& out);

// Calls the event's method on every component of `target` that has it through
// the registry's bindable methods; reports a missing receiver once (in `warned`).
void FireAnimationEvent(GameObject& target, const AnimationClip& clip, const AnimationEvent& event,
                        std::set<std::string>& warned);

// The clip-local sampling time for an unwrapped state time.
float ClipLocalTime(const AnimationClip* clip, double unwrapped);

}  // namespace platform
