#pragma once
// A list of points in the component's local space, set in the level file: a
// wall outline or a waypoint list of games seen from above. Each game
// registers its own subclass under its own type name.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Serialization.h"
#include "platform/math/Math.h"

namespace BaseGame {

class PointPath : public platform::MonoBehaviour {
 public:
  bool isLoop = true;
  std::vector<platform::Vector3> points;

  void Fields(platform::FieldVisitor& v) override;
  // The points in the world, as (x, z) on the ground.
  void Get2DPoints(std::vector<platform::Vector2>& out) const;
  int GetNumPoints() const { return static_cast<int>(points.size()); }
  platform::Vector3 GetPoint(int id) const { return points[static_cast<size_t>(id)]; }
  // The index of the point nearest `pos` (local space); -1 without points.
  int GetNearestPointId(platform::Vector3 pos) const;
};

}  // namespace BaseGame
