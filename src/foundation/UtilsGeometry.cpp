/*
 * Tests 2D segments for crossing, works out angles, midpoints and circle points, and clears the
 * children of a transform. Nearly everything here depends on its arguments alone; the random draw
 * and the two child removers reach into the engine. The segment test builds on two smaller checks,
 * orientation first and bounding box second, and that order matters because the box check means
 * nothing until the points are known to be collinear.
 */
#include "foundation/UtilsGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/util/Random.h"

namespace LumaFox {

using platform::Vector2;
using platform::Vector3;

// For p (0,0), q (1,0), r (1,1) the value is 0 * 0 - 1 * 1 = -1, giving 2, a left turn.
int UtilsGeometry::Orientation(Vector3 p, Vector3 q, Vector3 r) {
  const float value = (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y);
  if (value == 0.0f) return 0;
  return value > 0.0f ? 1 : 2;
}

// Proves that q is on the segment only when the three points are already collinear: (1,0) passes
// for the box of (0,0) and (2,2) yet is off the line.
bool UtilsGeometry::OnSegment(Vector3 p, Vector3 q, Vector3 r) {
  return q.x <= std::max(p.x, r.x) && q.x >= std::min(p.x, r.x) && q.y <= std::max(p.y, r.y) &&
         q.y >= std::min(p.y, r.y);
}

bool UtilsGeometry::IsIntersect2D(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
  const int o1 = Orientation(p1, q1, p2);
  const int o2 = Orientation(p1, q1, q2);
  const int o3 = Orientation(p2, q2, p1);
  const int o4 = Orientation(p2, q2, q1);
  // Each segment's ends get different orientations about the other. Segments (0,0)-(2,2) and
  // (0,2)-(2,0) give 2, 1, 1, 2 and so cross.
  if (o1 != o2 && o3 != o4) return true;
  // Collinear cases: an end point of one segment lies on the other.
  if (o1 == 0 && OnSegment(p1, p2, q1)) return true;
  if (o2 == 0 && OnSegment(p1, q2, q1)) return true;
  if (o3 == 0 && OnSegment(p2, p1, q2)) return true;
  if (o4 == 0 && OnSegment(p2, q1, q2)) return true;
  return false;
}

int UtilsGeometry::Random(int min, int max) {
  if (platform::Engine* e = platform::Engine::Current()) return e->random().Range(min, max);
  // Without an engine, one generator lives across calls, and its fixed seed repeats the same
  // sequence in each run.
  static platform::Random fallback(0x5eed5eedULL);
  return fallback.Range(min, max);
}

void UtilsGeometry::RemoveAllChildren(platform::Transform* paramParent, bool paramInstant) {
  if (!paramParent) return;
  // Walks a copy, because SetParent(nullptr) takes children away from the parent during the loop.
  std::vector<platform::Transform*> children = paramParent->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    platform::GameObject* child = (*it)->gameObject();
    if (paramInstant) {
      // Gone from the parent now, freed at the next destroy point.
      child->SetActive(false);
      (*it)->SetParent(nullptr, false);
    } else {
      child->SetActive(false);
    }
    platform::Destroy(child);
  }
  platform::SceneManager::UnloadUnusedAssets();
}

void UtilsGeometry::DestroyChildren(platform::Transform* parent) {
  if (!parent) return;
  std::vector<platform::Transform*> children = parent->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) platform::Destroy((*it)->gameObject());
}

Vector3 UtilsGeometry::getMiddlePoint(Vector3 p1, Vector3 p2) { return (p1 + p2) * 0.5f; }

// The result can end up nearer than `length`: with p1 at 0, p2 at 8 and length 3, p2 moves to 4,
// then 2.
Vector3 UtilsGeometry::getMiddlePointWithLengh(Vector3 p1, Vector3 p2, float length) {
  // A float halving reaches its end in well under 300 steps; the cap keeps a
  // length of 0 or below from spinning forever.
  for (int i = 0; i < 300 && Vector3::Distance(p1, p2) > length; ++i) p2 = getMiddlePoint(p1, p2);
  return p2;
}

float UtilsGeometry::ClampAngle(float a) {
  // The ceiling leaves a value above -360 and at most 0, so one added turn is enough: 370 becomes
  // 370 - 720 = -350, then 10.
  float r = a - std::ceil(a / 360.0f) * 360.0f;
  if (r < 0.0f) r += 360.0f;
  return r;
}

std::vector<Vector2> UtilsGeometry::ConvertToVector2Array(const std::vector<Vector3>& points) {
  std::vector<Vector2> out;
  out.reserve(points.size());
  for (const Vector3& p : points) out.emplace_back(p.x, p.y);
  return out;
}

std::vector<Vector3> UtilsGeometry::GetCirclePoints(Vector3 center, Vector3 up, float radius) {
  if (up == Vector3::zero()) up = Vector3::up();
  const platform::Quaternion toPlane = platform::Quaternion::FromToRotation(Vector3::up(), up.normalized());
  // Turning world right by the rotation that takes world up onto `up` keeps it at right angles to
  // `up`.
  const Vector3 start = toPlane * Vector3::right();
  std::vector<Vector3> out;
  out.reserve(91);
  for (int degrees = 0; degrees <= 360; degrees += 4) {
    out.push_back(center + platform::Quaternion::AngleAxis(static_cast<float>(degrees), up) * start * radius);
  }
  return out;
}

}  // namespace LumaFox
