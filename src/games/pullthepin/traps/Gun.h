#pragma once
// What the fire gun and the freeze gun share: they watch along the line from
// the gun through its muzzle and fire once at the first living character or
// balloon in it, then remove themselves. The kinds differ only in the shot.
#include <cstdint>

#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/core/GameItem.h"
#include "platform/core/Routine.h"

namespace PullThePinGame {

class Gun : public GameItem {
 public:
  static constexpr float CHECK_LENGTH = 10.0f;

  // Replaced at BeginGame by "Character", "Obstacle", "Ground" and "PinBody".
  int32_t raycastMask = 1;
  // The muzzle; the gun looks from here away from its own position.
  platform::Ref<platform::Transform> tfCheckingPoint;
  // An icon kept upright.
  platform::Ref<platform::Transform> tfIcon;
  // The gun has fired.
  bool isHitSomeThing = false;

  void Awake() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
  // One look along the line; fires at most once in the gun's life.
  void CheckHit();

 protected:
  // The shot at a living character (its effect on the victim included).
  virtual void ShootCharacter(Character* character) = 0;
  // The shot itself: flame or ice on, sound, haptic, end routine.
  virtual void Fire() = 0;
  // The effect object that the kind switches off at BeginGame.
  virtual platform::GameObject* ShotEffect() const = 0;
  // Puts the shot effect beside the gun (so it outlives it), on, and starts the end.
  void ReleaseShot(platform::GameObject* effect);
  // Waits 0.5 s, an explosion at the gun, then the gun leaves 0.1 s later.
  platform::Routine EndRoutine();
};

}  // namespace PullThePinGame
