#include "shop/home/HomeLook.h"

#include "platform/core/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "shop/home/ShopScene.h"

namespace {
constexpr const char* kWidth = "_OutlineWidth";
constexpr const char* kColor = "_OutlineColor";
// The toon shader's own line.
constexpr float kDefaultWidth = 0.018f;
const platform::Color kDefaultColor{0.09f, 0.08f, 0.12f, 1.0f};
// The globals of the room's light, in the order of HomeLook::savedLight_.
constexpr std::array<const char*, 3> kLight{"_LightDir", "_LightColor", "_Ambient"};

platform::PropertyTable* GlobalTable() {
  platform::RenderSystem* rs = platform::RenderSystem::Get();
  return rs ? &rs->globals() : nullptr;
}
}  // namespace

void HomeLook::OnEnable() {
  platform::PropertyTable* globals = GlobalTable();
  if (!globals) return;
  if (!saved_) {
    for (size_t i = 0; i < kLight.size(); ++i) {
      const platform::ShaderProperty* found = globals->Find(platform::Shader::PropertyToID(kLight[i]));
      savedLight_[i] = found ? std::optional<platform::Vector4>(found->value) : std::nullopt;
    }
    saved_ = true;
  }
  platform::Shader::SetGlobalVector("_LightDir", lightDir);
  platform::Shader::SetGlobalColor("_LightColor", lightColor);
  platform::Shader::SetGlobalColor("_Ambient", ambient);
}

void HomeLook::OnDisable() {
  if (!saved_) return;
  saved_ = false;
  platform::PropertyTable* globals = GlobalTable();
  if (!globals) return;
  // The level underneath keeps its own light: what was set comes back, and
  // what was never set goes, so the lit shaders use their own light again
  // rather than a black one.
  for (size_t i = 0; i < kLight.size(); ++i) {
    const int id = platform::Shader::PropertyToID(kLight[i]);
    if (savedLight_[i])
      globals->At(id, platform::ShaderProperty::Type::Vector).value = *savedLight_[i];
    else
      globals->Erase(id);
  }
}

void HomeLook::LateUpdate() { RefreshHighlight(); }

void HomeLook::RefreshHighlight() {
  ShopScene* scene = GetComponent<ShopScene>();
  platform::Transform* characters = scene ? scene->characterRoot.get() : nullptr;
  if (!characters) return;
  static const int widthId = platform::Shader::PropertyToID(kWidth);
  static const int colorId = platform::Shader::PropertyToID(kColor);
  const bool maximize = platform::Shader::GetGlobalInt(ShopScene::OUTLINE_GLOBAL) == 1;
  for (platform::MeshRenderer* r : characters->GetComponentsInChildren<platform::MeshRenderer>(false)) {
    platform::Material* shared = r->sharedMaterial();
    if (!shared) continue;
    const int32_t id = r->GetInstanceID();
    // A part found without a line on the same material keeps none: asking the
    // shader whether it has one reads its whole text.
    if (auto done = lineless_.find(id); done != lineless_.end() && done->second == shared->GetInstanceID()) continue;
    const bool ownWidth = shared->properties().Has(widthId);
    if (!ownWidth && !shared->HasProperty(kWidth)) {
      lineless_[id] = shared->GetInstanceID();
      continue;
    }
    auto found = originals_.find(id);
    if (found == originals_.end()) {
      // Unset, the shader's own line applies.
      const bool ownColor = shared->properties().Has(colorId);
      const float width = ownWidth ? shared->GetFloat(kWidth) : kDefaultWidth;
      if (width <= 0.0f) {  // parts drawn without a line (eyes, mouths) keep none
        lineless_[id] = shared->GetInstanceID();
        continue;
      }
      found = originals_.emplace(id, Original{width, ownColor ? shared->GetColor(kColor) : kDefaultColor}).first;
    }
    const bool lit = maximize && r->gameObject()->layer == scene->highlightLayer;
    const float width = lit ? highlightWidth : found->second.width;
    if (const platform::ShaderProperty* now = shared->properties().Find(widthId); now && now->value.x == width) continue;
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
