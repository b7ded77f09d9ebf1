#include "games/pullthepin/liquids/MetaballCameraEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

namespace PullThePinGame::Water2D {

using platform::Graphics;
using platform::RenderTexture;

namespace {
const auto kRegisterEffect = platform::Register<MetaballCameraEffect>("PullThePinGame.Water2D.MetaballCameraEffect");

// Depth buffer asked for the background texture (its camera draws sprites only).
constexpr int kBackgroundDepth = 4;
// The blurred image is a quarter of the camera's size each way.
constexpr int kDownsample = 4;
}  // namespace

int32_t MetaballCameraEffect::RtSizeForMemory(int memoryMB) {
  // Phones with little memory get a smaller background; the picture is only
  // ever shown full screen, so the height decides its sharpness.
  if (memoryMB <= 1024) return 1024;
  if (memoryMB <= 2048) return 1536;
  return 2048;
}

void MetaballCameraEffect::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("iterations", iterations)("blurSpread", blurSpread)("blurShader", blurShader)("cutOutMaterial", cutOutMaterial)(
      "bgCamera", bgCamera)("MAX_RT_SIZE", MAX_RT_SIZE);
}

void MetaballCameraEffect::Awake() {
  wantsRenderImage = true;
  platform::Camera* cam = bgCamera.get();
  if (cam && cam->targetTexture) {
    // The scene gave the background camera a target of its own: use it as it is.
    bgTargetTexture = cam->targetTexture.get();
    ownsBackground_ = false;
    return;
  }
  MAX_RT_SIZE = RtSizeForMemory(platform::SystemInfo::systemMemorySize());
  CreateBackgroundTexture();
}

void MetaballCameraEffect::CreateBackgroundTexture() {
  platform::Camera* cam = bgCamera.get();
  const int sw = platform::Screen::width(), sh = platform::Screen::height();
  if (!cam || sw < 1 || sh < 1) return;
  // Same shape as the screen and never taller: the picture is shown at the
  // screen's size, so pixels above it would only be drawn to be thrown away.
  // MAX_RT_SIZE caps it on phones with large screens and little memory.
  const int height = std::max(1, std::min<int>(MAX_RT_SIZE, sh));
  const int width = std::max(1, static_cast<int>(static_cast<int64_t>(sw) * height / sh));
  RenderTexture* rt = RenderTexture::Create(width, height, kBackgroundDepth);
  rt->name = "MetaballBackground";
  bgTargetTexture = rt;
  cam->targetTexture = rt;
  ownsBackground_ = true;
  screenWidth_ = sw;
  screenHeight_ = sh;
}

void MetaballCameraEffect::ReleaseBackgroundTexture() {
  RenderTexture* rt = bgTargetTexture.get();
  bgTargetTexture = nullptr;
  if (!rt) return;
  if (platform::Camera* cam = bgCamera.get(); cam && cam->targetTexture.get() == rt) cam->targetTexture = nullptr;
  rt->Release();
  if (ownsBackground_) platform::Destroy(rt);
  ownsBackground_ = false;
}

platform::Material* MetaballCameraEffect::material() {
  if (!m_Material && blurShader) {
    platform::Material* m = platform::Material::Create(blurShader.get());
    m->name = "Metaball blur (instance)";
    m_Material = m;
  }
  return m_Material.get();
}

void MetaballCameraEffect::Start() {
  auto supported = [](const platform::Material* m) { return m && m->shader() && m->shader()->isSupported(); };
  if (!blurShader) {
    platform::Log::Warning("Metaball effect: no blur shader, the liquids are drawn without it", this);
    SetEnabled(false);
    return;
  }
  if (!supported(material()) || !supported(cutOutMaterial.get())) {
    platform::Log::Warning("Metaball effect: a shader is not supported here, the effect is off", this);
    SetEnabled(false);
  }
}

void MetaballCameraEffect::LateUpdate() {
  ResizeBackground();
  // With a background the output is the background copied over the whole
  // viewport, blobs on top: nothing drawn on the screen before shows.
  if (platform::RenderSystem* rs = platform::RenderSystem::Get())
    rs->SetEffectCoversOutput(this, static_cast<bool>(bgTargetTexture));
}

void MetaballCameraEffect::ResizeBackground() {
  // A window that changes size would otherwise show a stretched background
  // of the old shape; a texture the scene authored is left alone.
  if (bgTargetTexture && !ownsBackground_) return;
  const int sw = platform::Screen::width(), sh = platform::Screen::height();
  if (bgTargetTexture && sw == screenWidth_ && sh == screenHeight_) return;
  if (sw < 1 || sh < 1 || !bgCamera) return;
  ReleaseBackgroundTexture();
  CreateBackgroundTexture();
}

void MetaballCameraEffect::OnDisable() {
  if (platform::RenderSystem* rs = platform::RenderSystem::Get()) rs->SetEffectCoversOutput(this, false);
  if (m_Material) platform::Destroy(m_Material.get());
  m_Material = nullptr;
}

void MetaballCameraEffect::OnDestroy() { ReleaseBackgroundTexture(); }

void MetaballCameraEffect::FourTapCone(RenderTexture* from, RenderTexture* to, float offset) {
  Graphics::BlitMultiTap(from, to, material(),
                         {{-offset, -offset}, {-offset, offset}, {offset, offset}, {offset, -offset}});
}

int MetaballCameraEffect::BlurReachPixels() const {
  // In texels of the small image: the first pass's taps lie half a texel
  // out, each further pass's at its offset, every tap filtered over one
  // texel more; the cut-out's filtering reaches one texel further again.
  float texels = 0.5f + 1.0f;
  for (int i = 0; i < iterations; ++i) texels += std::fabs(0.5f + static_cast<float>(i) * blurSpread) + 1.0f;
  texels += 1.0f;
  // One texel more against rounding at the edges.
  return static_cast<int>(std::ceil((texels + 1.0f) * kDownsample));
}

void MetaballCameraEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!source || !material()) {
    Graphics::Blit(source, destination);
    return;
  }
  const int w = source->width() / kDownsample, h = source->height() / kDownsample;

  RenderTexture* current = RenderTexture::GetTemporary(w, h, 0);
  buffer = current;
  // The first pass also shrinks the image.
  FourTapCone(source, current, 1.0f);
  for (int i = 0; i < iterations; ++i) {
    RenderTexture* next = RenderTexture::GetTemporary(w, h, 0);
    buffer2 = next;
    FourTapCone(current, next, 0.5f + static_cast<float>(i) * blurSpread);
    RenderTexture::ReleaseTemporary(current);
    current = next;
    buffer = current;
  }

  if (bgTargetTexture) Graphics::Blit(bgTargetTexture.get(), destination);
  // The cut-out leaves every pixel without liquid as it is, so it only needs
  // to run where the blur can have carried the drops' colour.
  platform::PixelRect area;
  platform::RenderSystem* rs = platform::RenderSystem::Get();
  if (rs && rs->CameraDrawnArea(area)) {
    const int reach = BlurReachPixels();
    const int x0 = std::max(0, area.x - reach), y0 = std::max(0, area.y - reach);
    const int x1 = std::min(source->width(), area.x + area.width + reach);
    const int y1 = std::min(source->height(), area.y + area.height + reach);
    if (area.width > 0 && area.height > 0 && x1 > x0 && y1 > y0)
      Graphics::BlitRegion(current, destination, cutOutMaterial.get(), {x0, y0, x1 - x0, y1 - y0});
  } else {
    Graphics::Blit(current, destination, cutOutMaterial.get());
  }
  RenderTexture::ReleaseTemporary(current);
  buffer = nullptr;
  buffer2 = nullptr;
}

}  // namespace PullThePinGame::Water2D
