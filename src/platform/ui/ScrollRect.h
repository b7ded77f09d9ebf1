#pragma once
// A scroll list: dragging moves `content` inside `viewport` (vertically,
// horizontally or both); released, it keeps moving with inertia, slowing by
// `decelerationRate` per second, and springs back inside the view (Elastic,
// `elasticity` seconds) or stops at the edges (Clamped). Content smaller than
// the view does not scroll. `onValueChanged` gets the normalised position.
//
//   {"$type": "ScrollRect", "content": {"$ref": 5}, "viewport": {"$ref": 4},
//    "horizontal": false, "vertical": true, "movementType": 1, "elasticity": 0.1,
//    "inertia": true, "decelerationRate": 0.135, "scrollSensitivity": 1}
//
// movementType: Unrestricted 0, Elastic 1, Clamped 2.
#include "platform/core/Component.h"
#include "platform/events/EventInterfaces.h"
#include "platform/events/UIEvent.h"
#include "platform/math/Math.h"

namespace platform {

class RectTransform;

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: this object's rectangle
  bool horizontal = true, vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  UIEvent<Vector2> onValueChanged;

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vector2::zero(); }
  bool dragging() const { return dragging_; }

  // 0..1 over the scrollable range: (0, 0) is the bottom-left end, (0, 1) the top.
  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition();
  float verticalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }

  void OnInitializePotentialDrag(PointerEventData* eventData) override;
  void OnBeginDrag(PointerEventData* eventData) override;
  void OnDrag(PointerEventData* eventData) override;
  void OnEndDrag(PointerEventData* eventData) override;
  void OnScroll(PointerEventData* eventData) override;
  void LateUpdate() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

  RectTransform* viewRect() const;
  // Moves the content (only along the enabled axes).
  void SetContentAnchoredPosition(Vector2 position);

 protected:
  // Content and view boxes in the view's local space.
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetNormalizedPositionAxis(float value, int axis);
  Vector2 viewMin_, viewMax_, contentMin_, contentMax_;

 private:
  static float RubberDelta(float overStretching, float viewSize);
  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStartLocal_, contentStartPosition_;
  Vector2 prevPosition_;
  Vector2 prevViewMin_, prevViewMax_, prevContentMin_, prevContentMax_;
  bool hasPrev_ = false;
};

}  // namespace platform
