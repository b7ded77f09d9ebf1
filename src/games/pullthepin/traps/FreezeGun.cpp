/*
 * Supplies the ice shot for the base gun: onFreeze marks the gun as fired and releases the blast,
 * and for a living victim ShootCharacter then adds the freeze itself and an ice effect that moves
 * with the victim.
 */
#include "games/pullthepin/traps/FreezeGun.h"

#include "games/pullthepin/badboys/HazardFeedback.h"
#include "games/pullthepin/core/Game.h"
#include "platform/core/Registry.h"

namespace PullThePinGame {

void FreezeGun::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("raycastMask", raycastMask)("tfCheckingPoint", tfCheckingPoint)("objFreeze", objFreeze)("objFreezeFX",
                                                                                             objFreezeFX)(
      "tfIcon", tfIcon)("isHitSomeThing", isHitSomeThing);
}

void FreezeGun::ShootCharacter(Character* character) {
  onFreeze();
  platform::Transform* victim = character->transform();
  if (Game* g = game.get()) g->GenerateExplosionFXAt(victim->position());
  character->TriggerOnFreeze();
  if (platform::GameObject* ice = objFreezeFX.get()) {
    // Placed in world space first, then parented with that placement kept, so it starts 0.85 above
    // the victim's position and follows it.
    ice->transform()->SetPosition(victim->position() + platform::Vector3(0, FREEZE_FX_HEIGHT, 0));
    ice->transform()->SetParent(victim, true);
    ice->SetActive(true);
    // Uses up the object itself, which is enough for a gun that fires once.
    platform::Destroy(ice, FREEZE_FX_LIFE);
  }
}

void FreezeGun::onFreeze() {
  ReleaseShot(objFreeze.get());
  PlaySFX(LumaFox::ExSoundIDs::SFX_ICE_BLOW);
  Haptic(LumaFox::UIFeedbackType::ImpactHeavy);
}

static auto reg = platform::Register<FreezeGun>("PullThePinGame.FreezeGun");

}  // namespace PullThePinGame
