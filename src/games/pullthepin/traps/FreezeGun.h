#pragma once
// The freeze gun: freezes the first living character in its line (or bursts
// the balloon there) with one ice blast, then removes itself.
#include "games/pullthepin/traps/Gun.h"

namespace PullThePinGame {

class FreezeGun : public Gun {
 public:
  // The ice blast, left where the gun stood.
  platform::Ref<platform::GameObject> objFreeze;
  // The ice put on the victim for 2 s.
  platform::Ref<platform::GameObject> objFreezeFX;

  static constexpr float FREEZE_FX_HEIGHT = 0.85f;
  static constexpr float FREEZE_FX_LIFE = 2.0f;

  void onFreeze();
  void Fields(platform::FieldVisitor& v) override;

 protected:
  void ShootCharacter(Character* character) override;
  void Fire() override { onFreeze(); }
  platform::GameObject* ShotEffect() const override { return objFreeze.get(); }
};

}  // namespace PullThePinGame
