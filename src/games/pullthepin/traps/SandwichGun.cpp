/*
 * Fires one projectile where the base gun would do harm itself: the overridden shot hooks both end
 * in onShoot. That method releases the shot object, gives sound and haptic feedback, then aims the
 * sandwich, starts it and hands it to the game.
 */
#include "games/pullthepin/traps/SandwichGun.h"

#include "games/pullthepin/badboys/Bullet.h"
#include "games/pullthepin/badboys/HazardFeedback.h"
#include "games/pullthepin/core/Game.h"
#include "platform/core/Registry.h"

namespace PullThePinGame {

void SandwichGun::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("raycastMask", raycastMask)("tfCheckingPoint", tfCheckingPoint)("objSandwich", objSandwich)(
      "tfIcon", tfIcon)("isHitSomeThing", isHitSomeThing);
}

void SandwichGun::BeginGame() {
  Gun::BeginGame();
  // A level that launches sandwiches makes the fat-guy pool when it begins.
  if (Game* g = game.get()) g->InitializeFatGuyPool();
}

void SandwichGun::onShoot() {
  platform::GameObject* obj = objSandwich.get();
  ReleaseShot(obj);
  PlaySFX(LumaFox::ExSoundIDs::SFX_WHOOSH_1);
  Haptic(LumaFox::UIFeedbackType::ImpactMedium);
  SandWich* sandwich = obj ? obj->GetComponent<SandWich>() : nullptr;
  platform::Transform* muzzle = tfCheckingPoint.get();
  // Checked after the feedback: without a sandwich or a muzzle the gun still sounds, but nothing
  // flies.
  if (!sandwich || !muzzle) return;
  const platform::Vector3 from = muzzle->position();
  platform::Vector3 dir = from - transform()->position();
  // A gun at (0, 0, 1) with its muzzle at (3, 4, 0) gives (3, 4, -1); without z the direction
  // becomes (0.6, 0.8, 0), so depth does not tilt the flight.
  dir.z = 0.0f;
  // The bullet moves in its own axes: it flies unturned, straight along the line.
  sandwich->transform()->SetPosition(from);
  sandwich->transform()->SetRotation(platform::Quaternion::identity());
  sandwich->SetDirection(dir.normalized());
  sandwich->SetOwner(gameObject());
  // Captures nothing, so it does not depend on the gun still being there when it runs.
  sandwich->deactiveObj = [](platform::GameObject* go) {
    if (go) go->SetActive(false);
  };
  sandwich->StartFlying();
  if (Game* g = game.get()) g->AddObject(sandwich);
}

static auto reg = platform::Register<SandwichGun>("PullThePinGame.SandwichGun");

}  // namespace PullThePinGame
