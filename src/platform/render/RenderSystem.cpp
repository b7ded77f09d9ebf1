#include "platform/render/RenderSystem.h"

namespace platform {

static const bool kRenderSystemRegistered =
    (EngineSystems::Add("render", [](Engine& e) { return std::make_unique<RenderSystem>(e); }), true);

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {}
RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<RenderSystem>() : nullptr;
}

void RenderSystem::OnRender() {}
void RenderSystem::OnObjectDestroyed(Object*) {}

int RenderSystem::AddOverlayProvider(OverlayProvider provider) {
  RenderSystem* rs = Get();
  if (!rs || !provider) return 0;
  int token = rs->nextOverlayToken_++;
  rs->overlay_[token] = std::move(provider);
  return token;
}

void RenderSystem::RemoveOverlayProvider(int token) {
  if (RenderSystem* rs = Get()) rs->overlay_.erase(token);
}

void RenderSystem::CollectOverlay(std::vector<UIDrawCommand>& out) {
  for (auto& [token, provider] : overlay_) provider(out);
}

}  // namespace platform
