/*
 * Remembers the last valid raycast hit of a finger, so Point can still answer when the current
 * raycast misses; Press starts that memory afresh for each gesture.
 */
#include "minigame/TouchZonePoint.h"

#include "platform/core/Transform.h"

namespace BaseGame {

void TouchZonePoint::Press(const platform::PointerEventData& data) {
  hasLastHit_ = false;
  const platform::RaycastResult& press =
      data.pointerPressRaycast.isValid() ? data.pointerPressRaycast : data.pointerCurrentRaycast;
  if (press.isValid()) {
    lastHit_ = press.worldPosition;
    hasLastHit_ = true;
  }
}

bool TouchZonePoint::Point(const platform::PointerEventData& data, const platform::Transform* zone,
                           platform::Vector3& local) {
  const platform::RaycastResult& hit = data.pointerCurrentRaycast;
  if (hit.isValid()) {
    lastHit_ = hit.worldPosition;
    hasLastHit_ = true;
  } else if (!hasLastHit_) {
    return false;
  }
  // The hit is stored in world space and converted on each call, so it follows a zone that has
  // moved since.
  local = zone ? zone->InverseTransformPoint(lastHit_) : lastHit_;
  return true;
}

}  // namespace BaseGame
