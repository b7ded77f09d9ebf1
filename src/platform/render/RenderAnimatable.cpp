// What clips and tweens may drive on renderers: sprite colours and alphas,
// and the material values of any renderer ("material._Cutoff",
// "material._Color"; the renderer's own material instance is changed).
#include "platform/anim/AnimatableProperties.h"
#include "platform/core/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

bool IsColorName(std::string_view name) {
  return name.size() >= 5 && name.substr(name.size() - 5) == "Color";
}

// The base type is named so that clip tracks and families can address every renderer.
auto registerRendererBase = Register<Renderer>("Renderer");

const bool kRegistered = [] {
  using P = AnimatableProperties;
  P::Register<SpriteRenderer, Color>(
      "SpriteRenderer", "color", [](SpriteRenderer& r, const Color& c) { r.color = c; },
      [](const SpriteRenderer& r) { return r.color; });
  P::Register<SpriteRenderer, float>(
      "SpriteRenderer", "alpha", [](SpriteRenderer& r, const float& a) { r.color.a = a; },
      [](const SpriteRenderer& r) { return r.color.a; });
  P::RegisterFamily("Renderer", "material.", [](std::string_view rest) -> std::optional<AnimatableProperty> {
    std::string name(rest);
    if (name.empty()) return std::nullopt;
    AnimatableProperty p;
    if (IsColorName(name)) {
      p.dims = 4;
      p.set = [name](Component& c, const float* v) {
        if (auto* r = dynamic_cast<Renderer*>(&c))
          if (Material* m = r->material()) m->SetColor(name, Color(v[0], v[1], v[2], v[3]));
      };
      p.get = [name](Component& c, float* v) {
        Color col = Color::white();
        if (auto* r = dynamic_cast<Renderer*>(&c))
          if (Material* m = r->sharedMaterial()) col = m->GetColor(name);
        v[0] = col.r, v[1] = col.g, v[2] = col.b, v[3] = col.a;
      };
    } else {
      p.set = [name](Component& c, const float* v) {
        if (auto* r = dynamic_cast<Renderer*>(&c))
          if (Material* m = r->material()) m->SetFloat(name, v[0]);
      };
      p.get = [name](Component& c, float* v) {
        v[0] = 0;
        if (auto* r = dynamic_cast<Renderer*>(&c))
          if (Material* m = r->sharedMaterial()) v[0] = m->GetFloat(name);
      };
    }
    return p;
  });
  return true;
}();

}  // namespace
}  // namespace platform
