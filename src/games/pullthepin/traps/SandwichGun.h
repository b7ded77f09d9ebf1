#pragma once
// The sandwich gun: watches its line like the other guns and, at the first
// living character or balloon in it, launches its one sandwich along the line.
// The sandwich turns the character it hits into a fat guy; the gun leaves.
#include "games/pullthepin/traps/Gun.h"

namespace PullThePinGame {

class SandWich;

class SandwichGun : public Gun {
 public:
  // The sandwich, hidden in the barrel until the shot.
  platform::Ref<platform::GameObject> objSandwich;

  // Launches the sandwich from the muzzle along the gun's line.
  void onShoot();
  void BeginGame() override;
  void Fields(platform::FieldVisitor& v) override;

 protected:
  // The sandwich does the harm when it arrives, not the gun.
  void ShootCharacter(Character*) override { onShoot(); }
  void Fire() override { onShoot(); }
  platform::GameObject* ShotEffect() const override { return objSandwich.get(); }
};

}  // namespace PullThePinGame
