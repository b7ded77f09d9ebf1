#pragma once
// The finger's point on a game's touch zone, in the zone's own space, for the
// kinds steered by a finger held on the table: a drag that slides off the
// zone keeps the last point it had on it.
#include "platform/events/EventData.h"
#include "platform/math/Math.h"

namespace platform {
class Transform;
}

namespace BaseGame {

class TouchZonePoint {
 public:
  // A new press: the last hit is forgotten and the press's own hit (or,
  // without one, the current one) taken.
  void Press(const platform::PointerEventData& data);
  // The finger's point in `zone`'s space (world space without a zone): its
  // current hit, or the last one while it is off the zone; false before any.
  bool Point(const platform::PointerEventData& data, const platform::Transform* zone, platform::Vector3& local);

 private:
  platform::Vector3 lastHit_;
  bool hasLastHit_ = false;
};

}  // namespace BaseGame
