/*
 * Supplies the flame shot for the base gun: a living victim is set alight with an explosion on it
 * before onFire runs, while the balloon case comes to onFire straight through Fire.
 */
#include "games/pullthepin/traps/FireGun.h"

#include "games/pullthepin/badboys/HazardFeedback.h"
#include "games/pullthepin/core/Game.h"
#include "platform/core/Registry.h"

namespace PullThePinGame {

void FireGun::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("raycastMask", raycastMask)("tfCheckingPoint", tfCheckingPoint)("objFire", objFire)("tfIcon", tfIcon)(
      "isHitSomeThing", isHitSomeThing);
}

void FireGun::ShootCharacter(Character* character) {
  character->TriggerOnFire();
  if (Game* g = game.get()) g->GenerateExplosionFXAt(character->transform()->position());
  onFire();
}

void FireGun::onFire() {
  ReleaseShot(objFire.get());
  PlaySFX(LumaFox::ExSoundIDs::SFX_FLAME_THROWER);
  Haptic(LumaFox::UIFeedbackType::ImpactHeavy);
  // Goes with the shot; the end routine begun by ReleaseShot sets off another here 0.5 s later.
  if (Game* g = game.get()) g->GenerateExplosionFXAt(transform()->position());
}

static auto reg = platform::Register<FireGun>("PullThePinGame.FireGun");

}  // namespace PullThePinGame
