/*
 * Loads a list of local-space points and answers queries on it, flattened to the world's ground or
 * by nearest index.
 */
#include "minigame/PointPath.h"

#include "platform/core/Transform.h"

namespace BaseGame {

void PointPath::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("isLoop", isLoop)("points", points);
}

void PointPath::Get2DPoints(std::vector<platform::Vector2>& out) const {
  out.clear();
  for (const platform::Vector3& p : points) {
    const platform::Vector3 w = transform()->TransformPoint(p);
    out.emplace_back(w.x, w.z);
  }
}

int PointPath::GetNearestPointId(platform::Vector3 pos) const {
  int best = -1;
  float bestD = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const float d = (points[i] - pos).magnitude();
    // best < 0 admits the first point at whatever distance; the strict comparison keeps the lower
    // index on a tie.
    if (best < 0 || d < bestD) {
      best = static_cast<int>(i);
      bestD = d;
    }
  }
  return best;
}

}  // namespace BaseGame
