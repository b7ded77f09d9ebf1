#pragma once
// The fire gun: sets the first living character in its line on fire (or
// bursts the balloon there) with one flame, then removes itself.
#include "games/pullthepin/traps/Gun.h"

namespace PullThePinGame {

class FireGun : public Gun {
 public:
  // The flame, left burning where the gun stood.
  platform::Ref<platform::GameObject> objFire;

  void onFire();
  void Fields(platform::FieldVisitor& v) override;

 protected:
  void ShootCharacter(Character* character) override;
  void Fire() override { onFire(); }
  platform::GameObject* ShotEffect() const override { return objFire.get(); }
};

}  // namespace PullThePinGame
