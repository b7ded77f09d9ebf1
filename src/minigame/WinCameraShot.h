#pragma once
// The camera move that ends a won level in the 3D kinds: over half a second,
// on an ease-out-quad curve, the camera rig goes from where it stood to the
// win point plus the kind's offset, and the cameras' field of view goes to
// the kind's win value. Each kind adds its own touches (a look at the car, a
// pitch, the pair facing the camera) and wins once the shot has arrived.
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace platform {
class Camera;
class Transform;
}  // namespace platform

namespace BaseGame {

struct WinCameraShot {
  static constexpr float DURATION = 0.5f;

  platform::Transform* rig = nullptr;  // none: the rig stays
  platform::Vector3 from, to;          // the rig's world positions at the start and the end
  // The cameras that zoom, each from the field of view it had at the start
  // of the shot to `winFoV`; a camera without a start value keeps its own.
  // No cameras: nothing zooms.
  const std::vector<platform::Ref<platform::Camera>>* cameras = nullptr;
  const std::vector<float>* startFoV = nullptr;
  float winFoV = 0.0f;
};

// The eased progress of a shot whose clock reads `ticker` seconds: 0 at the
// start, 1 from DURATION on.
float WinCameraShotProgress(float ticker);

// One frame of the shot: advances `ticker` by dt, places the rig and sets the
// cameras' field of view at the new progress, and returns that progress
// (1: the shot has arrived).
float StepWinCameraShot(const WinCameraShot& shot, float& ticker, float dt);

}  // namespace BaseGame
