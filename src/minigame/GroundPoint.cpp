/*
 * Turns a screen position into a camera ray and intersects that ray with the plane y = 0.
 */
#include "minigame/GroundPoint.h"

#include <cmath>

#include "platform/render/Camera.h"

namespace BaseGame {

platform::Vector3 GroundPointOf(const platform::Ray& ray) {
  if (std::fabs(ray.direction.y) < 1e-6f) return platform::Vector3(ray.origin.x, 0.0f, ray.origin.z);
  // Solves origin.y + t * direction.y = 0 for t: from height 10 with direction.y -0.5, t is 20.
  return ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
}

platform::Vector3 GroundPointUnder(const platform::Camera* camera, platform::Vector2 screenPos) {
  if (!camera) return platform::Vector3::zero();
  return GroundPointOf(camera->ScreenPointToRay(platform::Vector3(screenPos.x, screenPos.y, 0.0f)));
}

}  // namespace BaseGame
