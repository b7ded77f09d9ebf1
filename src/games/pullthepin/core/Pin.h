#pragma once
// A pin: a bar the player pulls out along its own direction, by dragging or
// tapping; it then slides to its target point. A pin whose path another pin
// obstructs is locked: it shakes and clanks when touched. An elevator pin
// turns round at its target instead of staying there. CavePin is a pin with
// two platforms whose four end caps are tested for obstruction too.
#include <cstdint>
#include <vector>

#include "games/pullthepin/core/GameItem.h"
#include "platform/core/Routine.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"

class PinShape;

namespace platform {
class Rigidbody2D;
class Collider2D;
class BaseEventData;
}  // namespace platform

namespace PullThePinGame {

class Pin : public GameItem {
 public:
  enum class STATE : int32_t { NONE = -1, ACTIVE = 0, LOCKED = 1, DONE = 2, RUNNING = 3, GO_BACK = 4, SWITCH_DIR = 5 };

  bool IsElevator = true;
  platform::Ref<platform::Transform> knot;   // shakes when a locked pin is touched
  std::vector<platform::Color> knotColors;   // arrow colour for ACTIVE, LOCKED, DONE
  platform::Ref<platform::Rigidbody2D> body; // moved only by position commands
  platform::Ref<platform::Transform> startPin, middlePin, endPin;
  platform::Ref<PinShape> pinShape;
  platform::Quaternion nextArrowDirection;
  static constexpr float ROTATE_RATE = 10.0f;
  platform::Ref<platform::Transform> targetPoint;
  float MOVE_TIMER = 0.5f;
  static constexpr float GOBACK_TIMER = 0.25f;
  platform::Vector3 defaultPos, currentPos, destinationPos;
  float ticker = 0.0f;
  int32_t colliderLayer = -1;
  STATE state = STATE::NONE;
  platform::RoutineHandle shakingCoroutine;
  float blockedDistance = 0.3f;
  static constexpr float offset = 0.6f;
  float RaycastLength = 5.0f;
  bool isTouchDown = false;
  float startDot = 0.0f;
  float nextDot = 0.0f;
  platform::Vector3 direction;
  static constexpr float MAX_DISTANCE = 0.5f;
  // A tap that came while another pin was sliding (or, on an elevator pin,
  // while this one was): it is carried out when a pin's arrival finds this
  // one's way free, and forgotten when the last sliding pin has arrived and
  // this one's way is still closed.
  bool heldTap = false;
  // The last press on the pin came while it was sliding.
  bool pressedWhileRunning = false;

  // ---- hooks (slot order)
  virtual float PinLength();
  virtual void UpdateLength(float pinLength);
  virtual bool HasBlockedTarget();

  void Initialize();
  void UpdateArrowDirection();
  void TriggerUnlocked();
  void TriggerLocked();
  // The level locks its pins for good: a held tap goes.
  void DropHeldTap() { heldTap = false; }
  void SetState(STATE s);
  STATE GetState() const { return state; }
  // The world point of the pin's visible knob (its head), where a player touches it.
  platform::Vector3 KnobPoint() const;
  void OnShakingDone();

  // ---- touch area, bound through the pin template's EventTrigger
  void OnPointerDown(platform::BaseEventData* data);
  void OnPointerUp(platform::BaseEventData* data);
  void OnDrag(platform::BaseEventData* data);
  void OnClick(platform::BaseEventData* data);

  void BeginGame() override;
  void UpdateGame(float dt) override;
  void OnDestroy() override;
  void OnTriggerEnter2D(platform::Collider2D* other) override;
  void Fields(platform::FieldVisitor& v) override;

 protected:
  // A ray on colliderLayer that meets a collider of another body than this pin's.
  bool IsHit(platform::Vector2 origin, platform::Vector2 dir, float length) const;
  platform::Vector3 Position() const;
  // Whether a pointer event's press lies in the level's frame (always, unattached).
  bool PressInFrame(platform::BaseEventData* data) const;
  void MoveBody(platform::Vector3 p);
  // The body has a move that the next physics step carries out.
  bool BodyMovePending() const;
  // Where the pin stands once that move is done.
  platform::Vector3 MovedPosition() const;
};

class CavePin : public Pin {
 public:
  platform::Ref<platform::Transform> upperPlatform, uLeftEnd, uRightEnd;
  platform::Ref<platform::Transform> lowerPlatform, lLeftEnd, lRightEnd;

  void UpdateLength(float pinLength) override;
  bool HasBlockedTarget() override;

  // ---- authoring
  float UpperLength();
  float LowerLength();
  float CaveSize();
  void UpdateUpperLength(float len);
  void UpdateLowerLength(float len);
  void UpdateCaveDistance(float len);
  void UpdateTouchZone(float len);

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace PullThePinGame
