#pragma once
// Projectiles: a bullet rests until launched, flies along its direction and
// explodes at its first contact with the ground, a pin or a character other
// than its thrower, then goes back to its pool. The poison bottle turns the
// characters beside its impact into ducks; the sandwich turns the one it hits
// into a fat guy.
#include <cstdint>
#include <functional>

#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/core/GameItem.h"
#include "platform/math/Math.h"

namespace PullThePinGame {

class Bullet : public GameItem {
 public:
  platform::Ref<platform::Transform> display;
  float speed = 1.0f;
  // Hands the bullet's object back to its pool.
  std::function<void(platform::GameObject*)> deactiveObj;
  // Never hit: the thrower.
  platform::Ref<platform::GameObject> owner;
  // Already multiplied by speed.
  platform::Vector3 direction;
  int32_t groundLayer = -1;
  int32_t pinLayer = -1;
  int32_t characterLayer = -1;
  // Set until launched and again once exploded.
  bool isExplode = true;

  virtual void Explode(platform::GameObject* go);

  void SetDirection(const platform::Vector3& d);
  void SetOwner(platform::GameObject* o);
  void StartFlying();

  void Awake() override;
  void UpdateGame(float dt) override;
  void OnTriggerEnter2D(platform::Collider2D* other) override;
  void Fields(platform::FieldVisitor& v) override;

 protected:
  void LookUpLayers();
};

class PoisonBottle : public Bullet {
 public:
  // How far to each side of the impact characters are turned.
  float explodeRadius = 0.5f;

  void Explode(platform::GameObject* go) override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  // Turns a character into a duck where it stood.
  void HitCharacter(Character* c);
};

class SandWich : public Bullet {
 public:
  void Explode(platform::GameObject* go) override;
};

}  // namespace PullThePinGame
