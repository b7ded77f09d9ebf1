/*
 * Draws a rope as a two-point line, tests swipes against it and lets the end go. Awake sets both
 * points, Update moves only the second, and a crossing swipe leads through CheckCut to CutTheRope,
 * whose isRopeCut flag ends both the line updates and further cuts.
 */
#include "games/pullthepin/pieces/RopeItem.h"

#include "foundation/UtilsGeometry.h"
#include "games/pullthepin/core/Game.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace PullThePinGame {

void RopeItem::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("ropeLine", ropeLine)("holder", holder)("item", item)("distanceJoint", distanceJoint)("isRopeCut", isRopeCut);
  v("RopeCutEvent", static_cast<platform::EventBindings&>(RopeCutEvent));
}

void RopeItem::Awake() {
  GameItem::Awake();
  if (ropeLine && holder && item) {
    ropeLine->SetPositionCount(2);
    ropeLine->SetPosition(0, holder->position());
    ropeLine->SetPosition(1, item->position());
  }
  deadZoneLayer = platform::LayerMask::NameToLayer("DeadZone");
}

void RopeItem::BeginGame() {
  GameItem::BeginGame();
  if (Game* g = game.get()) g->AddRopeItem(this);
}

void RopeItem::Update() {
  // Point 1 exists only until the cut empties the line.
  if (isRopeCut || !ropeLine || !item || ropeLine->positionCount() < 2) return;
  ropeLine->SetPosition(1, item->position());
}

void RopeItem::CheckCut(platform::Vector3 from, platform::Vector3 to) {
  if (!holder || !item) return;
  // Tests the live ends, not the drawn points; a swipe over a rope already cut is stopped inside
  // CutTheRope.
  if (LumaFox::UtilsGeometry::IsIntersect2D(from, to, holder->position(), item->position())) CutTheRope();
}

void RopeItem::CutTheRope() {
  if (isRopeCut) return;
  if (distanceJoint) distanceJoint->SetEnabled(false);
  if (ropeLine) ropeLine->SetPositionCount(0);
  isRopeCut = true;
  // The velocity comes from the body on the joint's own object; without a joint or body the rope
  // is cut but the event does not fire.
  platform::Rigidbody2D* end = distanceJoint ? distanceJoint->GetComponent<platform::Rigidbody2D>() : nullptr;
  if (end) RopeCutEvent.Invoke(end->velocity());
}

void RopeItem::OnTriggerEnter2D(platform::Collider2D* other) {
  if (other && other->gameObject()->layer == deadZoneLayer) Delete();
}

static auto registerRope = platform::Register<RopeItem>("PullThePinGame.RopeItem").Method("CutTheRope", &RopeItem::CutTheRope);

}  // namespace PullThePinGame
