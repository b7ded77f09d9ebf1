#pragma once
// A springy wall: whatever body hits it gets a push along the wall's right
// axis, and the wall jolts by a small offset and eases back within 0.25 s.
// The push side follows where the body is relative to the world origin,
// measured along the wall's right axis.
#include "games/pullthepin/core/GameItem.h"
#include "platform/math/Math.h"

namespace PullThePinGame {

class BoucingWall : public GameItem {
 public:
  float boucingForce = 0.5f;
  static constexpr float SPRING_TIMER = 0.25f;
  platform::Vector3 defaultPos;
  platform::Vector3 springPos;
  float ticker = 0.0f;
  static constexpr float OFFSET = 0.1f;
  static constexpr float MAX_OFFSET = 0.25f;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void OnCollisionEnter2D(platform::Collision2D& collision) override;
  void UpdateGame(float dt) override;
};

}  // namespace PullThePinGame
