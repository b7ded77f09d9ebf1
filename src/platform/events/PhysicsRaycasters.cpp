/*
 * Casts a ray from a camera through the pointer into the 3D or 2D physics world and appends one
 * result per usable hit. Both casters share the camera choice, layer mask and ray length, and
 * differ in the physics query and in how a hit becomes a result. Results are appended without
 * clearing, so one vector can collect from several casters.
 */
#include "platform/events/PhysicsRaycasters.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {
auto register3D = Register<PhysicsRaycaster>("PhysicsRaycaster");
auto register2D = Register<Physics2DRaycaster>("Physics2DRaycaster");
}  // namespace

Camera* PhysicsRaycaster::eventCamera() const {
  if (Camera* c = GetComponent<Camera>()) return c;
  return Camera::main();
}

uint32_t PhysicsRaycaster::finalEventMask() const {
  Camera* cam = eventCamera();
  // A layer must be in both masks: 0b0110 & 0b0011 leaves 0b0010. Without a camera, eventMask
  // stands alone.
  return cam ? (cam->cullingMask & eventMask) : eventMask;
}

bool PhysicsRaycaster::ComputeRayAndDistance(const PointerEventData& e, Ray& ray, float& distance) const {
  Camera* cam = eventCamera();
  if (!cam) return false;
  const Rect view = cam->pixelRect();
  // The edges count as inside: in a view from 0 to 100, x = 100 still casts.
  if (e.position.x < view.xMin() || e.position.x > view.xMax() || e.position.y < view.yMin() || e.position.y > view.yMax())
    return false;
  ray = cam->ScreenPointToRay(Vector3(e.position.x, e.position.y, 0));
  // Shows how much view depth the ray gains per unit of length. Slanted rays must be longer to
  // cover the same range: a depth of 100 with `along` 0.5 gives a length of 200. A ray that gains
  // no depth gets infinite length instead of a division by zero.
  const float along = Vector3::Dot(ray.direction, cam->transform()->forward());
  distance = Mathf::Approximately(along, 0.0f) ? Mathf::Infinity
                                               : std::fabs((cam->farClipPlane - cam->nearClipPlane) / along);
  return true;
}

void PhysicsRaycaster::Raycast(PointerEventData& e, std::vector<RaycastResult>& results) {
  Ray ray;
  float distance = 0;
  if (!ComputeRayAndDistance(e, ray, distance)) return;
  std::vector<RaycastHit> hits = Physics::RaycastAll(ray, distance, finalEventMask());
  // The cap applies before the null check below, so a skipped hit is not replaced and fewer
  // results than the maximum may come out.
  if (maxRayIntersections > 0 && static_cast<int>(hits.size()) > maxRayIntersections) hits.resize(maxRayIntersections);
  for (const RaycastHit& h : hits) {
    if (!h.collider || !h.collider->gameObject()) continue;
    RaycastResult r;
    r.gameObject = h.collider->gameObject();
    r.module = this;
    r.distance = h.distance;
    r.worldPosition = h.point;
    r.worldNormal = h.normal;
    r.screenPosition = e.position;
    // Position in the whole list, so numbering continues after results already there.
    r.index = static_cast<int>(results.size());
    results.push_back(r);
  }
}

void PhysicsRaycaster::Fields(FieldVisitor& v) {
  BaseRaycaster::Fields(v);
  // The visitor works on a wider signed copy because 4294967295 does not fit in an int; the value
  // is written back afterwards in case the visitor changed it.
  int64_t mask = eventMask;
  v("eventMask", mask)("maxRayIntersections", maxRayIntersections);
  eventMask = static_cast<uint32_t>(mask);
}

void Physics2DRaycaster::Raycast(PointerEventData& e, std::vector<RaycastResult>& results) {
  Ray ray;
  float distance = 0;
  if (!ComputeRayAndDistance(e, ray, distance)) return;
  std::vector<RaycastHit2D> hits = Physics2D::GetRayIntersectionAll(ray, distance, finalEventMask());
  if (maxRayIntersections > 0 && static_cast<int>(hits.size()) > maxRayIntersections) hits.resize(maxRayIntersections);
  for (const RaycastHit2D& h : hits) {
    Collider2D* c = h.collider.get();
    if (!c || !c->gameObject()) continue;
    RaycastResult r;
    r.gameObject = c->gameObject();
    r.module = this;
    r.distance = h.distance;
    // The 2D hit point has only x and y, so z comes from the collider's transform.
    r.worldPosition = Vector3(h.point.x, h.point.y, c->transform()->position().z);
    r.worldNormal = Vector3(h.normal.x, h.normal.y, 0);
    r.screenPosition = e.position;
    r.index = static_cast<int>(results.size());
    // Sprites drawn on top win between colliders at the same distance.
    if (auto* rend = c->gameObject()->GetComponent<Renderer>()) {
      r.sortingLayer = rend->sortingLayerValue();
      r.sortingOrder = rend->sortingOrder;
    }
    results.push_back(r);
  }
}

}  // namespace platform
