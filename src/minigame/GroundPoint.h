#pragma once
// The point of the ground under a finger, for every kind seen from above: one
// answer for the same gesture in every game.
#include "platform/math/Math.h"

namespace platform {
class Camera;
}

namespace BaseGame {

// Where `ray` meets the ground plane (y = 0), or the ray's own origin dropped
// to the ground when it runs parallel to it.
platform::Vector3 GroundPointOf(const platform::Ray& ray);

// The point of the ground plane under a screen position seen through `camera`
// (GroundPointOf the ray through it); zero without a camera.
platform::Vector3 GroundPointUnder(const platform::Camera* camera, platform::Vector2 screenPos);

}  // namespace BaseGame
