#pragma once
// Angles and 2D geometry with one fixed tolerance, shared by the visibility
// engine, the view cone and the drawing games.
//
// Angles are degrees in [0, 360), counter-clockwise from +x. Points and
// directions are 2D (x, y) unless a signature says otherwise. Tolerance tests
// form their difference or product in single precision, widen it and compare
// it with EPS in double precision.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace platform {
class Random;
}

namespace LumaFox {

class MathUtils {
 public:
  static constexpr double EPS = 1e-5;

  // atan2(y, x) in degrees, normalised.
  static float GetNormalizeAngle(platform::Vector2 dir);
  // The angle of a 3D vector in the ground plane: atan2(z, x) in degrees, normalised.
  static float GetNormalizeAngle2D(platform::Vector3 dir);
  // Brings a into [0, 360). A value that is not finite gives 0.
  static float NormalizeAngle(float a);

  // Both arc tests take normalised angles with a0 <= a1 and mean the arc
  // between them that is at most 180 degrees wide: a0 up to a1 when
  // a1 - a0 <= 180, otherwise a1 up through 360 (= 0) to a0.
  // With the tolerance outward:
  static bool IsInBetweenAngle(float a, float a0, float a1);
  // With the tolerance inward:
  static bool IsStrictlyInBetweenAngle(float a, float a0, float a1);

  static bool IsCollinear(platform::Vector2 p0, platform::Vector2 p1, platform::Vector2 p2);
  // p lies on the segment p0-p1 (collinear, and its parameter t along the
  // segment is inside (-EPS, 1.00001)). A segment of zero length holds nothing.
  static bool IsOnSegment(platform::Vector2 p, platform::Vector2 p0, platform::Vector2 p1);
  // The cross product (p1 - p0) x (p2 - p0): positive when p2 is left of the
  // directed line p0 to p1.
  static float IsLeft(platform::Vector2 p0, platform::Vector2 p1, platform::Vector2 p2);
  // Every coordinate differs by less than EPS.
  static bool IsSamePoint(platform::Vector2 p0, platform::Vector2 p1);
  static bool IsSamePoint(platform::Vector3 p0, platform::Vector3 p1);
  static platform::Vector2 ClosestPointToSegment(platform::Vector2 p, platform::Vector2 p0, platform::Vector2 p1);
  // Where the ray from p at `angle` (radians) meets the line of the segment
  // p0-p1. The point is not limited to the segment and the ray's direction is
  // not tested. For a segment parallel to the ray: the nearer end's distance
  // along the ray, not below 0, from p.
  static platform::Vector2 RaySegmentIntersection_Simple(platform::Vector2 p, float angle, platform::Vector2 p0,
                                                         platform::Vector2 p1);

  // Shuffles in place: element i swaps with one drawn uniformly from i to the
  // end. The first form draws from the engine's random source.
  static void ShuffleIntegerArray(std::vector<int32_t>& array);
  static void ShuffleIntegerArray(std::vector<int32_t>& array, platform::Random& random);
};

}  // namespace LumaFox
