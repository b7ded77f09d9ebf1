#include "ui/widgets/OutlineCamera.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/render/Graphics.h"
#include "platform/render/Screen.h"

namespace LumaFox {

namespace {
const auto kRegisterOutlineCamera = platform::Register<OutlineCamera>("LumaFox.OutlineCamera");

// Depth-buffer value of the background texture.
constexpr int kBackgroundDepth = 4;

// Memory tiers: up to this many MB of memory, textures up to this size.
constexpr std::array<std::pair<int, int>, 2> kSizeTiers{{{1024, 1024}, {2048, 1536}}};
constexpr int kLargestSize = 2048;

int gSimulatedMemoryMB = 0;
}  // namespace

OutlineCamera::OutlineCamera() { wantsRenderImage = true; }

void OutlineCamera::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("outlineMat", outlineMat)("bgCamera", bgCamera)("bgTargetTexture", bgTargetTexture)("MAX_RT_SIZE", MAX_RT_SIZE);
}

int OutlineCamera::MaxTextureSizeForMemory(int memoryMB) {
  for (const auto& [upToMB, size] : kSizeTiers)
    if (memoryMB <= upToMB) return size;
  return kLargestSize;
}

void OutlineCamera::SimulateDeviceMemory(int memoryMB) { gSimulatedMemoryMB = std::max(memoryMB, 0); }

int OutlineCamera::DeviceMemoryMB() {
  return gSimulatedMemoryMB > 0 ? gSimulatedMemoryMB : platform::SystemInfo::systemMemorySize();
}

void OutlineCamera::Awake() {
  platform::Camera* bg = bgCamera.get();
  // A background camera that already renders into a texture keeps it.
  if (bg && bg->targetTexture) {
    bgTargetTexture = bg->targetTexture.get();
    return;
  }
  MAX_RT_SIZE = MaxTextureSizeForMemory(DeviceMemoryMB());
  const int screenW = platform::Screen::width(), screenH = platform::Screen::height();
  if (screenW <= 0 || screenH <= 0 || !bg) return;
  const int height = std::min(MAX_RT_SIZE, screenH);
  const int width = height * screenW / screenH;
  platform::RenderTexture* rt = platform::RenderTexture::Create(width, height, kBackgroundDepth);
  if (!rt) return;
  rt->name = "OutlineCamera background";
  ownTexture_ = rt;
  bgTargetTexture = rt;
  bg->targetTexture = rt;
}

void OutlineCamera::OnDestroy() {
  platform::RenderTexture* rt = ownTexture_.get();
  if (!rt) return;
  // The background camera must not go on drawing into a texture that is gone.
  if (platform::Camera* bg = bgCamera.get(); bg && bg->targetTexture.get() == rt) bg->targetTexture = nullptr;
  if (bgTargetTexture.get() == rt) bgTargetTexture = nullptr;
  ownTexture_ = nullptr;
  rt->Release();
  platform::Destroy(rt);
}

void OutlineCamera::OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) {
  // Without a background there is nothing to put under the main image; a
  // copy of no texture would only clear the output.
  if (platform::RenderTexture* bg = bgTargetTexture.get()) platform::Graphics::Blit(bg, destination);
  platform::Graphics::Blit(source, destination, outlineMat.get());
}

}  // namespace LumaFox
