/*
 * Loads text materials by path or builds them from JSON, and answers layout's questions about
 * inline sprites. At static initialisation it registers the loader that turns a texture's sprite
 * sidecar into a TextSpriteAsset. From then on a sprite name goes through IndexOf to an index, and
 * GetGlyph turns the index into a texture rectangle and an aspect ratio.
 */
#include "platform/text/TextRenderBridge.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/text/TextSpriteAsset.h"

namespace platform {

namespace {

// Text sprite atlases read the sprite sidecar of their texture.
const bool registerSpriteAssetLoader = [] {
  ResourceLoaders::Get().Add(
      typeid(TextSpriteAsset),
      {{".sprite.json"}, [](const std::filesystem::path&, const std::string& resourcePath) -> std::unique_ptr<Object> {
         std::vector<Sprite*> sprites = Sprite::LoadAll(resourcePath);
         // A texture without sprites fails the load, so callers get null and not an asset with
         // nothing to draw.
         if (sprites.empty()) {
           Log::Error("Text sprite atlas \"" + resourcePath + "\" has no sprites");
           return nullptr;
         }
         auto asset = std::make_unique<TextSpriteAsset>();
         std::vector<Ref<Sprite>> refs(sprites.begin(), sprites.end());
         asset->SetSprites(std::move(refs));
         return asset;
       }});
  return true;
}();

auto registerSpriteAsset = Register<TextSpriteAsset>("TextSpriteAsset");

}  // namespace

void LoadTextMaterial(const std::string& path, Ref<Material>& out) { out = Resources::Load<Material>(path); }

void MakeTextMaterial(const Json& desc, const std::string& name, Ref<Material>& out) {
  std::string shaderName = desc.value("shader", std::string("UI/Default"));
  Shader* shader = Shader::Find(shaderName);
  if (!shader) Log::Warning("Text material \"" + name + "\": shader \"" + shaderName + "\" not found; using the default");
  Material* m = Material::Create(shader);
  if (!m) {
    // Clears the handle on failure, so the caller can't go on using a material it held before.
    out.Reset();
    return;
  }
  m->name = name;
  if (auto f = desc.find("floats"); f != desc.end() && f->is_object())
    for (auto& [k, v] : f->items())
      if (v.is_number()) m->SetFloat(k, v.get<float>());
  // Three components give an alpha of 1, so [0, 0, 0] is opaque black; shorter arrays are skipped.
  if (auto c = desc.find("colors"); c != desc.end() && c->is_object())
    for (auto& [k, v] : c->items())
      if (v.is_array() && v.size() >= 3)
        m->SetColor(k, Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.0f));
  out = m;
}

Material* MaterialOf(const Ref<Material>& ref) { return ref.get(); }

Sprite* TextSpriteAsset::GetSprite(int index) const {
  if (index < 0 || index >= spriteCount()) return nullptr;
  return sprites_[index].get();
}

bool TextSpriteAsset::GetGlyph(int index, Rect& uv, float& aspect) const {
  Sprite* s = GetSprite(index);
  if (!s) return false;
  Vector4 r = s->uvRect();
  // uvRect holds two corners, so the size is their difference: (0.25, 0.5, 0.5, 1) gives width
  // 0.25 and height 0.5.
  uv = Rect(r.x, r.y, r.z - r.x, r.w - r.y);
  aspect = s->rect().height > 0 ? s->rect().width / s->rect().height : 1.0f;
  return true;
}

int TextSpriteAsset::IndexOf(const std::string& spriteName) const {
  // The first match wins when names repeat, and empty slots are passed over.
  for (int i = 0; i < spriteCount(); ++i)
    if (sprites_[i] && sprites_[i]->name == spriteName) return i;
  return -1;
}

}  // namespace platform
