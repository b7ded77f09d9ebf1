#pragma once
// Draws the liquid drops as soft blobs. It sits on the camera that sees only
// the drops' sprites (layer "Metaball"): it blurs that image at a quarter of
// its size, lays the background camera's picture down and cuts the blurred
// image into hard-edged blobs over it. The background camera renders into a
// texture of this component of the screen's size (at most MAX_RT_SIZE high,
// chosen by the device's memory).
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace PullThePinGame::Water2D {

class MetaballCameraEffect : public platform::MonoBehaviour {
 public:
  // Blur passes, and how much the tap offset grows with each pass.
  int32_t iterations = 3;
  float blurSpread = 0.6f;
  // The four-tap averaging shader.
  platform::Ref<platform::Shader> blurShader;
  // Made from blurShader on first use, never saved.
  platform::Ref<platform::Material> m_Material;
  // Turns the blurred image into hard-edged blobs.
  platform::Ref<platform::Material> cutOutMaterial;
  // Renders the background into bgTargetTexture.
  platform::Ref<platform::Camera> bgCamera;
  platform::Ref<platform::RenderTexture> bgTargetTexture;
  // Greatest height of the background texture, chosen by the device's memory.
  int32_t MAX_RT_SIZE = 1536;
  // Working textures of a rendered frame (buffer3 is spare).
  platform::Ref<platform::RenderTexture> buffer;
  platform::Ref<platform::RenderTexture> buffer3;
  platform::Ref<platform::RenderTexture> buffer2;

  // The background texture height for a device with `memoryMB` of memory.
  static int32_t RtSizeForMemory(int memoryMB);

  // The blur material, made on first use.
  platform::Material* material();

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;

 private:
  // Makes bgTargetTexture for the current screen and hands it to bgCamera.
  void CreateBackgroundTexture();
  void ReleaseBackgroundTexture();
  // Remakes an own background texture for a screen of another size.
  void ResizeBackground();
  // One four-tap blur from `from` into `to` at (±offset, ±offset) texels.
  void FourTapCone(platform::RenderTexture* from, platform::RenderTexture* to, float offset);
  // How far from a drop, in pixels of the camera, the blur can carry its colour.
  int BlurReachPixels() const;

  bool ownsBackground_ = false;  // made here (not authored on bgCamera)
  int screenWidth_ = 0, screenHeight_ = 0;  // the screen bgTargetTexture was made for
};

}  // namespace PullThePinGame::Water2D
