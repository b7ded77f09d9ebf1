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
#include "platform/render/Texture.h"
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

// An 8 x 8 panel: opaque but for its rounded corners (the 2 x 2 texels at
// each), and the texel at (x, y) when `holeX` is set.
inline platform::Texture2D* Panel(int holeX = -1, int holeY = -1) {
  platform::Texture2D* t = platform::Texture2D::Create(8, 8);
  std::vector<platform::Color32> px(64, platform::Color32(250, 240, 220, 255));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      if ((x < 2 || x > 5) && (y < 2 || y > 5)) px[y * 8 + x].a = 0;
      if (x == holeX && y == holeY) px[y * 8 + x].a = 128;
    }
  t->SetPixels32(px);
  t->Apply();
  return t;
}

// The panel nine-sliced over x0..x1, y0..y1 (screen pixels) with a border of
// `b` pixels (3 texels), as the UI draws a sliced image: nine quads of one command.
inline platform::UIDrawCommand Sheet(float x0, float y0, float x1, float y1, float b, platform::Texture* tex) {
  platform::UIDrawCommand c;
  const float xs[4] = {x0, x0 + b, x1 - b, x1}, ys[4] = {y0, y0 + b, y1 - b, y1};
  const float st[4] = {0, 3.0f / 8, 5.0f / 8, 1};
  const platform::Color32 white(255, 255, 255, 255);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      const uint32_t base = static_cast<uint32_t>(c.vertices.size());
      c.vertices.push_back({{xs[x], ys[y], 0}, white, {st[x], st[y]}});
      c.vertices.push_back({{xs[x], ys[y + 1], 0}, white, {st[x], st[y + 1]}});
      c.vertices.push_back({{xs[x + 1], ys[y + 1], 0}, white, {st[x + 1], st[y + 1]}});
      c.vertices.push_back({{xs[x + 1], ys[y], 0}, white, {st[x + 1], st[y]}});
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) c.indices.push_back(base + k);
    }
  c.texture = tex;
  return c;
}

}  // namespace render_test
