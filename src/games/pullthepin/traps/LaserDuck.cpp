/*
 * Traces a deadly beam from the duck's eye during game updates and acts on what it meets.
 * UpdateGame starts the trace and RayForward walks the hits in order: characters and other ducks
 * are killed and let the beam on, a mirror starts a further RayForward from the point of contact,
 * and ground, pins and other obstacles with a body end it. RayForward has to run between
 * BeginTrace and EndTrace, so that the mirror legs belong to the same trace.
 */
#include "games/pullthepin/traps/LaserDuck.h"

#include "games/pullthepin/badboys/HazardFeedback.h"
#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/core/Game.h"
#include "games/pullthepin/traps/MirrorPin.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace PullThePinGame {

using platform::Vector2;
using platform::Vector3;

void LaserDuck::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  BeamFields(v);
}

void LaserDuck::Awake() {
  characterLayer = platform::LayerMask::NameToLayer("Character");
  obstacleLayer = platform::LayerMask::NameToLayer("Obstacle");
  layerMask = static_cast<int32_t>(platform::LayerMask::GetMask({"Ground", "PinBody", "Character", "Obstacle"}));
}

// The beam shows before the level begins, too.
void LaserDuck::Start() { BeginGame(); }

void LaserDuck::BeginGame() {
  GameItem::BeginGame();
  InitLaserRay(EyePosition(transform()));
  if (Game* g = game.get()) g->InitializeExplosionPool();
}

void LaserDuck::TriggerDead() {
  // A beam may cross a dying duck more than once before it leaves.
  if (!game || IsDeleted()) return;
  if (platform::Transform* fx = deadFXPoint.get()) game->GenerateExplosionFXAt(fx->position());
  Haptic(LumaFox::UIFeedbackType::ImpactLight);
  PlayRandomImpactSFX();
  Delete();
}

void LaserDuck::UpdateGame(float) {
  // With automatic physics stepping off the beam is not traced and kills nothing.
  if (!platform::Physics2D::autoSimulation() || IsDeleted() || !eyePoint || !display) return;
  const Vector3 eye = eyePoint->position();
  BeginTrace(eye);
  RayForward(eye, display->forward(), gameObject());
  EndTrace();
}

void LaserDuck::RayForward(const Vector3& from, const Vector3& direction, platform::GameObject* raycastFrom) {
  if (IsDeleted()) return;
  const std::vector<platform::RaycastHit2D> hits = platform::Physics2D::RaycastAll(
      Vector2(from.x, from.y), Vector2(direction.x, direction.y), RAYCAST_LENGTH, static_cast<uint32_t>(layerMask));
  bool passed = false;
  for (const platform::RaycastHit2D& hit : hits) {
    platform::Collider2D* col = hit.collider.get();
    if (!col) continue;
    platform::GameObject* obj = col->gameObject();
    // The ray starts at the duck or on the mirror it just left, so that object must not stop it at
    // once.
    if (obj->scene() != gameObject()->scene() || obj == raycastFrom) continue;
    // The world learns of layer changes at its next step: a character that
    // died this frame is already out of the beam's way.
    const int layer = obj->layer;
    // The range test comes first because shifting a 32-bit value by a negative amount or by 32 and
    // more is undefined.
    if (layer < 0 || layer > 31 || (static_cast<uint32_t>(layerMask) & (1u << layer)) == 0) continue;
    const Vector3 point(hit.point.x, hit.point.y, from.z);

    if (layer == characterLayer) {
      if (Character* c = obj->GetComponentInParent<Character>()) {
        c->TriggerDead();
        if (game) game->GenerateHitFXAt(point);
        PlayRandomImpactSFX();
        Haptic(LumaFox::UIFeedbackType::ImpactMedium);
      }
      passed = true;
      continue;
    }
    if (layer != obstacleLayer) {  // ground and pins stop the beam
      SetEndPoint(point);
      PlaySpark();
      return;
    }
    platform::Rigidbody2D* body = col->attachedRigidbody();
    if (!body) {
      passed = true;
      continue;
    }
    if (body->gameObject()->GetComponent<MirrorPin>()) {
      SetEndPoint(point);
      // Ends the recursion, which two facing mirrors could otherwise keep going.
      if (contactMirrorCount >= MAX_MIRROR_CONTACTS) {
        PlaySpark();
        return;
      }
      // The collider's right vector is the mirror's normal: the beam leaves
      // as the mirror image of the way back to its source.
      const Vector3 in = (from - point).normalized();
      const Vector3 r = col->transform()->right();
      // Example: r = (1, 0) and in = (0.71, 0.71) are 45 degrees apart, and the cross product's z
      // is -0.71, so the axis is (0, 0, -1); turning in by 90 degrees about it gives out = (0.71,
      // -0.71).
      const float angle = Vector3::Angle(in, r);
      const Vector3 axis = Vector3::Cross(in, r).z < 0 ? Vector3(0, 0, -1) : Vector3(0, 0, 1);
      const Vector3 out = platform::Quaternion::AngleAxis(2.0f * angle, axis) * in;
      ContactMirror();
      RayForward(point, out, obj);
      PlaySpark();
      return;
    }
    if (LaserDuck* duck = body->gameObject()->GetComponent<LaserDuck>()) {
      duck->TriggerDead();
      PlayRandomImpactSFX();
      Haptic(LumaFox::UIFeedbackType::ImpactMedium);
      // Reflected back onto its own duck: that ends the trace, where another duck lets the beam
      // through.
      if (duck == this) return;
      passed = true;
      continue;
    }
    SetEndPoint(point);
    PlaySpark();
    return;
  }
  if (passed) {
    PlaySpark();
    return;
  }
  // No usable hit: the beam is drawn at full length and nothing sparks.
  SetEndPoint(from + direction * RAYCAST_LENGTH);
  if (platform::ParticleSystem* spark = sparkFX.get()) spark->Stop(true);
}

static auto reg = platform::Register<LaserDuck>("PullThePinGame.LaserDuck").Method("UpdateLine", &LaserDuck::UpdateLine);

}  // namespace PullThePinGame
