/*
 * Holds the little behaviour obstacles have of their own: the toilet keeps two one-way flags that
 * its callers drive, and the rolling rock deletes itself on touching the dead-zone layer and
 * silences its loop when destroyed. What an obstacle does to a character is not decided here.
 */
#include "games/pullthepin/pieces/ObstacleItem.h"

#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Collider2D.h"

namespace PullThePinGame {

void ObstacleItem::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("Type", Type)("body", body);
}

// ---------------------------------------------------------------- Toilet

void Toilet::Fields(platform::FieldVisitor& v) {
  ObstacleItem::Fields(v);
  v("animator", animator)("flushPoint", flushPoint)("isOccupied", isOccupied)("isHidden", isHidden);
}

void Toilet::SetOccupied(bool occupied) {
  if (occupied) isOccupied = true;
}

void Toilet::Hide() {
  if (isHidden) return;
  // Set even without an animator, so Hide counts as done after one call either way.
  isHidden = true;
  if (animator) animator->SetTrigger(HIDE_TRIGGER);
}

// ---------------------------------------------------------------- RollingRock

void RollingRock::Fields(platform::FieldVisitor& v) {
  ObstacleItem::Fields(v);
  v("rollingAmb", rollingAmb);
}

void RollingRock::Awake() {
  GameItem::Awake();
  // Looked up once by name, so the trigger test is a plain number comparison.
  deadZoneLayer = platform::LayerMask::NameToLayer("DeadZone");
}

void RollingRock::OnTriggerEnter2D(platform::Collider2D* other) {
  if (other && other->gameObject()->layer == deadZoneLayer) Delete();
}

void RollingRock::OnDestroy() {
  if (rollingAmb && rollingAmb->isPlaying()) rollingAmb->Stop();
  rollingAmb = nullptr;
}

static auto registerObstacle = platform::Register<ObstacleItem>("PullThePinGame.ObstacleItem");
static auto registerToilet = platform::Register<Toilet>("PullThePinGame.Toilet")
                                 .Method("Hide", &Toilet::Hide)
                                 .Method("SetOccupied", &Toilet::SetOccupied);
static auto registerRollingRock = platform::Register<RollingRock>("PullThePinGame.RollingRock");

}  // namespace PullThePinGame
