#include "games/pullthepin/traps/Gun.h"

#include "games/pullthepin/core/Game.h"
#include "games/pullthepin/pieces/Bomb.h"
#include "platform/core/ProjectSettings.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace PullThePinGame {

namespace {

// The component on the hit collider's object, or on its body's object when the
// collider hangs below the body.
template <class T>
T* OnHit(const platform::RaycastHit2D& hit) {
  platform::Collider2D* col = hit.collider.get();
  if (!col) return nullptr;
  if (T* t = col->gameObject()->GetComponent<T>()) return t;
  if (platform::Rigidbody2D* body = col->attachedRigidbody()) return body->gameObject()->GetComponent<T>();
  return nullptr;
}

}  // namespace

void Gun::Awake() {
  if (platform::Transform* icon = tfIcon.get()) icon->SetEulerAngles(platform::Vector3(0, 0, 0));
}

void Gun::BeginGame() {
  GameItem::BeginGame();
  if (Game* g = game.get()) g->InitializeExplosionPool();
  if (platform::GameObject* effect = ShotEffect()) effect->SetActive(false);
  raycastMask = static_cast<int32_t>(platform::LayerMask::GetMask({"Character", "Obstacle", "Ground", "PinBody"}));
}

void Gun::UpdateGame(float) {
  if (game) CheckHit();
}

void Gun::CheckHit() {
  if (isHitSomeThing) return;
  platform::Transform* muzzle = tfCheckingPoint.get();
  if (!muzzle) return;
  const platform::Vector3 from = muzzle->position();
  const platform::Vector3 dir = from - transform()->position();
  const platform::RaycastHit2D hit = platform::Physics2D::Raycast(
      platform::Vector2(from.x, from.y), platform::Vector2(dir.x, dir.y), CHECK_LENGTH,
      static_cast<uint32_t>(raycastMask));
  if (!hit) return;
  if (hit.collider->gameObject()->scene() != gameObject()->scene()) return;
  // Anything else in the line only blocks the view: the gun keeps watching.
  if (Character* c = OnHit<Character>(hit); c && !c->IsDead()) ShootCharacter(c);
  if (Bomb* bomb = OnHit<Bomb>(hit); bomb && !isHitSomeThing) {
    Fire();
    bomb->Explode();
  }
}

void Gun::ReleaseShot(platform::GameObject* effect) {
  isHitSomeThing = true;
  // Beside the gun rather than below it, so it stays when the gun goes.
  if (effect) {
    effect->transform()->SetParent(transform()->parent(), true);
    effect->SetActive(true);
  }
  StartCoroutine(EndRoutine());
}

platform::Routine Gun::EndRoutine() {
  co_await platform::Seconds{0.5f};
  if (Game* g = game.get()) g->GenerateExplosionFXAt(transform()->position());
  platform::Destroy(gameObject(), 0.1f);
}

}  // namespace PullThePinGame
