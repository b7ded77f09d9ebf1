#include "shop/home/HomeLook.h"

#include "platform/core/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "shop/home/ShopScene.h"

namespace {
constexpr const char* kWidth = "_OutlineWidth";
constexpr const char* kColor = "_OutlineColor";
// The toon shader's own line.
constexpr float kDefaultWidth = 0.018f;
const platform::Color kDefaultColor{0.09f, 0.08f, 0.12f, 1.0f};
}  // namespace

void HomeLook::OnEnable() {
  if (!saved_) {
    savedDir_ = platform::Shader::GetGlobalVector("_LightDir");
    savedColor_ = platform::Shader::GetGlobalColor("_LightColor");
    savedAmbient_ = platform::Shader::GetGlobalColor("_Ambient");
    saved_ = true;
  }
  platform::Shader::SetGlobalVector("_LightDir", lightDir);
  platform::Shader::SetGlobalColor("_LightColor", lightColor);
  platform::Shader::SetGlobalColor("_Ambient", ambient);
}

void HomeLook::OnDisable() {
  if (!saved_) return;
  // The level underneath keeps its own light.
  platform::Shader::SetGlobalVector("_LightDir", savedDir_);
  platform::Shader::SetGlobalColor("_LightColor", savedColor_);
  platform::Shader::SetGlobalColor("_Ambient", savedAmbient_);
  saved_ = false;
}

void HomeLook::LateUpdate() { RefreshHighlight(); }

void HomeLook::RefreshHighlight() {
  ShopScene* scene = GetComponent<ShopScene>();
  platform::Transform* characters = scene ? scene->characterRoot.get() : nullptr;
  if (!characters) return;
  const bool maximize = platform::Shader::GetGlobalInt(ShopScene::OUTLINE_GLOBAL) == 1;
  for (platform::MeshRenderer* r : characters->GetComponentsInChildren<platform::MeshRenderer>(false)) {
    platform::Material* shared = r->sharedMaterial();
    if (!shared || !shared->HasProperty(kWidth)) continue;
    auto found = originals_.find(r->GetInstanceID());
    if (found == originals_.end()) {
      // Unset, the shader's own line applies.
      const bool ownWidth = shared->properties().Has(platform::Shader::PropertyToID(kWidth));
      const bool ownColor = shared->properties().Has(platform::Shader::PropertyToID(kColor));
      const float width = ownWidth ? shared->GetFloat(kWidth) : kDefaultWidth;
      if (width <= 0.0f) continue;  // parts drawn without a line (eyes, mouths) keep none
      found = originals_.emplace(r->GetInstanceID(), Original{width, ownColor ? shared->GetColor(kColor) : kDefaultColor})
                  .first;
    }
    const bool lit = maximize && r->gameObject()->layer == scene->highlightLayer;
    const float width = lit ? highlightWidth : found->second.width;
    if (shared->properties().Has(platform::Shader::PropertyToID(kWidth)) && shared->GetFloat(kWidth) == width) continue;
    platform::Material* own = r->material();
    own->SetFloat(kWidth, width);
    own->SetColor(kColor, lit ? highlightColor : found->second.color);
  }
}

void HomeLook::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("lightDir", lightDir)("lightColor", lightColor)("ambient", ambient)("highlightColor", highlightColor)(
      "highlightWidth", highlightWidth);
}

static auto registerHomeLook = platform::Register<HomeLook>("HomeLook");
