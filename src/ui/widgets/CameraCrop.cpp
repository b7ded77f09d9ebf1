/*
 * Works out a centred viewport of the target shape and writes it to the camera on the same object,
 * or restores the full view. Both paths fetch the camera through one cached lookup and do nothing
 * when there is none.
 */
#include "ui/widgets/CameraCrop.h"

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterCameraCrop =
    platform::Register<CameraCrop>("LumaFox.CameraCrop").Method("ResetCrop", &CameraCrop::ResetCrop);
}  // namespace

void CameraCrop::Awake() { camera_ = GetComponent<platform::Camera>(); }

// Looks the camera up again while none is cached, so cropping also works before `Awake` has run.
platform::Camera* CameraCrop::camera() {
  if (!camera_) camera_ = GetComponent<platform::Camera>();
  return camera_.get();
}

// The longer side is cut and the rest centred: screen 2.0 with target 1.5 gives width 0.75 at x
// 0.125, screen 1.0 with target 2.0 gives height 0.5 at y 0.25.
platform::Rect CameraCrop::CropRect(float screenRatio, float targetRatio) {
  if (platform::Mathf::Approximately(screenRatio, targetRatio)) return {0.0f, 0.0f, 1.0f, 1.0f};
  if (screenRatio > targetRatio) {
    const float w = targetRatio / screenRatio;
    return {(1.0f - w) / 2.0f, 0.0f, w, 1.0f};
  }
  const float h = screenRatio / targetRatio;
  return {0.0f, (1.0f - h) / 2.0f, 1.0f, h};
}

void CameraCrop::UpdateCrop(float screenRatio, float targetRatio) {
  if (platform::Camera* cam = camera()) cam->rect = CropRect(screenRatio, targetRatio);
}

void CameraCrop::ResetCrop() {
  if (platform::Camera* cam = camera()) cam->rect = platform::Rect(0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace LumaFox
