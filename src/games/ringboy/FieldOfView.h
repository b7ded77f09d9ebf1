#pragma once
// The seeker's view cone: each update asks the level's visibility checker for
// the arcs seen around the component's ground position, clips them to the
// cone and builds a fan mesh on the floor that stops at the walls. It also
// answers whether a point given by angle and distance is in view.
#include <cstdint>
#include <vector>

#include "games/ringboy/VisibilityChecker.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {
class Mesh;
class MeshFilter;
}  // namespace platform

namespace RingBoyGame {

class FieldOfView : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::MeshFilter> viewMeshFilter;  // set by the template
  platform::Ref<platform::Mesh> viewMesh;
  float viewAngle = 90.0f;
  float viewRange = 5.0f;
  std::vector<VisibleArc> visibleArcs;
  VisibilityChecker* visibilityChecker = nullptr;  // the game's; outlives the seeker
  std::vector<platform::Vector3> vertices;
  std::vector<platform::Vector2> uvs;
  std::vector<uint32_t> triangles;
  platform::Vector2 origin;
  float direction = 0;
  float sinAngle = 0, cosAngle = 1;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;

  void Init(VisibilityChecker* checker, float viewAngle, float viewRange);
  void UpdateVisibility();
  bool IsInView(float angle, float distance) const;
  void SetupMesh(platform::Mesh* mesh, float angle, float range);
  void Clear();

  // The same update from a given ground position and facing, for callers
  // without a scene position (the checks of the level content).
  void UpdateVisibilityAt(platform::Vector2 groundPos, float facing);
};

}  // namespace RingBoyGame
