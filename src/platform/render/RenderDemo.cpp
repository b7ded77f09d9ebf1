/*
 * Drives the demo scene with two per-frame animators and one camera effect. The animators add up
 * frame time in private fields and compute a position or material value from the total, while the
 * effect works on images through temporary render textures.
 */
#include "platform/render/RenderDemo.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Graphics.h"

namespace platform {

static auto kDemoOrbitType = Register<DemoOrbit>("RenderDemo.Orbit");
static auto kDemoPulseType = Register<DemoPulse>("RenderDemo.Pulse");
static auto kDemoBlobType = Register<DemoBlobEffect>("RenderDemo.BlobEffect");

void DemoOrbit::Update() {
  float dt = Time::deltaTime();
  // The phase is read at the first update, after the fields can have been set; later changes to it
  // have no effect.
  if (!placed_) {
    angle_ = phase;
    placed_ = true;
  }
  angle_ += speed * dt;
  if (orbit) {
    float a = angle_ * Mathf::Deg2Rad;
    // Computed afresh from the centre, so errors in position do not build up.
    transform()->SetPosition(centre + Vector3(std::cos(a), std::sin(a), 0) * radius);
  }
  if (spin.sqrMagnitude() > 0) transform()->Rotate(spin * dt);
}

void DemoOrbit::Fields(FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("centre", centre)("radius", radius)("speed", speed)("spin", spin)("phase", phase)("orbit", orbit);
}

void DemoPulse::Update() {
  Renderer* r = target.get();
  if (!r || period <= 0) return;
  t_ += Time::deltaTime();
  // Eases from 0 to 1 and back: with period 2, k is 0 at 0 s, 0.5 at 0.5 s and 1 at 1 s.
  float k = 0.5f - 0.5f * std::cos(t_ / period * 2 * Mathf::PI);
  r->material()->SetFloat(property, Mathf::Lerp(minValue, maxValue, k));
}

void DemoPulse::Fields(FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("target", target)("property", property)("minValue", minValue)("maxValue", maxValue)("period", period);
}

void DemoBlobEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  // Copied first, so the camera's image still arrives when the effect returns early.
  Graphics::Blit(source, destination);
  RenderTexture* blobs = blobTexture.get();
  if (!blobs || !blurMaterial || !cutoutMaterial) return;
  int d = downsample > 0 ? downsample : 1;
  int w = blobs->width() / d, h = blobs->height() / d;
  RenderTexture* current = RenderTexture::GetTemporary(w, h, 0);
  Graphics::BlitMultiTap(blobs, current, blurMaterial.get(), {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
  for (int i = 0; i < iterations; ++i) {
    RenderTexture* next = RenderTexture::GetTemporary(w, h, 0);
    // Offsets widen with each pass: a spread of 0.6 gives 0.5, 1.1, 1.7.
    float o = 0.5f + i * blurSpread;
    Graphics::BlitMultiTap(current, next, blurMaterial.get(), {{-o, -o}, {-o, o}, {o, o}, {o, -o}});
    // Released once read, so at most two temporaries are held at a time.
    RenderTexture::ReleaseTemporary(current);
    current = next;
  }
  Graphics::Blit(current, destination, cutoutMaterial.get());
  RenderTexture::ReleaseTemporary(current);
}

void DemoBlobEffect::Fields(FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("blobTexture", blobTexture)("blurMaterial", blurMaterial)("cutoutMaterial", cutoutMaterial)(
      "iterations", iterations)("blurSpread", blurSpread)("downsample", downsample);
}

}  // namespace platform
