#pragma once
// Animation clips: keyframed tracks of properties on the animated object or a
// descendant, and events that call named methods on the animated object's
// components. Loaded from ".anim.json" files (see FORMAT.md) or built in code.
#include <array>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/core/Serialization.h"
#include "platform/util/Easing.h"

namespace platform {

// What happens past the end of a clip: hold the last pose, or start over.
enum class WrapMode { Clamp = 0, Loop = 1 };

// How a key runs to the next one.
enum class KeyInterpolation { Linear, Constant, Eased };

struct Keyframe {
  float time = 0.0f;
  std::array<float, 4> value{};
  KeyInterpolation interpolation = KeyInterpolation::Linear;
  Ease ease = Ease::Linear;  // for Eased: the curve from this key to the next
};

// One property over time. Built-in properties: "position", "rotation" (local
// Euler degrees), "scale", "active"; one channel of them with ".x", ".y",
// ".z". Others come from AnimatableProperties ("color", "alpha",
// "material._Glow", ...).
class AnimationTrack {
 public:
  AnimationTrack(std::string path, std::string property, int dims, std::string component = "");

  std::string path;       // "" = the animated object, "Body/Arm" = a descendant
  std::string component;  // registered component type; "" = the first that has the property
  std::string property;
  int dims() const { return dims_; }

  // Keys are kept in time order (a key at an existing time replaces it).
  Keyframe& AddKey(float time, std::initializer_list<float> values,
                   KeyInterpolation interpolation = KeyInterpolation::Linear);
  Keyframe& AddKey(float time, const float* values, KeyInterpolation interpolation = KeyInterpolation::Linear);
  Keyframe& AddEasedKey(float time, std::initializer_list<float> values, Ease ease);
  const std::vector<Keyframe>& keys() const { return keys_; }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // The value at `time` (clip-local seconds), `dims()` floats into `out`.
  void Sample(float time, float* out) const;

 private:
  int dims_;
  std::vector<Keyframe> keys_;
};

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  MethodArg parameter;  // none, int, float or string
};

class AnimationClip : public Object {
 public:
  WrapMode wrapMode = WrapMode::Clamp;
  float frameRate = 60.0f;  // informational: keys may sit at any time
  bool isLooping() const { return wrapMode == WrapMode::Loop; }

  // The explicit length when one was set, else the latest key or event time.
  float length() const;
  void SetLength(float seconds);  // below zero: derive it from the keys again

  // References stay valid while more tracks are added.
  AnimationTrack& AddTrack(std::string path, std::string property, int dims, std::string component = "");
  const std::deque<AnimationTrack>& tracks() const { return tracks_; }
  std::deque<AnimationTrack>& tracks() { return tracks_; }

  // Events are kept in time order; equal times keep the order they were added.
  void AddEvent(float time, std::string functionName, MethodArg parameter = std::monostate{});
  const std::vector<AnimationEvent>& events() const { return events_; }

  // Builds a clip from the parsed text of an ".anim.json" file. Problems are
  // logged once with `where` and the faulty element is skipped.
  static std::unique_ptr<AnimationClip> FromJson(const Json& json, const std::string& where);

 private:
  std::deque<AnimationTrack> tracks_;
  std::vector<AnimationEvent> events_;
  float explicitLength_ = -1.0f;
};

}  // namespace platform
