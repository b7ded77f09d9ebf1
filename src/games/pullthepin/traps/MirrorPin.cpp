/*
 * Turns pointer events into a slide of the mirror along the item's up axis. A press records two
 * anchors, the pointer's projection on that axis and the mirror's local position. Each drag places
 * the mirror afresh from those anchors, so rounding does not build up from event to event.
 */
#include "games/pullthepin/traps/MirrorPin.h"

#include "games/pullthepin/core/PointerWorld.h"
#include "platform/core/Registry.h"

namespace PullThePinGame {

namespace {

// Only the first finger (0) and the mouse (-1) slide a mirror.
platform::PointerEventData* FirstPointer(platform::BaseEventData* data) {
  auto* p = dynamic_cast<platform::PointerEventData*>(data);
  // Null data or another event type fails the cast. Id 1, a second finger, gives null too, so
  // lifting it cannot end the first finger's drag.
  return p && p->pointerId <= 0 ? p : nullptr;
}

}  // namespace

void MirrorPin::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("pinShape", pinShape)("display", display)("col2D", col2D)("length", length);
}

void MirrorPin::Awake() {
  // Read once, before a press can enlarge the area; if it were read at the press, a lost release
  // would make the enlarged size the one restored.
  if (platform::BoxCollider2D* area = col2D.get()) saveSize = area->size();
}

void MirrorPin::BeginGame() {
  GameItem::BeginGame();
  // A mirror has no pull direction: its skin's arrow stays invisible.
  if (PinShape* skin = pinShape.get()) skin->SetArrowColor(platform::Color(1, 1, 1, 0));
}

void MirrorPin::OnPointerDown(platform::BaseEventData* data) {
  platform::PointerEventData* p = FirstPointer(data);
  if (!p) return;
  // Grown so that the drag keeps hitting it wherever the finger goes.
  if (platform::BoxCollider2D* area = col2D.get())
    area->SetSize(platform::Vector2(TOUCH_SIZE_WHILE_DRAGGING, TOUCH_SIZE_WHILE_DRAGGING));
  isTouchDown = true;
  startDot = platform::Vector3::Dot(PointerWorldPoint(*p, true, transform()->position().z), transform()->up());
  if (display) defaultPos = display->localPosition();
}

void MirrorPin::OnDrag(platform::BaseEventData* data) {
  platform::PointerEventData* p = FirstPointer(data);
  if (!p || !isTouchDown) return;
  const float d =
      platform::Vector3::Dot(PointerWorldPoint(*p, false, transform()->position().z), transform()->up()) - startDot;
  nextDot = d;
  platform::Vector3 local = defaultPos + platform::Vector3(0, d, 0);
  // With startDot 2 and the pointer now at 3.5, d is 1.5; from a defaultPos of zero and a length
  // of 1 the mirror stops at (0, 1, 0). A d of -1.5 stops it at (0, -1, 0).
  if (local.magnitude() > length) local = local.normalized() * length;
  if (display) display->SetLocalPosition(local);
}

void MirrorPin::OnPointerUp(platform::BaseEventData* data) {
  if (!FirstPointer(data)) return;
  isTouchDown = false;
  if (platform::BoxCollider2D* area = col2D.get()) area->SetSize(saveSize);
}

static auto reg = platform::Register<MirrorPin>("PullThePinGame.MirrorPin")
                      .Method("OnPointerDown", &MirrorPin::OnPointerDown)
                      .Method("OnDrag", &MirrorPin::OnDrag)
                      .Method("OnPointerUp", &MirrorPin::OnPointerUp);

}  // namespace PullThePinGame
