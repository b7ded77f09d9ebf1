#include "games/reflection/LaserBeam.h"

#include <algorithm>

#include "games/reflection/MirrorPin.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace ReflectionGame {

using platform::Vector3;

void LaserBeam::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  BeamFields(v);
  v("layerMask", layerMask);
}

void LaserBeam::Awake() {
  characterLayer = platform::LayerMask::NameToLayer("Character");
  obstacleLayer = platform::LayerMask::NameToLayer("Obstacle");
  defaultLayer = platform::LayerMask::NameToLayer("Default");
  if (layerMask == 0)
    layerMask = static_cast<int32_t>(platform::LayerMask::GetMask({"Ground", "Character", "Obstacle", "Default"}));
  // The line must never show a stale beam before the first trace.
  InitLaserRay(EyePosition(transform()));
}

void LaserBeam::BeginGame() {
  GameItem::BeginGame();
  InitLaserRay(EyePosition(transform()));
}

void LaserBeam::UpdateGame(float dt) {
  GameItem::UpdateGame(dt);
  // While a level loads the physics stands still and the old level's bodies
  // are on their way out: the beam waits.
  if (!platform::Physics::autoSimulation() || IsDeleted() || !eyePoint || !display) return;
  const Vector3 eye = EyePosition(transform());
  BeginTrace(eye);
  RayForward(eye, display->forward(), gameObject());
  EndTrace();
}

std::vector<platform::RaycastHit> LaserBeam::CastAll(const platform::Ray& ray, float length) const {
  return platform::Physics::RaycastAll(ray, length, static_cast<uint32_t>(layerMask));
}

Vector3 LaserBeam::Reflect(Vector3 from, const platform::RaycastHit& hit) {
  // b points back along the way in; its mirror image about the normal n is
  // the way out (b turned by twice the angle between them, towards n).
  const Vector3 b = (from - hit.point).normalized();
  const Vector3 n = hit.normal.normalized();
  return (n * (2.0f * Vector3::Dot(b, n)) - b).normalized();
}

void LaserBeam::RayForward(Vector3 from, Vector3 direction, platform::GameObject* raycastFrom) {
  if (IsDeleted()) return;
  std::vector<platform::RaycastHit> hits = CastAll(platform::Ray(from, direction.normalized()), RAYCAST_LENGTH);
  std::stable_sort(hits.begin(), hits.end(),
                   [](const platform::RaycastHit& a, const platform::RaycastHit& b) { return a.distance < b.distance; });
  bool counted = false;
  for (const platform::RaycastHit& hit : hits) {
    platform::GameObject* obj = hit.collider ? hit.collider->gameObject() : nullptr;
    if (!obj || obj->IsDestroyPending()) continue;
    // Other scenes (the boot scene, the home room) stay loaded beside the level.
    if (obj->scene() != gameObject()->scene() || obj == raycastFrom) continue;
    const int layer = obj->layer;

    if (layer == characterLayer) {
      Character* c = obj->GetComponentInParent<Character>();
      if (c && c->GetRole() == static_cast<int32_t>(ROLE::GIRL)) {
        SetEndPoint(hit.point);
        Game* g = game.get();
        if (g && g->HeroHasWon()) return;  // only the first arrival counts
        c->TriggerWin();
        if (g) {
          if (Player* hero = g->player.get()) hero->TriggerWin();
          g->CheckTarget((transform()->position() + c->transform()->position()) * 0.5f);
        }
        if (LumaFox::SoundSystem* s = LumaFox::SoundSystem::Instance()) s->PlaySFX(LumaFox::ExSoundIDs::SFX_POP_BUBBLE);
        LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactMedium);
        counted = true;
        break;
      }
    }
    if (layer != obstacleLayer) {
      // The hero, the ground, plain objects: the beam shines on past them.
      SetEndPoint(hit.point);
      counted = true;
      continue;
    }
    platform::Rigidbody* body = hit.rigidbody;
    MirrorPin* mirror = body ? body->gameObject()->GetComponentInParent<MirrorPin>() : nullptr;
    if (!mirror) {
      // A wall: the beam ends where it meets it.
      SetEndPoint(hit.point);
      counted = true;
      break;
    }
    SetEndPoint(hit.point);
    counted = true;
    if (contactMirrorCount >= MAX_REFLECTIONS) break;  // the beam ends on this mirror
    const Vector3 out = Reflect(from, hit);
    ContactMirror();
    RayForward(hit.point, out, obj);
    break;
  }
  if (!counted) {
    SetEndPoint(from + direction.normalized() * RAYCAST_LENGTH);
    if (platform::ParticleSystem* spark = sparkFX.get()) spark->Stop(true);
    return;
  }
  PlaySpark();
}

static auto registerLaserBeam =
    platform::Register<LaserBeam>("ReflectionGame.LaserBeam").Method("UpdateLine", &LaserBeam::UpdateLine);

}  // namespace ReflectionGame
