#pragma once
// The overlay draw list: modules that draw on top of every scene camera (the UI)
// hand the renderer triangles in screen pixels (origin bottom-left, y up). The
// renderer draws them after all cameras, alpha blended, in list order.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Color32.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

class Texture;
class Material;

struct UIVertex {
  Vector3 position;  // screen pixels; z is ignored
  Color32 color;
  Vector2 uv;
};

struct UIDrawCommand {
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  Ref<Texture> texture;           // none: plain white
  Ref<Material> material;         // none: the default UI shader
  bool scissor = false;
  Rect scissorRect;  // screen pixels, origin bottom-left
};

// Called once per rendered frame; appends this provider's commands.
using OverlayProvider = std::function<void(std::vector<UIDrawCommand>&)>;

}  // namespace platform

// RenderSystem::AddOverlayProvider / RemoveOverlayProvider live with the system.
#include "platform/render/RenderSystem.h"
