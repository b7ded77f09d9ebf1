#pragma once
// The two curves the path followers use, written out so that positions come
// out the same on every build: ease-out quadratic and clamped linear.
#include <algorithm>

#include "platform/math/Vector3.h"

namespace PathEasing {

// a + (b - a) * t * (2 - t): fast start, gentle arrival.
inline float EaseOut(float a, float b, float t) { return a + (b - a) * t * (2.0f - t); }

// a + (b - a) * t with t held to 0..1.
inline float Linear(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

inline platform::Vector3 EaseOut(const platform::Vector3& a, const platform::Vector3& b, float t) {
  return {EaseOut(a.x, b.x, t), EaseOut(a.y, b.y, t), EaseOut(a.z, b.z, t)};
}

inline platform::Vector3 Linear(const platform::Vector3& a, const platform::Vector3& b, float t) {
  return {Linear(a.x, b.x, t), Linear(a.y, b.y, t), Linear(a.z, b.z, t)};
}

}  // namespace PathEasing
