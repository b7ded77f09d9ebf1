/*
 * Turns directions into angles in degrees, tests points and angles against segments and arcs, and
 * shuffles integer arrays. Apart from one fallback random source the functions keep no state. The
 * angle getters end in NormalizeAngle, whose range the arc tests expect, and the point and line
 * tests lean on Cross and WithinEps.
 */
#include "foundation/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/util/Random.h"

namespace LumaFox {

using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kRadToDeg = 57.29578f;

// |value| < EPS, with the value formed in single precision.
bool WithinEps(float value) { return std::fabs(static_cast<double>(value)) < MathUtils::EPS; }

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

float MathUtils::NormalizeAngle(float a) {
  if (!std::isfinite(a)) return 0.0f;
  // Far from the circle, repeated steps of 360 no longer change a float.
  if (std::fabs(a) > 360.0f * 4096.0f) a = std::fmod(a, 360.0f);
  while (a < 0.0f) a += 360.0f;
  while (a >= 360.0f) a -= 360.0f;
  // The subtracting loop has to run after the adding one: -1e-8 + 360 rounds to exactly 360 in a
  // float, which the second loop then brings to 0.
  return a;
}

float MathUtils::GetNormalizeAngle(Vector2 dir) { return NormalizeAngle(std::atan2(dir.y, dir.x) * kRadToDeg); }

float MathUtils::GetNormalizeAngle2D(Vector3 dir) { return NormalizeAngle(std::atan2(dir.z, dir.x) * kRadToDeg); }

bool MathUtils::IsInBetweenAngle(float a, float a0, float a1) {
  const double da = a, d0 = a0, d1 = a1;
  // With a0 = 10 and a1 = 350 the difference is 340, so the arc runs through 0: 355 and 5 are
  // inside, 180 is not.
  if (a1 - a0 <= 180.0f) return d0 - EPS <= da && da <= d1 + EPS;
  return da <= d0 + EPS || da >= d1 - EPS;
}

bool MathUtils::IsStrictlyInBetweenAngle(float a, float a0, float a1) {
  const double da = a, d0 = a0, d1 = a1;
  if (a1 - a0 <= 180.0f) return d0 + EPS <= da && da <= d1 - EPS;
  return da <= d0 - EPS || da >= d1 + EPS;
}

bool MathUtils::IsCollinear(Vector2 p0, Vector2 p1, Vector2 p2) { return WithinEps(Cross(p1 - p0, p2 - p0)); }

bool MathUtils::IsOnSegment(Vector2 p, Vector2 p0, Vector2 p1) {
  const Vector2 v = p1 - p0;
  const Vector2 w = p - p0;
  if (!WithinEps(Cross(v, w))) return false;
  float t;
  if (std::fabs(static_cast<double>(v.x)) > EPS) {
    t = w.x / v.x;
  } else {
    if (v.y == 0.0f) return false;  // the quotient would be infinite or undefined: never inside
    t = w.y / v.y;
  }
  const double dt = t;
  return -EPS < dt && dt < 1.00001;
}

float MathUtils::IsLeft(Vector2 p0, Vector2 p1, Vector2 p2) { return Cross(p1 - p0, p2 - p0); }

bool MathUtils::IsSamePoint(Vector2 p0, Vector2 p1) { return WithinEps(p0.x - p1.x) && WithinEps(p0.y - p1.y); }

bool MathUtils::IsSamePoint(Vector3 p0, Vector3 p1) {
  return WithinEps(p0.x - p1.x) && WithinEps(p0.y - p1.y) && WithinEps(p0.z - p1.z);
}

Vector2 MathUtils::ClosestPointToSegment(Vector2 p, Vector2 p0, Vector2 p1) {
  const Vector2 v = p1 - p0;
  const float d = Vector2::Dot(p - p0, v);
  // This also catches a zero-length segment, whose dot product is 0, so the division below never
  // sees vv = 0.
  if (d <= 0.0f) return p0;
  const float vv = Vector2::Dot(v, v);
  if (d >= vv) return p1;
  return p0 + v * (d / vv);
}

Vector2 MathUtils::RaySegmentIntersection_Simple(Vector2 p, float angle, Vector2 p0, Vector2 p1) {
  const Vector2 u(std::cos(angle), std::sin(angle));
  const Vector2 v = p1 - p0;
  const Vector2 w = p0 - p;
  const float denom = v.x * u.y - v.y * u.x;
  if (WithinEps(denom)) {
    // Parallel: the nearer end along the ray, never behind its start.
    const bool useX = std::fabs(static_cast<double>(u.x)) > EPS;
    const float t0 = useX ? (p0.x - p.x) / u.x : (p0.y - p.y) / u.y;
    const float t1 = useX ? (p1.x - p.x) / u.x : (p1.y - p.y) / u.y;
    float t = std::min(t0, t1);
    if (t < 0.0f) t = 0.0f;
    return p + u * t;
  }
  // f is the fraction of the way from p0 to p1. From p = (0, 0) at angle 0, with p0 = (2, -1) and
  // p1 = (2, 3), it is -1 / -4 = 0.25, which gives (2, 0).
  const float f = (w.y * u.x - u.y * w.x) / denom;
  return p0 + v * f;
}

void MathUtils::ShuffleIntegerArray(std::vector<int32_t>& array, platform::Random& random) {
  const int n = static_cast<int>(array.size());
  for (int i = 0; i < n; ++i) {
    // i itself can be drawn, so an element may stay where it is; drawing from 0 each time would
    // make some orders likelier than others.
    const int j = random.Range(i, n);  // i .. n - 1
    std::swap(array[static_cast<size_t>(i)], array[static_cast<size_t>(j)]);
  }
}

void MathUtils::ShuffleIntegerArray(std::vector<int32_t>& array) {
  if (platform::Engine* e = platform::Engine::Current()) {
    ShuffleIntegerArray(array, e->random());
    return;
  }
  // Outside an engine (tools): a source of its own.
  static platform::Random fallback(0x5eed5eedULL);
  // The static source keeps its state between calls, so a later shuffle carries on the sequence
  // instead of starting again from the seed.
  ShuffleIntegerArray(array, fallback);
}

}  // namespace LumaFox
