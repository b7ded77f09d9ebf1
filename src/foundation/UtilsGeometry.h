#pragma once
// The geometry, shake, delay and small list helpers of `Utils`. They live in
// a struct of their own so that `Utils` (files and requests) can take them in
// by inheriting from it: `struct Utils : UtilsGeometry { ... }`, and callers
// write `Utils::IsIntersect2D(...)`.
//
// The segment helpers take 3D points and use their x and y only.
#include <functional>
#include <utility>
#include <vector>

#include "foundation/DelayRun.h"
#include "foundation/Shake.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"

namespace LumaFox {

struct UtilsGeometry {
  // ---- segment intersection (the standard orientation test, no tolerance)

  // 0 when (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y) is exactly 0,
  // 1 when it is positive (clockwise), 2 when negative (counter-clockwise).
  static int Orientation(platform::Vector3 p, platform::Vector3 q, platform::Vector3 r);
  // q lies within the bounding box of p and r.
  static bool OnSegment(platform::Vector3 p, platform::Vector3 q, platform::Vector3 r);
  // The segments p1-q1 and p2-q2 meet (touching end points count).
  static bool IsIntersect2D(platform::Vector3 p1, platform::Vector3 q1, platform::Vector3 p2, platform::Vector3 q2);

  // ---- routines the caller starts on one of its components

  static platform::Routine StartShaking(platform::Transform* target, float shakingTime = 0.5f,
                                        float shakingRange = 0.25f, std::function<void()> callbackDone = nullptr) {
    return LumaFox::StartShaking(target, shakingTime, shakingRange, std::move(callbackDone));
  }
  static platform::Routine DelayRun(float timer, std::function<void()> callback) {
    return LumaFox::DelayRun(timer, std::move(callback));
  }

  // ---- small helpers kept for content and tools

  template <class T>
  static void Swap(std::vector<T>& list, int indexA, int indexB) {
    std::swap(list.at(static_cast<size_t>(indexA)), list.at(static_cast<size_t>(indexB)));
  }
  template <class T>
  static std::vector<T>& SwapIList(std::vector<T>& list, int indexA, int indexB) {
    Swap(list, indexA, indexB);
    return list;
  }
  // An integer from min (inclusive) to max (exclusive), from the engine's random source.
  static int Random(int min, int max);
  // Removes every child, last first: at once when `paramInstant` (they leave
  // the parent now and are destroyed at the next destroy point), otherwise
  // deactivated and destroyed at the next destroy point. Then unused assets
  // are released.
  static void RemoveAllChildren(platform::Transform* paramParent, bool paramInstant = true);
  // Destroys every child, last first, at the next destroy point.
  static void DestroyChildren(platform::Transform* parent);
  static platform::Vector3 getMiddlePoint(platform::Vector3 p1, platform::Vector3 p2);
  // Halves p2 towards p1 until it lies within `length` of p1.
  static platform::Vector3 getMiddlePointWithLengh(platform::Vector3 p1, platform::Vector3 p2, float length);
  // a - ceiling(a / 360) * 360, plus 360 when negative.
  static float ClampAngle(float a);
  static std::vector<platform::Vector2> ConvertToVector2Array(const std::vector<platform::Vector3>& points);
  // 91 points on the circle of `radius` around `center` in the plane at right
  // angles to `up` (a zero `up` means world up): one every 4 degrees from 0 to
  // 360, so the last repeats the first. 0 degrees is the direction that +x
  // takes when world up is turned onto `up`; angles turn about `up`.
  static std::vector<platform::Vector3> GetCirclePoints(platform::Vector3 center, platform::Vector3 up, float radius);
};

}  // namespace LumaFox
