#pragma once
// Where a pointer event lies in the level: the point under the pointer on the
// plane z = planeZ, seen through the camera that took the event (or the main
// camera). Shared by the pins, the mirror pin and the swipe cutter.
#include "platform/events/EventData.h"
#include "platform/math/Math.h"

namespace PullThePinGame {

// The point under the pointer now (`press` false) or where the press began.
platform::Vector3 PointerWorldPoint(const platform::PointerEventData& data, bool press, float planeZ);

}  // namespace PullThePinGame
