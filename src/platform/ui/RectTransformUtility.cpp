/*
 * Converts between screen points and the planes of UI rectangles by casting a ray and intersecting
 * it with the rectangle's plane. Both local-point overloads take the world hit from a shared ray
 * helper and map it through the rectangle's inverse transform; the containment test builds on the
 * one that takes a camera pointer. The other direction projects the four world corners and takes
 * the box around them. No state is kept between calls.
 */
#include <algorithm>
#include <array>

#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace platform {

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, const Vector3& worldPoint) {
  if (!cam) return {worldPoint.x, worldPoint.y};
  Vector3 s = cam->WorldToScreenPoint(worldPoint);
  return {s.x, s.y};
}

namespace {

// Where the ray meets the rectangle's plane (in front of its origin).
bool RayOntoRectangle(const RectTransform* rect, const Ray& ray, Vector3& worldPoint) {
  Plane plane(rect->rotation() * Vector3::back(), rect->position());
  float enter = 0;
  const float along = Vector3::Dot(ray.direction, plane.normal);
  if (Mathf::Approximately(along, 0.0f)) return false;
  // Solves dot(normal, origin + t * direction) + distance = 0 for t. The overlay ray starts 1000
  // units before the rectangle's origin along z, so an unrotated rectangle gives enter = 1000. The
  // parallel test above keeps this from dividing by zero, and a negative result means the plane
  // lies behind the ray's start.
  enter = (-Vector3::Dot(ray.origin, plane.normal) - plane.distance) / along;
  if (enter < 0) return false;
  worldPoint = ray.GetPoint(enter);
  return true;
}

bool WorldToLocalPoint(const RectTransform* rect, bool hit, const Vector3& world, Vector2& localPoint) {
  if (!hit) return false;
  Vector3 local = rect->InverseTransformPoint(world);
  localPoint = Vector2(local.x, local.y);
  return true;
}

}  // namespace

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector3& worldPoint) {
  // Cleared before the exits, because the ray helper writes the point only on a hit.
  worldPoint = Vector3::zero();
  if (!rect) return false;
  // Overlay canvases: screen pixels are world units, seen along +z.
  Ray ray = cam ? cam->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0))
                : Ray(Vector3(screenPoint.x, screenPoint.y, rect->position().z - 1000.0f), Vector3(0, 0, 1));
  return RayOntoRectangle(rect, ray, worldPoint);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2& localPoint) {
  localPoint = Vector2::zero();
  Vector3 world;
  // `world` is passed by reference, so the helper reads what the inner call wrote, whatever the
  // order in which the arguments are evaluated.
  return WorldToLocalPoint(rect, ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world), world, localPoint);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const CameraProjection& cam, Vector2& localPoint) {
  localPoint = Vector2::zero();
  if (!rect) return false;
  Vector3 world = Vector3::zero();
  const bool hit = RayOntoRectangle(rect, cam.ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0)), world);
  return WorldToLocalPoint(rect, hit, world, localPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
  const Rect r = rect->rect();
  // All four edges count as inside, so a point on the border shared by two touching rectangles is
  // in both.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Rect RectTransformUtility::WorldRectToScreenRect(const RectTransform* rect, const Camera* cam) {
  if (!rect) return {};
  std::array<Vector3, 4> c;
  rect->GetWorldCorners(c);
  // The limits start inverted so that the first corner replaces them. A rotated rectangle gives
  // the upright box that encloses it.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto& p : c) {
    Vector2 s = WorldToScreenPoint(cam, p);
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x);
    y1 = std::max(y1, s.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

Rect RectTransformUtility::PixelAdjustRect(const RectTransform* rect) { return rect ? rect->rect() : Rect(); }

}  // namespace platform
