#pragma once
// Letterboxes the camera of its object to a target aspect ratio: bars left
// and right on wider screens, top and bottom on taller ones.
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Camera.h"

namespace LumaFox {

class CameraCrop : public platform::MonoBehaviour {
 public:
  // Ratios are width over height.
  void UpdateCrop(float screenRatio, float targetRatio);
  void ResetCrop();

  // The viewport rectangle UpdateCrop gives (normalised, origin bottom-left).
  static platform::Rect CropRect(float screenRatio, float targetRatio);

  void Awake() override;

 private:
  platform::Camera* camera();
  platform::Ref<platform::Camera> camera_;
};

}  // namespace LumaFox
