#pragma once
// Sits on the main camera and puts a background camera's picture under the
// main image: the background camera renders into a texture of its own (made
// here at a size the device can afford, unless it already has one), and after
// the main camera has rendered, that texture is copied onto the output and the
// main image is drawn over it through `outlineMat`.
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace LumaFox {

class OutlineCamera : public platform::MonoBehaviour {
 public:
  OutlineCamera();

  platform::Ref<platform::Material> outlineMat;
  platform::Ref<platform::Camera> bgCamera;
  platform::Ref<platform::RenderTexture> bgTargetTexture;
  int MAX_RT_SIZE = 1024;

  // The largest background texture side for a device with this much memory:
  // 1024 up to 1 GB, 1536 up to 2 GB, 2048 above.
  static int MaxTextureSizeForMemory(int memoryMB);
  // Stand-in for the device's memory size in MB (0: the machine's own), so
  // that the sizes of phones can be tried out on a desktop.
  static void SimulateDeviceMemory(int memoryMB);
  static int DeviceMemoryMB();

  void Awake() override;
  void OnDestroy() override;
  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  // The texture made here (not one the background camera came with); it goes with this component.
  platform::Ref<platform::RenderTexture> ownTexture_;
};

}  // namespace LumaFox
