#pragma once
// The event system's 3D physics ray caster that also remembers what its last
// cast hit, so that game code can ask where on a mesh the pointer landed.
//
//   {"$type": "LumaFox.MyPhysicsRaycaster", "eventMask": 4294967295, "maxRayIntersections": 0}
//
// The kept hits are copies of the physics records: their collider, body and
// transform pointers are only good during the frame of the cast.
#include <vector>

#include "platform/events/PhysicsRaycasters.h"
#include "platform/physics3d/PhysicsTypes.h"

namespace LumaFox {

class MyPhysicsRaycaster : public platform::PhysicsRaycaster {
 public:
  // The texture coordinate of the nearest hit of the last cast; zero when it hit nothing.
  platform::Vector2 GetHitTexCoord() const;
  // The hits of the last cast, nearest first.
  const std::vector<platform::RaycastHit>& cacheHits() const { return m_cacheHits; }

  void Raycast(platform::PointerEventData& eventData, std::vector<platform::RaycastResult>& results) override;

 private:
  // Reused between casts while maxRayIntersections stays the same.
  std::vector<platform::RaycastHit> m_Hits;
  int m_LastMaxRayIntersections = 0;
  std::vector<platform::RaycastHit> m_cacheHits;
};

}  // namespace LumaFox
