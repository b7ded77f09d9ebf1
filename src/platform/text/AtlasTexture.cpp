// The renderer side of glyph atlases: pages become Alpha8 textures (white with
// the glyph coverage as alpha), refreshed when glyphs were added.
#include "platform/render/Texture.h"
#include "platform/text/FontFace.h"

namespace platform {

Texture2D* GlyphAtlas::PageTexture(int page) {
  if (page < 0 || page >= pageCount()) return nullptr;
  Page& p = *pages_[page];
  if (!p.texture) {
    Texture2D* t = Texture2D::Create(p.size, p.size, TextureFormat::Alpha8, false);
    if (!t) return nullptr;
    t->name = face_.familyName() + " glyphs " + std::to_string(page);
    t->SetFilterMode(FilterMode::Bilinear);
    p.texture = t;
    p.dirty = true;
  }
  if (p.dirty) {
    p.texture->LoadRawTextureData(p.alpha);
    p.texture->Apply(false);
    p.dirty = false;
  }
  return p.texture.get();
}

}  // namespace platform
