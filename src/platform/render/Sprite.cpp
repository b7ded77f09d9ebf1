/*
 * Turns texture files into sprites: rectangles with a pivot, border and scale, cut as a JSON
 * sidecar says. Sprites get their values from Init, and those read from files first pass through
 * ReadDefs, which gives back at least one definition. The resource loader registered here uses the
 * first definition, while LoadAll makes a sprite for each and keeps the set in the render system's
 * spriteSheets, keyed by path. Create and LoadAll hand their sprites to the render system through
 * Adopt and return plain pointers, so both need a running RenderSystem.
 */
#include "platform/render/Sprite.h"

#include <fstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/render/RenderSystem.h"

namespace platform {

namespace {

struct SpriteDef {
  std::string name;
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  Vector4 border;
  float ppu = 100.0f;
};

// Entries before a bad one are already written to out when this returns false, so callers use out
// only on true.
bool Floats(const Json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

// The sprite definitions of a texture file: the sidecar's list, or the whole texture.
std::vector<SpriteDef> ReadDefs(const std::filesystem::path& image, const Texture2D& tex) {
  std::vector<SpriteDef> defs;
  std::filesystem::path side = image;
  side.replace_extension(".sprite.json");
  // Declared outside the try so that the whole-texture fallback below still gets the sidecar's
  // scale when the sidecar lists no usable sprite.
  float ppu = 100.0f;
  std::ifstream in(side, std::ios::binary);
  if (in) {
    try {
      Json j = Json::parse(in);
      ppu = j.value("pixelsPerUnit", 100.0f);
      if (ppu <= 0) ppu = 100.0f;
      if (j.contains("sprites") && j["sprites"].is_array()) {
        for (auto& s : j["sprites"]) {
          SpriteDef d;
          d.ppu = s.value("pixelsPerUnit", ppu);
          // The default number counts accepted sprites, not list positions: if the second entry of
          // "sheet" is rejected, an unnamed third one becomes "sheet_1".
          d.name = s.value("name", image.stem().string() + "_" + std::to_string(defs.size()));
          float r[4];
          if (!s.contains("rect") || !Floats(s["rect"], r, 4)) {
            Log::Error(side.string() + ": sprite \"" + d.name + "\" needs \"rect\": [x, y, w, h]");
            continue;
          }
          d.rect = Rect(r[0], r[1], r[2], r[3]);
          // Edges may touch the texture's border: in a texture 64 wide, x 32 with width 32 ends at
          // 64 and passes.
          if (d.rect.xMax() > tex.width() || d.rect.yMax() > tex.height() || d.rect.x < 0 || d.rect.y < 0) {
            Log::Error(side.string() + ": sprite \"" + d.name + "\" lies outside the texture");
            continue;
          }
          float p[2];
          if (s.contains("pivot") && Floats(s["pivot"], p, 2)) d.pivot = {p[0], p[1]};
          float b[4];
          if (s.contains("border") && Floats(s["border"], b, 4)) d.border = {b[0], b[1], b[2], b[3]};
          defs.push_back(d);
        }
      }
    } catch (const std::exception& e) {
      // Sprites pushed before the exception stay in defs; the fallback applies only if there were
      // none.
      Log::Error(side.string() + ": not valid JSON: " + e.what());
    }
  }
  if (defs.empty()) {
    SpriteDef d;
    d.name = image.stem().string();
    d.rect = Rect(0, 0, static_cast<float>(tex.width()), static_cast<float>(tex.height()));
    d.ppu = ppu;
    defs.push_back(d);
  }
  return defs;
}


// Runs during static initialisation; the constant exists only to make that happen. The texture is
// loaded by the same resource path, and defs[0] needs no check because ReadDefs never returns an
// empty list.
const int kRegisterSpriteLoader = [] {
  ResourceLoaders::Get().Add(
      typeid(Sprite),
      {{".png", ".jpg", ".jpeg"}, [](const std::filesystem::path& file, const std::string& path) -> std::unique_ptr<Object> {
         Texture2D* tex = Resources::Load<Texture2D>(path);
         if (!tex) return nullptr;
         auto defs = ReadDefs(file, *tex);
         auto s = std::make_unique<Sprite>();
         s->Init(tex, defs[0].rect, defs[0].pivot, defs[0].ppu, defs[0].border);
         s->name = defs[0].name;
         return s;
       }});
  return 0;
}();

}  // namespace

static auto kSpriteType = Register<Sprite>("Sprite");

void Sprite::Init(Texture2D* texture, Rect rect, Vector2 pivot, float ppu, Vector4 border) {
  texture_ = texture;
  rect_ = rect;
  pivot_ = pivot;
  // Keeps the divisor in bounds() positive, also for a sprite whose own pixelsPerUnit in the
  // sidecar is zero or negative.
  pixelsPerUnit_ = ppu > 0 ? ppu : 100.0f;
  border_ = border;
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, Vector4 border) {
  RenderSystem* rs = RenderSystem::Get();
  if (!rs) return nullptr;
  auto s = std::make_unique<Sprite>();
  s->Init(texture, rect, pivot, pixelsPerUnit, border);
  if (texture) s->name = texture->name;
  return rs->Adopt(std::move(s));
}

// Gives the cached sprites when all are still there, else builds the whole sheet anew. Returns an
// empty list without a render system or engine, or when the texture can't be loaded.
std::vector<Sprite*> Sprite::LoadAll(const std::string& texturePath) {
  std::vector<Sprite*> out;
  RenderSystem* rs = RenderSystem::Get();
  Engine* e = Engine::Current();
  if (!rs || !e) return out;
  auto& sheet = rs->spriteSheets[texturePath];
  bool alive = !sheet.empty();
  // One dead reference is enough to drop the sheet, so a rebuild also replaces the sprites that
  // were still alive.
  for (auto& r : sheet) alive = alive && r;
  if (!alive) {
    sheet.clear();
    Texture2D* tex = Resources::Load<Texture2D>(texturePath);
    auto file = e->resources().Locate(texturePath, {".png", ".jpg", ".jpeg"});
    // The sheet stays empty here, so the next call tries the load again.
    if (!tex || !file) return out;
    for (auto& d : ReadDefs(*file, *tex)) {
      auto s = std::make_unique<Sprite>();
      s->Init(tex, d.rect, d.pivot, d.ppu, d.border);
      s->name = d.name;
      sheet.emplace_back(rs->Adopt(std::move(s)));
    }
  }
  for (auto& r : sheet) out.push_back(r.get());
  return out;
}

// Searches in file order, so the first of several sprites with one name wins.
Sprite* Sprite::Find(const std::string& texturePath, const std::string& spriteName) {
  for (Sprite* s : LoadAll(texturePath))
    if (s->name == spriteName) return s;
  return nullptr;
}

Bounds Sprite::bounds() const {
  Vector2 size{rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_};
  // The pivot is the local origin, so the centre is its offset from there: a 200x100 rect at 100
  // pixels per unit with pivot (0, 0) gives size (2, 1) and centre (1, 0.5).
  Vector2 centre{(0.5f - pivot_.x) * size.x, (0.5f - pivot_.y) * size.y};
  return Bounds(Vector3(centre.x, centre.y, 0), Vector3(size.x, size.y, 0));
}

Vector4 Sprite::uvRect() const {
  Texture2D* t = texture_.get();
  // Avoids a division by zero. Otherwise a rect (32, 0, 32, 64) in a 128x64 texture gives (0.25,
  // 0, 0.5, 1).
  if (!t || t->width() <= 0 || t->height() <= 0) return {0, 0, 1, 1};
  float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
  return {rect_.x / w, rect_.y / h, rect_.xMax() / w, rect_.yMax() / h};
}

}  // namespace platform
