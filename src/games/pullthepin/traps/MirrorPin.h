#pragma once
// A mirror that the player slides along a short track (the item's up axis)
// to steer laser beams. The mirror's collider's right vector is its normal.
#include "games/pullthepin/core/GameItem.h"
#include "platform/events/EventData.h"
#include "platform/math/Math.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "shop/models/PinShape.h"

namespace PullThePinGame {

class MirrorPin : public GameItem {
 public:
  // The skin; its arrow is hidden on a mirror.
  platform::Ref<PinShape> pinShape;
  // The sliding mirror.
  platform::Ref<platform::Transform> display;
  // The touch area.
  platform::Ref<platform::BoxCollider2D> col2D;
  // How far the mirror may move from the item's origin.
  float length = 1.0f;
  // The touch area's size when the component is created.
  platform::Vector2 saveSize;
  bool isTouchDown = false;
  float startDot = 0.0f;
  float nextDot = 0.0f;
  // The mirror's local position at the press.
  platform::Vector3 defaultPos;

  // While pressed, the touch area grows this big so the drag keeps hitting it.
  static constexpr float TOUCH_SIZE_WHILE_DRAGGING = 50.0f;

  // ---- bound to the touch area's pointer events (first finger and mouse only)
  void OnPointerDown(platform::BaseEventData* data);
  void OnDrag(platform::BaseEventData* data);
  void OnPointerUp(platform::BaseEventData* data);

  void Awake() override;
  void BeginGame() override;
  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace PullThePinGame
