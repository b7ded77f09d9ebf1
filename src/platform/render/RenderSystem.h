#pragma once
// The rendering subsystem: keeps the registered cameras and renderers, and in
// phase 9 culls, sorts and draws every camera, then the overlay draw list,
// through the active graphics backend (OpenGL or the recording null backend).
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/UIDraw.h"

namespace platform {

class Camera;
class Renderer;
class GraphicsDevice;

class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;

  // The system of the current engine; none when there is no engine.
  static RenderSystem* Get();

  const char* SystemName() const override { return "render"; }
  void OnRender() override;
  void OnObjectDestroyed(Object* obj) override;
  int order() const override { return 0; }

  // Overlay providers of the current engine's renderer (the UI). Tokens grow,
  // providers are asked in token order. Without an engine, Add returns 0.
  static int AddOverlayProvider(OverlayProvider provider);
  static void RemoveOverlayProvider(int token);

  // Gathers the overlay commands of every provider, in token order.
  void CollectOverlay(std::vector<UIDrawCommand>& out);

 private:
  Engine& engine_;
  std::map<int, OverlayProvider> overlay_;
  int nextOverlayToken_ = 1;
};

}  // namespace platform
