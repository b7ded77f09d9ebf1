#include "games/pullthepin/badboys/Bullet.h"

#include <algorithm>
#include <vector>

#include "games/pullthepin/badboys/HazardFeedback.h"
#include "games/pullthepin/core/Game.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace PullThePinGame {

using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

// ---------------------------------------------------------------- Bullet

void Bullet::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("display", display)("speed", speed);
}

// A pooled bullet is made inactive, so its creation hook may come after its
// launch: every reader looks the layers up when they are still unknown.
void Bullet::Awake() { LookUpLayers(); }

void Bullet::LookUpLayers() {
  if (groundLayer >= 0 && pinLayer >= 0 && characterLayer >= 0) return;
  groundLayer = platform::LayerMask::NameToLayer("Ground");
  pinLayer = platform::LayerMask::NameToLayer("PinBody");
  characterLayer = platform::LayerMask::NameToLayer("Character");
}

void Bullet::SetDirection(const Vector3& d) { direction = d * speed; }
void Bullet::SetOwner(GameObject* o) { owner = o; }
void Bullet::StartFlying() { isExplode = false; }
void Bullet::Explode(GameObject*) { isExplode = true; }

void Bullet::UpdateGame(float dt) {
  // The level loop stops the physics while a level loads; the bullet waits with it.
  if (!platform::Physics2D::autoSimulation() || isExplode || !gameObject()->activeInHierarchy()) return;
  transform()->Translate(direction * dt, platform::Space::Self);
}

void Bullet::OnTriggerEnter2D(platform::Collider2D* other) {
  if (isExplode || !other) return;
  LookUpLayers();
  GameObject* hit = other->gameObject();
  // The thrower's colliders may sit on its body's object or below it.
  if (GameObject* thrower = owner.get()) {
    platform::Rigidbody2D* body = other->attachedRigidbody();
    if (hit == thrower || (body && body->gameObject() == thrower) ||
        hit->transform()->IsChildOf(thrower->transform()))
      return;
  }
  const int layer = hit->layer;
  if (layer == groundLayer || layer == pinLayer || layer == characterLayer) Explode(hit);
}

// ---------------------------------------------------------------- PoisonBottle

void PoisonBottle::Fields(platform::FieldVisitor& v) {
  Bullet::Fields(v);
  v("explodeRadius", explodeRadius);
}

void PoisonBottle::Explode(GameObject* go) {
  Bullet::Explode(go);
  LookUpLayers();
  const Vector3 at = transform()->position();
  if (Game* g = game.get()) {
    g->GenerateExplosionFXAt(at);
    Haptic(LumaFox::UIFeedbackType::ImpactMedium);
    PlayRandomImpactSFX();
  }
  // The cloud spreads sideways until a wall or a pin stops it. One character
  // may be crossed by both rays; it turns once.
  const uint32_t mask = (1u << characterLayer) | (1u << groundLayer) | (1u << pinLayer);
  std::vector<Character*> turned;
  for (const Vector2 side : {Vector2(-1, 0), Vector2(1, 0)}) {
    for (const platform::RaycastHit2D& hit :
         platform::Physics2D::RaycastAll(Vector2(at.x, at.y), side, explodeRadius, mask)) {
      platform::Collider2D* col = hit.collider.get();
      if (!col) continue;
      const int layer = col->gameObject()->layer;
      if (layer == groundLayer || layer == pinLayer) break;
      // Moved off the character layer since the world's last step (killed this frame).
      if (layer != characterLayer) continue;
      Character* c = col->gameObject()->GetComponentInParent<Character>();
      if (!c || std::find(turned.begin(), turned.end(), c) != turned.end()) continue;
      turned.push_back(c);
      HitCharacter(c);
    }
  }
  if (deactiveObj) deactiveObj(gameObject());
}

void PoisonBottle::HitCharacter(Character* c) {
  if (!c) return;
  c->TurnIntoOtherThing();
  Game* g = game.get();
  if (!g) return;
  if (platform::Transform* fx = c->deadFXPoint.get()) g->GenerateExplosionFXAt(fx->position());
  const platform::Quaternion rotation = c->display ? c->display->rotation() : c->transform()->rotation();
  const ROLE role = c->GetRole();
  g->SpawnDuckAt(c->transform()->position(), rotation, role == ROLE::GIRL || role == ROLE::GUY);
}

// ---------------------------------------------------------------- SandWich

void SandWich::Explode(GameObject* go) {
  Bullet::Explode(go);
  if (Game* g = game.get()) {
    g->GenerateExplosionFXAt(transform()->position());
    Haptic(LumaFox::UIFeedbackType::ImpactMedium);
    if (Character* c = go ? go->GetComponent<Character>() : nullptr) {
      c->TurnIntoOtherThing();
      const platform::Quaternion rotation = c->display ? c->display->rotation() : c->transform()->rotation();
      const ROLE role = c->GetRole();
      g->SpawnFatGuyAt(c->transform()->position(), rotation, role == ROLE::GIRL || role == ROLE::GUY);
    }
  }
  if (deactiveObj) deactiveObj(gameObject());
}

static auto regPoison = platform::Register<PoisonBottle>("PullThePinGame.PoisonBottle");
static auto regSandwich = platform::Register<SandWich>("PullThePinGame.SandWich");

}  // namespace PullThePinGame
