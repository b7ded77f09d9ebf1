#pragma once
// The laser duck: shines a beam from its eye along its model's forward vector
// every frame. The beam kills every character it crosses, bounces off mirror
// pins, passes plain obstacles, ends at ground and pins, and blows up any
// laser duck it meets (its own included).
#include <cstdint>
#include <vector>

#include "games/pullthepin/core/GameItem.h"
#include "minigame/BeamTrace.h"
#include "platform/math/Math.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace PullThePinGame {

class LaserDuck : public GameItem, public BaseGame::BeamTrace {
 public:
  // Two mirrors facing each other would bounce the beam for ever: the beam
  // follows at most this many reflections in a frame and ends at the last one.
  static constexpr int32_t MAX_MIRROR_CONTACTS = 32;

  int32_t layerMask = -1;
  int32_t characterLayer = -1;
  int32_t obstacleLayer = -1;

  // A beam hit the duck: explosion, haptic, sound, and the duck leaves.
  void TriggerDead();

  void Awake() override;
  void Start() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  // Follows one segment of the beam and whatever it bounces into.
  void RayForward(const platform::Vector3& from, const platform::Vector3& direction,
                  platform::GameObject* raycastFrom);
};

}  // namespace PullThePinGame
