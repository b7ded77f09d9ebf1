/*
 * Turns a list of waypoints into one position per frame. Awake stores the points and sets up the
 * first segment; each GetPosition call then advances the progress, and MoveToNextDestination picks
 * the next segment once one is crossed. The progress values and currentIndex carry over between
 * calls, so GetPosition is meant to be called once a frame with that frame's dt.
 */
#include "minigame/helpers/MovingObject.h"

#include "minigame/helpers/PathEasing.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"

using platform::Vector3;

void MovingObject::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("baseSpeed", baseSpeed)("isLoop", isLoop)("isWaitAtTheEnd", isWaitAtTheEnd)("waitTime", waitTime);
}

void MovingObject::Awake() {
  platform::Transform* self = transform();
  pointsCount = self->childCount() + 1;
  Path.clear();
  // The object's own position comes first, so two children give 3 entries. Path must be filled
  // before MoveToNextDestination indexes it.
  Path.push_back(self->position());
  for (platform::Transform* child : self->children()) Path.push_back(child->position());
  startPos = self->position();
  MoveToNextDestination();
  deltaTicker = 0;
}

void MovingObject::Reset() { delta = deltaTicker = oldDelta = segmentTicker = 0; }

bool MovingObject::MoveToNextDestination() {
  if (pointsCount < 2) return true;
  startPos = Path[currentIndex];
  bool goesOn = true;
  if (isLoop) {
    // A loop of 3 points has 3 segments, each worth 1/2 of deltaTicker, which would reach 1 before
    // the round ends; starting from zero on each segment avoids that.
    Reset();
    // After the last point comes the object's own start position.
    currentIndex = (currentIndex + 1) % pointsCount;
  } else if (isForward) {
    int32_t old = currentIndex;
    if (++currentIndex >= pointsCount) {
      isForward = false;
      // With 3 points the object is at index 2 here, so the way back aims at index 1.
      currentIndex = old - 1;
      goesOn = false;
    }
  } else {
    if (--currentIndex < 0) {
      currentIndex = 1;
      isForward = true;
      goesOn = false;
    }
  }
  nextPos = Path[currentIndex];
  Vector3 span = nextPos - startPos;
  float length = span.magnitude();
  direction = span.normalized();
  // Two points at the same place make a segment of no length: keep the old
  // speed rather than divide by zero (the segment is crossed in one frame).
  if (length > 0) speed = baseSpeed / length;
  return goesOn;
}

Vector3 MovingObject::GetPosition(float dt, const Vector3& defaultPos) {
  if (pointsCount < 2) return Path.empty() ? defaultPos : Path[0];
  if (waitTicker > 0) {
    waitTicker -= dt;
    if (waitTicker <= 0) Reset();
    return defaultPos;
  }
  if (deltaTicker >= 1) return defaultPos;

  deltaTicker += speed * dt;
  float l = PathEasing::Linear(0.0f, 1.0f, deltaTicker);
  segmentTicker += (l - oldDelta) * static_cast<float>(pointsCount - 1);
  oldDelta = delta = l;
  if (segmentTicker < 0) segmentTicker = 0;

  bool segmentDone = segmentTicker >= 1;
  if (segmentDone) segmentTicker -= 1;
  if (segmentDone || deltaTicker >= 1) {
    if (deltaTicker >= 1) deltaTicker -= 1;
    if (!MoveToNextDestination()) {
      if (isWaitAtTheEnd)
        waitTicker = waitTime;
      else
        Reset();
      return defaultPos;
    }
  }
  return PathEasing::Linear(startPos, nextPos, segmentTicker);
}

static auto registerMovingObject =
    platform::Register<MovingObject>("MovingObject").Method("Reset", &MovingObject::Reset);
