#include "platform/text/TextRenderBridge.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/text/TextSpriteAsset.h"

namespace platform {

void LoadTextMaterial(const std::string& path, Ref<Material>& out) {
  Log::Warning("Text materials are not available yet (\"" + path + "\")");
  out.Reset();
}

void MakeTextMaterial(const Json& desc, const std::string& name, Ref<Material>& out) {
  (void)desc;
  Log::Warning("Text materials are not available yet (\"" + name + "\")");
  out.Reset();
}

Material* MaterialOf(const Ref<Material>& ref) {
  (void)ref;
  return nullptr;
}

Sprite* TextSpriteAsset::GetSprite(int index) const {
  (void)index;
  return nullptr;
}

bool TextSpriteAsset::GetGlyph(int index, Rect& uv, float& aspect) const {
  (void)index;
  uv = Rect();
  aspect = 1;
  return false;
}

int TextSpriteAsset::IndexOf(const std::string& spriteName) const {
  (void)spriteName;
  return -1;
}

}  // namespace platform
