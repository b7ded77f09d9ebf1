/*
 * Stores keyframes and events in time order and samples tracks between keys. Both insertion paths
 * use binary search to find their place, and Sample and length() rely on that order instead of
 * sorting or scanning. Tracks hold one to four float channels, with the count fixed at
 * construction.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/core/Registry.h"

namespace platform {

namespace {
const auto kRegisterClip = Register<AnimationClip>("AnimationClip");
}  // namespace

AnimationTrack::AnimationTrack(std::string p, std::string prop, int dims, std::string comp)
    : path(std::move(p)), component(std::move(comp)), property(std::move(prop)), dims_(std::clamp(dims, 1, 4)) {}

// `values` must hold at least dims() floats. The returned reference lasts only until the next key
// is added, and changing its time through it would break the order.
Keyframe& AnimationTrack::AddKey(float time, const float* values, KeyInterpolation interpolation) {
  Keyframe k;
  k.time = time;
  for (int i = 0; i < dims_; ++i) k.value[i] = values[i];
  k.interpolation = interpolation;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), time, [](const Keyframe& a, float t) { return a.time < t; });
  // A key at exactly the same time is replaced whole, its easing included, so no two keys share a
  // time.
  if (it != keys_.end() && it->time == time) {
    *it = k;
    return *it;
  }
  return *keys_.insert(it, k);
}

Keyframe& AnimationTrack::AddKey(float time, std::initializer_list<float> values, KeyInterpolation interpolation) {
  float v[4] = {0, 0, 0, 0};
  int i = 0;
  for (float f : values) {
    // Values past the fourth are ignored, and missing ones stay 0.
    if (i < 4) v[i++] = f;
  }
  return AddKey(time, v, interpolation);
}

Keyframe& AnimationTrack::AddEasedKey(float time, std::initializer_list<float> values, Ease ease) {
  Keyframe& k = AddKey(time, values, KeyInterpolation::Eased);
  k.ease = ease;
  return k;
}

void AnimationTrack::Sample(float time, float* out) const {
  // A track without keys yields zeros, not the object's current value.
  if (keys_.empty()) {
    for (int i = 0; i < dims_; ++i) out[i] = 0.0f;
    return;
  }
  // The first key after `time`; before the first key or after the last the value holds.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  if (next == keys_.begin() || next == keys_.end()) {
    const Keyframe& k = next == keys_.begin() ? keys_.front() : keys_.back();
    for (int i = 0; i < dims_; ++i) out[i] = k.value[i];
    return;
  }
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  // With keys 10 at 1 s and 20 at 3 s, time 1.5 gives u = 0.25 and a linear result of 12.5. The
  // divisor is not zero because key times are distinct.
  float u = (time - a.time) / (b.time - a.time);
  switch (a.interpolation) {
    // The left key's mode governs the span. Constant holds its value up to the next key; at
    // exactly that key's time, upper_bound has already made it the left one.
    case KeyInterpolation::Constant: u = 0.0f; break;
    case KeyInterpolation::Eased: u = Evaluate(a.ease, u); break;
    case KeyInterpolation::Linear: break;
  }
  for (int i = 0; i < dims_; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
}

float AnimationClip::length() const {
  // An explicit 0 counts as set; only a negative value means derive.
  if (explicitLength_ >= 0.0f) return explicitLength_;
  float end = 0.0f;
  for (const auto& t : tracks_) end = std::max(end, t.endTime());
  if (!events_.empty()) end = std::max(end, events_.back().time);
  return end;
}

void AnimationClip::SetLength(float seconds) { explicitLength_ = seconds; }

AnimationTrack& AnimationClip::AddTrack(std::string path, std::string property, int dims, std::string component) {
  return tracks_.emplace_back(std::move(path), std::move(property), dims, std::move(component));
}

void AnimationClip::AddEvent(float time, std::string functionName, MethodArg parameter) {
  AnimationEvent e;
  // Negative times are moved to 0, so no event lies before the clip's start.
  e.time = std::max(0.0f, time);
  e.functionName = std::move(functionName);
  e.parameter = std::move(parameter);
  // upper_bound inserts after events of equal time, which keeps them in the order they were added.
  auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(it, std::move(e));
}

}  // namespace platform
