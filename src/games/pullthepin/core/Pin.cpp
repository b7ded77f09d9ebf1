#include "games/pullthepin/core/Pin.h"

#include <algorithm>
#include <cmath>

#include "foundation/Shake.h"
#include "games/pullthepin/core/Game.h"
#include "games/pullthepin/core/PointerWorld.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/events/EventData.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "shop/models/PinShape.h"
#include "ui/sound/HapticFeedback.h"
#include "games/pullthepin/core/Sound.h"

namespace PullThePinGame {

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;
using STATE = Pin::STATE;

namespace {

constexpr float kShakeTime = 0.25f;
constexpr float kShakeRange = 0.25f;
constexpr float kTouchWidth = 2.5f;

Vector2 XY(const Vector3& v) { return {v.x, v.y}; }

// start + (end - start) * u * (2 - u), per coordinate.
Vector3 EaseOutQuad(const Vector3& start, const Vector3& end, float u) {
  return start + (end - start) * (u * (2.0f - u));
}

platform::PointerEventData* AsPointer(platform::BaseEventData* data) {
  return dynamic_cast<platform::PointerEventData*>(data);
}

}  // namespace

// ---------------------------------------------------------------- set-up

void Pin::BeginGame() {
  GameItem::BeginGame();
  if (targetPoint) RaycastLength = std::min(RaycastLength, Vector3::Distance(targetPoint->position(), Position()));
  Initialize();
  colliderLayer = platform::LayerMask::NameToLayer("PinBody");
  SetState(HasBlockedTarget() ? STATE::LOCKED : STATE::ACTIVE);
}

void Pin::Initialize() {
  UpdateLength(PinLength());
  defaultPos = Position();
  const Vector3 target = targetPoint ? targetPoint->position() : defaultPos;
  direction = (target - defaultPos).normalized();
  destinationPos = target;
  UpdateArrowDirection();
}

float Pin::PinLength() { return middlePin ? middlePin->localScale().y : 0.0f; }

void Pin::UpdateLength(float pinLength) {
  if (middlePin) {
    Vector3 s = middlePin->localScale();
    s.y = pinLength;
    middlePin->SetLocalScale(s);
  }
  if (endPin) {
    Vector3 p = endPin->localPosition();
    p.y = -pinLength;
    endPin->SetLocalPosition(p);
  }
  if (auto* touch = GetComponent<platform::BoxCollider2D>()) {
    touch->SetOffset({0.0f, 1.0f - 0.5f * pinLength});
    touch->SetSize({kTouchWidth, pinLength + 4.0f});
  }
}

void Pin::UpdateArrowDirection() { nextArrowDirection = Quaternion::LookRotation(Vector3::forward(), direction); }

Vector3 Pin::Position() const { return transform()->position(); }

Vector3 Pin::KnobPoint() const {
  if (knot) {
    if (platform::Transform* head = knot->Find("Head")) return head->position();
    return knot->position();
  }
  if (startPin) return startPin->position();
  return Position();
}

void Pin::MoveBody(Vector3 p) {
  if (body)
    body->MovePosition(XY(p));
  else
    transform()->SetPosition({p.x, p.y, transform()->position().z});
}

bool Pin::BodyMovePending() const { return body && body->movePending(); }

Vector3 Pin::MovedPosition() const {
  const Vector3 pos = Position();
  if (!BodyMovePending()) return pos;
  const Vector2 p = body->movePositionTarget();
  return {p.x, p.y, pos.z};
}

// ---------------------------------------------------------------- states

void Pin::SetState(STATE s) {
  if (s == state) return;
  state = s;
  Game* g = game.get();
  auto arrowColor = [this](size_t index) {
    if (pinShape && index < knotColors.size()) pinShape->SetArrowColor(knotColors[index]);
  };
  switch (s) {
    case STATE::ACTIVE:
    case STATE::LOCKED:
      arrowColor(static_cast<size_t>(s));
      break;
    case STATE::DONE:
      if (pinShape)
        if (platform::Transform* arrow = pinShape->Arrow()) arrow->gameObject()->SetActive(false);
      arrowColor(2);
      if (g) g->TriggerPinAction();
      break;
    case STATE::RUNNING:
      ticker = 0.0f;
      LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
      PlaySFX(LumaFox::ExSoundIDs::SFX_POP_BUBBLE);
      if (g) {
        g->DismissTutorial();
        g->TriggerPinRunning();
      }
      break;
    case STATE::GO_BACK:
      ticker = 0.0f;
      currentPos = Position();
      isTouchDown = false;
      break;
    case STATE::SWITCH_DIR:
      std::swap(defaultPos, destinationPos);
      direction = (destinationPos - defaultPos).normalized();
      UpdateArrowDirection();
      if (g) g->TriggerPinAction();
      SetState(STATE::ACTIVE);
      // Tapped again while it slid: now that it has turned round, the tap is
      // judged as a tap on a pin at rest, unless another pin still slides.
      if (heldTap && !(g && g->AnyPinRunning())) {
        heldTap = false;
        if (!HasBlockedTarget()) {
          currentPos = Position();
          SetState(STATE::RUNNING);
        }
      }
      break;
    case STATE::NONE:
      break;
  }
}

void Pin::TriggerUnlocked() {
  if (HasBlockedTarget()) {
    if (state == STATE::ACTIVE) SetState(STATE::LOCKED);
    // Nothing is sliding any more that could free it: the tap is forgotten.
    if (heldTap && !(game && game->AnyPinRunning())) heldTap = false;
  } else {
    if (state == STATE::LOCKED) SetState(STATE::ACTIVE);
    if (heldTap && state == STATE::ACTIVE) {
      // The pin in its way has gone: the tap that came too early pulls it now.
      heldTap = false;
      currentPos = Position();
      SetState(STATE::RUNNING);
    }
  }
}

void Pin::TriggerLocked() {
  if (state == STATE::ACTIVE) SetState(STATE::LOCKED);
}

void Pin::OnShakingDone() { shakingCoroutine = {}; }

void Pin::OnDestroy() { knotColors.clear(); }

// ---------------------------------------------------------------- moving

void Pin::UpdateGame(float dt) {
  // A pin is there when its body is: its last move is carried out by the next
  // physics step, and only then may the arrival make every pin and character
  // look again (one frame in six at 60 Hz has no step).
  if (state == STATE::RUNNING) {
    if (ticker < MOVE_TIMER) {
      ticker = std::min(ticker + dt, MOVE_TIMER);
      MoveBody(EaseOutQuad(currentPos, destinationPos, ticker / MOVE_TIMER));
    }
    if (ticker >= MOVE_TIMER && !BodyMovePending()) SetState(IsElevator ? STATE::SWITCH_DIR : STATE::DONE);
  } else if (state == STATE::GO_BACK) {
    if (ticker < GOBACK_TIMER) {
      ticker = std::min(ticker + dt, GOBACK_TIMER);
      MoveBody(EaseOutQuad(currentPos, defaultPos, ticker / GOBACK_TIMER));
    }
    if (ticker >= GOBACK_TIMER && !BodyMovePending()) SetState(STATE::ACTIVE);
  }
  if (pinShape) {
    if (platform::Transform* arrow = pinShape->Arrow(); arrow && !(arrow->rotation() == nextArrowDirection))
      arrow->SetRotation(Quaternion::Slerp(arrow->rotation(), nextArrowDirection, dt * ROTATE_RATE));
  }
}

// ---------------------------------------------------------------- obstruction

bool Pin::IsHit(Vector2 origin, Vector2 dir, float length) const {
  if (colliderLayer < 0 || length <= 0.0f) return false;
  const uint32_t mask = 1u << colliderLayer;
  const platform::GameObject* self = gameObject();
  for (const platform::RaycastHit2D& hit : platform::Physics2D::RaycastAll(origin, dir, length, mask)) {
    platform::Collider2D* col = hit.collider.get();
    if (!col) continue;
    // A bar without a body of its own is in the way as much as another pin.
    platform::Rigidbody2D* rb = col->attachedRigidbody();
    if (!rb || rb->gameObject() != self) return true;
  }
  return false;
}

bool Pin::HasBlockedTarget() {
  const float len = RaycastLength;
  const Vector3 pos = Position();
  Vector3 startOffset;
  if (startPin && startPin->childCount() > 0)
    startOffset = transform()->TransformPoint(startPin->GetChild(0)->localPosition()) - pos;
  const Vector3 a = defaultPos + startOffset;
  const Vector3 end = endPin ? endPin->position() : pos;
  const Vector2 dir = XY(direction);
  if (IsHit(XY(a), dir, len)) return true;
  if (IsHit(XY(end), dir, len)) return true;
  // The cross line at the far end of the swept path.
  const Vector3 farA = a + direction * len;
  const Vector3 farEnd = end + direction * len;
  const Vector2 across = XY(farEnd - farA);
  return IsHit(XY(farA), across.normalized(), across.magnitude());
}

// ---------------------------------------------------------------- input

bool Pin::PressInFrame(platform::BaseEventData* data) const {
  platform::PointerEventData* pointer = AsPointer(data);
  Game* g = game.get();
  if (!pointer || !g) return true;
  const Vector3 p = PointerWorldPoint(*pointer, true, Position().z);
  return g->InLevelFrame({p.x, p.y});
}

void Pin::OnPointerDown(platform::BaseEventData* data) {
  // A touch outside the level's frame is no touch on the level.
  pressedWhileRunning = false;
  if (!PressInFrame(data)) return;
  pressedWhileRunning = state == STATE::RUNNING;
  if (state == STATE::LOCKED) {
    LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::Error);
    PlaySFX(LumaFox::ExSoundIDs::SFX_CLANK);
    if (!shakingCoroutine.IsRunning() && knot) {
      platform::Ref<Pin> self(this);
      shakingCoroutine = StartCoroutine(LumaFox::StartShaking(knot.get(), kShakeTime, kShakeRange, [self] {
        if (Pin* p = self.get()) p->OnShakingDone();
      }));
    }
  }
  platform::PointerEventData* pointer = AsPointer(data);
  if (state == STATE::ACTIVE && pointer) {
    isTouchDown = true;
    startDot = Vector3::Dot(PointerWorldPoint(*pointer, true, Position().z), direction);
  }
}

void Pin::OnDrag(platform::BaseEventData* data) {
  platform::PointerEventData* pointer = AsPointer(data);
  if (state != STATE::ACTIVE || !pointer || !isTouchDown) return;
  nextDot = Vector3::Dot(PointerWorldPoint(*pointer, false, Position().z), direction) - startDot;
  if (nextDot <= 0.0f) return;  // pulling backwards does not move the pin
  MoveBody(defaultPos + direction * nextDot);
  // Where the drag puts the pin, not where the last step left it.
  if (Vector3::Distance(MovedPosition(), defaultPos) >= MAX_DISTANCE) {
    currentPos = MovedPosition();
    SetState(STATE::RUNNING);
    isTouchDown = false;
  }
}

void Pin::OnPointerUp(platform::BaseEventData* data) {
  if (state != STATE::ACTIVE || !AsPointer(data) || !isTouchDown) return;
  isTouchDown = false;
  if (game && game->AnyPinRunning()) {
    heldTap = true;  // judged when the sliding pin has arrived, as a tap is
    return;
  }
  if (HasBlockedTarget()) return;  // it stays where the drag left it
  currentPos = MovedPosition();
  SetState(STATE::RUNNING);
}

void Pin::OnClick(platform::BaseEventData* data) {
  // Tapped while another pin slides: the sliding pin may yet free this one's
  // way or close it, so the tap waits for its arrival and is judged then, as
  // a tap a moment later would be. Pins so move one after the other whatever
  // the speed of the taps.
  if ((state == STATE::LOCKED || state == STATE::ACTIVE) && game && game->AnyPinRunning() && PressInFrame(data)) {
    heldTap = true;
    return;
  }
  // An elevator pin tapped while it slides waits in the same way for its own
  // arrival, where it turns round: the tap then sends it back.
  // (Not the click that ends the press which set it running.)
  if (state == STATE::RUNNING && IsElevator && pressedWhileRunning && PressInFrame(data)) {
    heldTap = true;
    return;
  }
  if (state != STATE::ACTIVE || !PressInFrame(data)) return;
  if (HasBlockedTarget()) {
    // A little jump forward, then back: the path is not free.
    const Vector3 p = defaultPos + direction * blockedDistance;
    transform()->SetPosition({p.x, p.y, Position().z});
    SetState(STATE::GO_BACK);
    return;
  }
  currentPos = Position();
  SetState(STATE::RUNNING);
}

void Pin::OnTriggerEnter2D(platform::Collider2D* other) {
  if (!other || colliderLayer < 0 || other->gameObject()->layer != colliderLayer) return;
  if (state != STATE::LOCKED) SetState(STATE::GO_BACK);
}

void Pin::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("IsElevator", IsElevator)("knot", knot)("knotColors", knotColors)("body", body);
  v("startPin", startPin)("middlePin", middlePin)("endPin", endPin)("pinShape", pinShape);
  v("targetPoint", targetPoint)("MOVE_TIMER", MOVE_TIMER)("blockedDistance", blockedDistance)("RaycastLength", RaycastLength);
}

// ---------------------------------------------------------------- cave pin

float CavePin::UpperLength() { return upperPlatform ? upperPlatform->localScale().y : 0.0f; }
float CavePin::LowerLength() { return lowerPlatform ? lowerPlatform->localScale().y : 0.0f; }

float CavePin::CaveSize() {
  if (!upperPlatform || !lowerPlatform) return 0.0f;
  return Vector3::Distance(upperPlatform->position(), lowerPlatform->position());
}

void CavePin::UpdateLength(float pinLength) {
  if (middlePin) {
    Vector3 s = middlePin->localScale();
    s.y = pinLength;
    middlePin->SetLocalScale(s);
  }
  if (endPin) {
    Vector3 p = endPin->localPosition();
    p.y = -pinLength;
    endPin->SetLocalPosition(p);
  }
  UpdateTouchZone(pinLength);
}

void CavePin::UpdateTouchZone(float len) {
  if (auto* touch = GetComponent<platform::BoxCollider2D>()) {
    touch->SetOffset({0.0f, 1.0f - 0.5f * len});
    touch->SetSize({std::max(LowerLength(), kTouchWidth), len + 3.0f});
  }
}

namespace {
void ScalePlatform(platform::Transform* platformNode, platform::Transform* left, platform::Transform* right, float len) {
  if (!platformNode) return;
  Vector3 s = platformNode->localScale();
  s.y = len;
  platformNode->SetLocalScale(s);
  // The caps keep their size whatever the platform's stretch.
  const Vector3 cap{0.4f, len != 0.0f ? 0.4f / len : 0.4f, 0.4f};
  if (left) left->SetLocalScale(cap);
  if (right) right->SetLocalScale(cap);
}
}  // namespace

void CavePin::UpdateUpperLength(float len) { ScalePlatform(upperPlatform.get(), uLeftEnd.get(), uRightEnd.get(), len); }

void CavePin::UpdateLowerLength(float len) {
  ScalePlatform(lowerPlatform.get(), lLeftEnd.get(), lRightEnd.get(), len);
  UpdateTouchZone(PinLength());
}

void CavePin::UpdateCaveDistance(float len) {
  if (len <= 0.0f || !upperPlatform || !lowerPlatform) return;
  Vector3 along = (upperPlatform->position() - lowerPlatform->position()).normalized();
  if (along.sqrMagnitude() == 0.0f) along = lowerPlatform->up();
  upperPlatform->SetPosition(lowerPlatform->position() + along * len);
}

bool CavePin::HasBlockedTarget() {
  if (Pin::HasBlockedTarget()) return true;
  const Vector3 o = Position() - defaultPos;
  const Vector2 dir = XY(direction);
  for (platform::Transform* cap : {lLeftEnd.get(), lRightEnd.get(), uLeftEnd.get(), uRightEnd.get()})
    if (cap && IsHit(XY(cap->position() - o), dir, RaycastLength)) return true;
  return false;
}

void CavePin::Fields(platform::FieldVisitor& v) {
  Pin::Fields(v);
  v("upperPlatform", upperPlatform)("uLeftEnd", uLeftEnd)("uRightEnd", uRightEnd);
  v("lowerPlatform", lowerPlatform)("lLeftEnd", lLeftEnd)("lRightEnd", lRightEnd);
}

static auto registerPin = platform::Register<Pin>("PullThePinGame.Pin")
                              .Method("OnPointerDown", &Pin::OnPointerDown)
                              .Method("OnPointerUp", &Pin::OnPointerUp)
                              .Method("OnDrag", &Pin::OnDrag)
                              .Method("OnClick", &Pin::OnClick);
static auto registerCavePin = platform::Register<CavePin>("PullThePinGame.CavePin");

}  // namespace PullThePinGame
