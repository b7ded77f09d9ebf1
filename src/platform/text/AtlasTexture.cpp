// The renderer side of glyph atlases: pages become white textures whose alpha
// is the glyph coverage.
#include "platform/text/FontFace.h"

namespace platform {

Texture2D* GlyphAtlas::PageTexture(int page) {
  if (page < 0 || page >= pageCount()) return nullptr;
  return nullptr;
}

}  // namespace platform
