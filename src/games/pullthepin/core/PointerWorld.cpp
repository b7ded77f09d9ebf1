/*
 * Casts a ray from the pointer's screen position through a camera and returns where it meets the
 * plane z = planeZ. The press flag picks both the position and the camera asked first.
 */
#include "games/pullthepin/core/PointerWorld.h"

#include <cmath>

#include "platform/render/Camera.h"

namespace PullThePinGame {

platform::Vector3 PointerWorldPoint(const platform::PointerEventData& data, bool press, float planeZ) {
  platform::Camera* cam = press ? data.pressEventCamera() : data.enterEventCamera();
  if (!cam) cam = press ? data.enterEventCamera() : data.pressEventCamera();
  if (!cam) cam = platform::Camera::main();
  const platform::Vector2 screen = press ? data.pressPosition : data.position;
  if (!cam) {
    // No camera to look through: the ray caster's own hit is all there is.
    const auto& hit = press ? data.pointerPressRaycast : data.pointerCurrentRaycast;
    return {hit.worldPosition.x, hit.worldPosition.y, planeZ};
  }
  const platform::Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0.0f});
  // A ray parallel to the plane never meets it, and dividing by its z would blow up.
  if (std::fabs(ray.direction.z) < 1e-6f) return {ray.origin.x, ray.origin.y, planeZ};
  // With planeZ 0, an origin at z -10 and a direction z of 0.5, along is 20.
  const float along = (planeZ - ray.origin.z) / ray.direction.z;
  platform::Vector3 p = ray.GetPoint(along);
  p.z = planeZ;
  return p;
}

}  // namespace PullThePinGame
