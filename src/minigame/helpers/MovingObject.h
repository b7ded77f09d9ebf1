#pragma once
// A waypoint mover: the path is the object's own position followed by its
// children's, taken once when the component is created. The owner asks for
// the next position every frame and places whatever it moves there. The
// path is run in a loop or back and forth, optionally pausing at the ends,
// at a steady baseSpeed * (pointsCount - 1) units per second.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"

class MovingObject : public platform::MonoBehaviour {
 public:
  // ---- settings of the object template
  float baseSpeed = 1.0f;
  // After the last point go on to the first; otherwise go back and forth.
  bool isLoop = false;
  // Pause at each end when going back and forth.
  bool isWaitAtTheEnd = false;
  float waitTime = 0.5f;

  // ---- progress
  int32_t currentIndex = 0;  // the current segment's end point
  int32_t pointsCount = 0;
  float delta = 0, deltaTicker = 0, oldDelta = 0, segmentTicker = 0;
  float waitTicker = 0;  // remaining pause
  platform::Vector3 startPos, nextPos;
  std::vector<platform::Vector3> Path;  // world positions
  platform::Vector3 direction = platform::Vector3::forward();
  bool isForward = true;
  float speed = 1.0f;  // baseSpeed over the current segment's length

  // Advances by dt and returns the new position, or `defaultPos` on the
  // frames where the object does not move (pausing, turning, finished).
  platform::Vector3 GetPosition(float dt, const platform::Vector3& defaultPos);
  platform::Vector3 GetDirection() const { return direction; }
  // Zeroes the four progress values.
  void Reset();
  // Steps to the next segment; false when the object turned around.
  bool MoveToNextDestination();

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
};
