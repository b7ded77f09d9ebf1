#pragma once
// The laser of the mirror levels: each frame it traces its beam from the eye
// along the emitter's forward direction, straight stretches of RAYCAST_LENGTH,
// turning at every mirror it meets, and shows the polyline (the eye, each
// mirror hit in order, the end of the last stretch). The girl reached by the
// beam wins the level.
#include <cstdint>
#include <vector>

#include "games/reflection/Game.h"
#include "minigame/BeamTrace.h"
#include "platform/physics3d/PhysicsTypes.h"

namespace ReflectionGame {

class LaserBeam : public GameItem, public BaseGame::BeamTrace {
 public:
  // Mirrors facing each other would send the beam to and fro for ever: past
  // this many reflections in one frame the beam ends on the mirror it meets.
  static constexpr int32_t MAX_REFLECTIONS = 32;

  // Layers the beam can hit; 0 in the level means "Ground", "Character", "Obstacle", "Default".
  int32_t layerMask = 0;
  int32_t characterLayer = -1;
  int32_t obstacleLayer = -1;
  int32_t defaultLayer = -1;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;

  void RayForward(platform::Vector3 from, platform::Vector3 direction, platform::GameObject* raycastFrom);

 protected:
  // Every hit of one stretch. The physics reports them nearest first; the beam
  // sorts them again so that it never depends on the order of the report.
  virtual std::vector<platform::RaycastHit> CastAll(const platform::Ray& ray, float length) const;

 private:
  // A mirror image of `from`'s way in about the hit's normal.
  static platform::Vector3 Reflect(platform::Vector3 from, const platform::RaycastHit& hit);
};

}  // namespace ReflectionGame
