/*
 * Moves a content rectangle inside a view in answer to drags, wheel input and motion that
 * continues between events. These paths first refresh the content and view boxes in the view's
 * local space, where CalculateOffset can measure the gap a proposed move would open at an edge.
 * Beginning a drag records the pointer and content positions that later drag events measure from.
 * LateUpdate adds spring-back or inertia, learns the velocity from an ongoing drag, and raises
 * onValueChanged when the boxes or position differ from the last snapshot.
 */
#include "platform/ui/ScrollRect.h"

#include <array>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
auto registerScrollRect =
    Register<ScrollRect>("ScrollRect").Method("StopMovement", &ScrollRect::StopMovement);
}

RectTransform* ScrollRect::viewRect() const {
  if (viewport) return viewport.get();
  // Gives null when the object's transform is not a RectTransform; UpdateBounds then returns early
  // and leaves the old boxes in place.
  return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view) return;
  const Rect vr = view->rect();
  viewMin_ = vr.min();
  viewMax_ = vr.max();
  // Without content the two boxes coincide, which leaves nothing to scroll.
  if (!c) {
    contentMin_ = viewMin_;
    contentMax_ = viewMax_;
    return;
  }
  std::array<Vector3, 4> corners;
  c->GetWorldCorners(corners);
  Vector2 mn(1e30f, 1e30f), mx(-1e30f, -1e30f);
  for (auto& w : corners) {
    // Going through world space measures the content as the view sees it, including any scale or
    // rotation between the two.
    Vector3 p = view->InverseTransformPoint(w);
    mn = Vector2::Min(mn, Vector2(p.x, p.y));
    mx = Vector2::Max(mx, Vector2(p.x, p.y));
  }
  // Content smaller than the view behaves as if it filled the view, growing
  // away from its pivot (so a top-pivoted list grows downwards).
  Vector2 size = mx - mn, center = (mn + mx) * 0.5f;
  const Vector2 vsize = viewMax_ - viewMin_;
  const Vector2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    float excess = vsize[a] - size[a];
    if (excess > 0) {
      // With a view 100 high and content 60 high with pivot y 1, the excess is 40 and the centre
      // drops by 20. The top edge stays where it was and the box grows downwards to 100.
      center[a] -= excess * (pivot[a] - 0.5f);
      size[a] = vsize[a];
    }
  }
  contentMin_ = center - size * 0.5f;
  contentMax_ = center + size * 0.5f;
}

// Returns the correction to add to a move of `delta` so that no gap is left between content and
// view edges. It works on copies of the boxes, so nothing moves here, and the boxes must be up to
// date beforehand.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 mn = contentMin_, mx = contentMax_;
  if (horizontal) {
    mn.x += delta.x;
    mx.x += delta.x;
    float maxOffset = viewMax_.x - mx.x, minOffset = viewMin_.x - mn.x;
    // With a view from 0 to 100 and content from 10 to 210, minOffset is -10: the content has to
    // go back 10 to the left. Gaps within 0.001 are ignored.
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    mn.y += delta.y;
    mx.y += delta.y;
    float maxOffset = viewMax_.y - mx.y, minOffset = viewMin_.y - mn.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

float ScrollRect::RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // Turns an overshoot into a shorter visible stretch with the same sign, which approaches the
  // view size but stays below it. An overshoot of 100 in a view of 100 gives (1 - 1 / 1.55) * 100,
  // about 35.
  return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.get();
  if (!c) return;
  const Vector2 current = c->anchoredPosition();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position.x != current.x || position.y != current.y) {
    c->SetAnchoredPosition(position);
    // The cached boxes are stale once the content has moved, so they are refreshed before a caller
    // uses them again.
    UpdateBounds();
  }
}

float ScrollRect::horizontalNormalizedPosition() {
  UpdateBounds();
  const float cs = contentMax_.x - contentMin_.x, vs = viewMax_.x - viewMin_.x;
  // With no hidden range the division below could be by zero, so the answer is one of the two
  // ends.
  if (cs <= vs || Mathf::Approximately(cs, vs)) return viewMin_.x > contentMin_.x ? 1.0f : 0.0f;
  return (viewMin_.x - contentMin_.x) / (cs - vs);
}

float ScrollRect::verticalNormalizedPosition() {
  UpdateBounds();
  const float cs = contentMax_.y - contentMin_.y, vs = viewMax_.y - viewMin_.y;
  if (cs <= vs || Mathf::Approximately(cs, vs)) return viewMin_.y > contentMin_.y ? 1.0f : 0.0f;
  return (viewMin_.y - contentMin_.y) / (cs - vs);
}

Vector2 ScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalizedPositionAxis(p.x, 0);
  SetNormalizedPositionAxis(p.y, 1);
}

void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  const float hidden = (contentMax_[axis] - contentMin_[axis]) - (viewMax_[axis] - viewMin_[axis]);
  // The inverse of the normalised getters. With a view from 0 to 100 and content 300 long, hidden
  // is 200; a value of 0.25 puts the content's lower edge at -50, and the getter returns 50 / 200
  // = 0.25.
  const float contentMinPos = viewMin_[axis] - value * hidden;
  const float next = c->anchoredPosition()[axis] + contentMinPos - contentMin_[axis];
  Vector2 ap = c->anchoredPosition();
  if (std::fabs(ap[axis] - next) > 0.01f) {
    ap[axis] = next;
    c->SetAnchoredPosition(ap);
    // Stops inertia from carrying the content away from the position just set. Changes of 0.01 or
    // less are skipped and keep the velocity.
    velocity_[axis] = 0;
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData*) { velocity_ = Vector2::zero(); }

void ScrollRect::OnBeginDrag(PointerEventData* e) {
  if (!isActiveAndEnabled() || !e || !content) return;
  UpdateBounds();
  pointerStartLocal_ = Vector2::zero();
  RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e->position, e->pressEventCamera(), pointerStartLocal_);
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData* e) {
  if (!dragging_ || !isActiveAndEnabled() || !e || !content) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e->position, e->pressEventCamera(), local)) return;
  UpdateBounds();
  // Measured from the start of the drag, not from the last event, so edge corrections do not add
  // up and the content follows the pointer again once it comes back. The pointer is taken in the
  // view's space, which the content's own movement does not disturb.
  Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
  Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  // The position now sits exactly at the edge; Elastic lets it go past by the damped part of the
  // overshoot.
  if (movementType == MovementType::Elastic) {
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewMax_.x - viewMin_.x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewMax_.y - viewMin_.y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData*) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData* e) {
  if (!isActiveAndEnabled() || !e || !content) return;
  UpdateBounds();
  Vector2 delta = e->scrollDelta;
  delta.y *= -1;
  if (vertical && !horizontal) {
    // A list with one axis takes the stronger of the two wheel directions, so a sideways scroll
    // also moves a vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
  // Elastic content may pass the edge here; LateUpdate pulls it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset(Vector2::zero());
  if (dt > 0 && !dragging_ && (offset != Vector2::zero() || velocity_ != Vector2::zero())) {
    Vector2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0) {
        float speed = velocity_[axis];
        // Aims at the position that closes the gap. `speed` is both input and output, and is kept
        // in velocity_ so that the spring continues smoothly in the next frame.
        position[axis] = Mathf::SmoothDamp(c->anchoredPosition()[axis], c->anchoredPosition()[axis] + offset[axis], speed,
                                           elasticity, Mathf::Infinity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        velocity_[axis] = speed;
      } else if (inertia) {
        // decelerationRate is the share of speed left after one second: at 0.135, a speed of 1000
        // falls to 135 in a second at any frame rate. Below 1 it is cut to zero, as the decay
        // alone would not get there.
        velocity_[axis] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      offset = CalculateOffset(position - c->anchoredPosition());
      position += offset;
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    // prevPosition_ still holds the last snapshot, so this must run before it is renewed below. At
    // a dt of 0.02 the blend is 20 percent, which evens out jerky pointer input before the
    // release.
    Vector2 moved = (c->anchoredPosition() - prevPosition_) / dt;
    velocity_ = Vector2::Lerp(velocity_, moved, dt * 10);
  }
  bool changed = !hasPrev_ || viewMin_ != prevViewMin_ || viewMax_ != prevViewMax_ || contentMin_ != prevContentMin_ ||
                 contentMax_ != prevContentMax_ || c->anchoredPosition() != prevPosition_;
  if (changed) {
    // The first pass only records a snapshot. Later ones take it after the listeners have run, so
    // a move a listener makes through this object raises no second event in the next frame.
    if (hasPrev_) onValueChanged.Invoke(normalizedPosition());
    prevPosition_ = c->anchoredPosition();
    prevViewMin_ = viewMin_;
    prevViewMax_ = viewMax_;
    prevContentMin_ = contentMin_;
    prevContentMax_ = contentMax_;
    hasPrev_ = true;
  }
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = Vector2::zero();
}

void ScrollRect::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  // Only the persistent part of the event is visited; velocity, drag state and snapshots exist
  // only at run time.
  v("content", content)("viewport", viewport)("horizontal", horizontal)("vertical", vertical)("movementType", movementType)(
      "elasticity", elasticity)("inertia", inertia)("decelerationRate", decelerationRate)(
      "scrollSensitivity", scrollSensitivity)("onValueChanged", onValueChanged.persistent);
}

}  // namespace platform
