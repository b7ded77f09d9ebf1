#pragma once
// Ray casters of the world: on a camera's object, they find the 3D colliders
// (PhysicsRaycaster) or 2D colliders (Physics2DRaycaster) under a pointer,
// through that camera, nearest first. Their results come after the UI's.
//
//   {"$type": "Physics2DRaycaster", "eventMask": 4294967295, "maxRayIntersections": 0}
//
// The ray goes from the camera through the pointer and is as long as the
// camera's near-to-far range; only layers in both `eventMask` and the camera's
// culling mask are hit. Objects with hits get pointer events like UI objects
// (handlers on the collider's object or above it).
#include <cstdint>

#include "platform/events/EventSystem.h"
#include "platform/math/Math.h"

namespace platform {

class PhysicsRaycaster : public BaseRaycaster {
 public:
  uint32_t eventMask = 0xffffffffu;
  // 0: every hit; otherwise at most this many.
  int maxRayIntersections = 0;

  // The camera on this object (or the main camera when there is none).
  Camera* eventCamera() const override;
  uint32_t finalEventMask() const;
  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  void Fields(FieldVisitor& v) override;

 protected:
  // The ray through the pointer and its length; false when the pointer is
  // outside the camera's view.
  bool ComputeRayAndDistance(const PointerEventData& eventData, Ray& ray, float& distance) const;
};

class Physics2DRaycaster : public PhysicsRaycaster {
 public:
  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
};

}  // namespace platform
