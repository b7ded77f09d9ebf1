#pragma once
// A rope from a fixed holder to a hanging end held by a distance joint. The
// level's swipe cutter cuts it when the swipe crosses the line between the
// two ends; the cut lets the end fall and hands its velocity to the content
// bound to `RopeCutEvent` (a tied character's `TriggerUnTie`).
#include <cstdint>

#include "foundation/events/BoundEvents.h"
#include "games/pullthepin/core/GameItem.h"
#include "platform/physics2d/DistanceJoint2D.h"
#include "platform/render/Renderer.h"

namespace PullThePinGame {

class RopeItem : public GameItem {
 public:
  platform::Ref<platform::LineRenderer> ropeLine;
  platform::Ref<platform::Transform> holder;
  platform::Ref<platform::Transform> item;
  platform::Ref<platform::DistanceJoint2D> distanceJoint;
  bool isRopeCut = false;
  int32_t deadZoneLayer = -1;
  LumaFox::BoundVectorEvent RopeCutEvent;

  bool IsRopeCut() const { return isRopeCut; }

  // Cuts the rope when the swipe segment from-to crosses it (touching counts).
  void CheckCut(platform::Vector3 from, platform::Vector3 to);
  // Once only: lets go of the end, hides the line, reports the end's velocity.
  void CutTheRope();

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame() override;
  // The line follows the hanging end every frame, also outside a running game.
  void Update() override;
  void OnTriggerEnter2D(platform::Collider2D* other) override;
};

}  // namespace PullThePinGame
