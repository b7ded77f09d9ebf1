#pragma once
// The laser duck: shines a beam from its eye along its model's forward vector
// every frame. The beam kills every character it crosses, bounces off mirror
// pins, passes plain obstacles, ends at ground and pins, and blows up any
// laser duck it meets (its own included).
#include <cstdint>
#include <vector>

#include "games/pullthepin/core/GameItem.h"
#include "platform/math/Math.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace PullThePinGame {

class LaserDuck : public GameItem {
 public:
  // Two mirrors facing each other would bounce the beam for ever: the beam
  // follows at most this many reflections in a frame and ends at the last one.
  static constexpr int32_t MAX_MIRROR_CONTACTS = 32;

  platform::Ref<platform::LineRenderer> rayLine;
  // The duck's model; its forward vector is the beam direction.
  platform::Ref<platform::Transform> display;
  // Where the beam starts.
  platform::Ref<platform::Transform> eyePoint;
  // Where the duck's own explosion is shown.
  platform::Ref<platform::Transform> deadFXPoint;
  // Optional: sparks at the beam's end.
  platform::Ref<platform::ParticleSystem> sparkFX;
  int32_t layerMask = -1;
  int32_t characterLayer = -1;
  int32_t obstacleLayer = -1;
  // The beam's corners: start, one point per mirror hit, end.
  std::vector<platform::Vector3> points;
  int32_t latestIndex = 0;
  // Length searched by each segment of the beam.
  float RAYCAST_LENGTH = 10.0f;
  int32_t contactMirrorCount = 0;

  // A beam hit the duck: explosion, haptic, sound, and the duck leaves.
  void TriggerDead();
  // Gives the line the positions of `points`.
  void UpdateLine();

  void Awake() override;
  void Start() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  void InitLaserRay();
  // Follows one segment of the beam and whatever it bounces into.
  void RayForward(const platform::Vector3& from, const platform::Vector3& direction,
                  platform::GameObject* raycastFrom);
  void ContactMirror();
  void SetEndPoint(const platform::Vector3& p);
  void PlaySpark();
};

}  // namespace PullThePinGame
