#pragma once
// Helpers of the render tests: objects with a camera or renderers, and a
// recording null backend.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UIDraw.h"
#include "support/TestEngine.h"

namespace render_test {

inline platform::Camera* MakeCamera(const std::string& name, platform::Vector3 position, bool ortho, float size = 5.0f) {
  auto* go = platform::GameObject::Create(name);
  go->transform()->SetPosition(position);
  auto* cam = go->AddComponent<platform::Camera>();
  cam->orthographic = ortho;
  cam->orthographicSize = size;
  cam->fieldOfView = 60.0f;
  return cam;
}

// The recorded draws (kind Draw) of the null backend, in order.
inline std::vector<platform::RecordedCall> Draws() {
  std::vector<platform::RecordedCall> out;
  for (auto& c : platform::RenderSystem::Get()->device().recorded())
    if (c.kind == platform::RecordedCall::Kind::Draw) out.push_back(c);
  return out;
}

inline void StartRecording() {
  platform::RenderSystem::Get()->SetRecording(true);
  platform::RenderSystem::Get()->device().ClearRecorded();
}

// An overlay quad `size` pixels a side at (x, y), its texture coordinates from
// 0 to `uvMax`.
inline platform::UIDrawCommand OverlayQuad(float x, float y, platform::Texture* tex, float size = 10,
                                           platform::Vector2 uvMax = {1, 1}) {
  platform::UIDrawCommand c;
  c.vertices = {{{x, y, 0}, {255, 255, 255, 255}, {0, 0}},
                {{x, y + size, 0}, {255, 255, 255, 255}, {0, uvMax.y}},
                {{x + size, y + size, 0}, {255, 255, 255, 255}, {uvMax.x, uvMax.y}},
                {{x + size, y, 0}, {255, 255, 255, 255}, {uvMax.x, 0}}};
  c.indices = {0, 1, 2, 0, 2, 3};
  c.texture = tex;
  return c;
}

}  // namespace render_test
