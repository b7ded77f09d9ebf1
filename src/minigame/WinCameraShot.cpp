/*
 * Moves a camera rig and zooms its cameras along one eased progress value, driven by a clock the
 * caller owns.
 */
#include "minigame/WinCameraShot.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/util/Easing.h"

namespace BaseGame {

float WinCameraShotProgress(float ticker) {
  // The clamp holds progress at 1 after DURATION. At 0.25 s the ratio is 0.5, which eases to 0.75.
  return platform::Easing::EaseOutQuad(0.0f, 1.0f, std::min(ticker / WinCameraShot::DURATION, 1.0f));
}

float StepWinCameraShot(const WinCameraShot& shot, float& ticker, float dt) {
  ticker += dt;
  const float q = WinCameraShotProgress(ticker);
  if (shot.rig) shot.rig->SetPosition(platform::Vector3::Lerp(shot.from, shot.to, q));
  if (shot.cameras && shot.startFoV) {
    const auto& cams = *shot.cameras;
    const auto& start = *shot.startFoV;
    // Blends from the stored start, not the current value, so frames don't compound: 60 to 40 at q
    // 0.75 gives 45.
    for (size_t i = 0; i < cams.size() && i < start.size(); ++i)
      if (platform::Camera* cam = cams[i].get()) cam->fieldOfView = start[i] + (shot.winFoV - start[i]) * q;
  }
  return q;
}

}  // namespace BaseGame
