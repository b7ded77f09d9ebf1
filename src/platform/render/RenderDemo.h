#pragma once
// Components of the render demo scene (Scenes/RenderDemo): small movers and a
// soft-blob camera effect, so that one scene exercises sprites, meshes,
// lines, trails, particles and a render-texture blit through materials.
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace platform {

// Moves its object on a circle around `centre` and spins it.
class DemoOrbit final : public MonoBehaviour {
 public:
  Vector3 centre;
  float radius = 1.0f;
  float speed = 90.0f;        // degrees per second along the circle
  Vector3 spin;               // degrees per second about the local axes
  float phase = 0.0f;         // starting angle, degrees
  bool orbit = true;

  void Update() override;
  void Fields(FieldVisitor& v) override;

 private:
  float angle_ = 0.0f;
  bool placed_ = false;
};

// Sends a float property of a renderer's own material back and forth.
class DemoPulse final : public MonoBehaviour {
 public:
  Ref<Renderer> target;
  std::string property = "_Amount";
  float minValue = 0.0f, maxValue = 1.0f;
  float period = 2.0f;

  void Update() override;
  void Fields(FieldVisitor& v) override;

 private:
  float t_ = 0.0f;
};

// Camera effect: shows what another camera drew into `blobTexture` as soft
// blobs over this camera's image. The texture is scaled down, blurred with
// four-tap passes at growing offsets, and cut out by a threshold material.
class DemoBlobEffect final : public MonoBehaviour {
 public:
  DemoBlobEffect() { wantsRenderImage = true; }
  Ref<RenderTexture> blobTexture;
  Ref<Material> blurMaterial;
  Ref<Material> cutoutMaterial;
  int32_t iterations = 3;
  float blurSpread = 0.6f;
  int32_t downsample = 4;

  void OnRenderImage(RenderTexture* source, RenderTexture* destination) override;
  void Fields(FieldVisitor& v) override;
};

}  // namespace platform
