/*
 * Packs small fixed textures into shared pages, row by row, and remembers where each one sits.
 * Find is the way in: it screens the texture with Packable, looks for a remembered entry, and
 * otherwise has Allocate reserve room and Copy write the pixels. Failures are remembered too, as
 * an entry with page -1, so that texture is not tried again under the same instance id. Page space
 * is handed out but not taken back: dropping an entry leaves its texels in the page.
 */
#include "platform/render/TextureAtlas.h"

#include <algorithm>
#include <memory>

#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace platform {

bool TextureAtlas::Packable(const Texture* t) {
  if (!t || t->isRenderTexture()) return false;
  const auto& t2 = static_cast<const Texture2D&>(*t);
  if (!t2.packable || t2.wrapMode() != TextureWrapMode::Clamp || t2.filterMode() == FilterMode::Trilinear)
    return false;
  const int w = t2.width(), h = t2.height();
  // Copy indexes the pixels by width and height without bounds checks, so the pixel count must
  // match exactly.
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide &&
         t2.pixelData().size() == static_cast<size_t>(w) * static_cast<size_t>(h);
}

bool TextureAtlas::Allocate(Page& p, int w, int h, int& x, int& y) {
  const int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
  // A full shelf is closed and the next one starts above it. 256-texel images take 260 with
  // padding: three reach x = 780, a fourth would need 1040 and opens a shelf at y = 260.
  if (p.shelfX + pw > kPageSize) {
    p.shelfY += p.shelfHeight;
    p.shelfX = 0;
    p.shelfHeight = 0;
  }
  if (p.shelfY + ph > kPageSize) return false;
  x = p.shelfX + kPadding;
  y = p.shelfY + kPadding;
  p.shelfX += pw;
  // Nothing lies above the open shelf yet, so a taller image may still raise it.
  p.shelfHeight = std::max(p.shelfHeight, ph);
  return true;
}

void TextureAtlas::Copy(const Texture2D& t, Entry& e) {
  Texture2D& page = *pages_[e.page].texture;
  std::vector<Color32> px = page.pixelData();
  const std::vector<Color32>& src = t.pixelData();
  // The image and its edge texels repeated around it, as clamping reads them.
  for (int y = -kPadding; y < e.h + kPadding; ++y) {
    // Clamping the source position makes the border: a 4-texel row is read as 0,0,0,1,2,3,3,3.
    const int sy = std::clamp(y, 0, e.h - 1);
    for (int x = -kPadding; x < e.w + kPadding; ++x) {
      const int sx = std::clamp(x, 0, e.w - 1);
      px[static_cast<size_t>(e.y + y) * kPageSize + static_cast<size_t>(e.x + x)] =
          src[static_cast<size_t>(sy) * e.w + static_cast<size_t>(sx)];
    }
  }
  page.SetPixels32(px);
  page.Apply(false);
  e.version = t.gpuVersion();
}

TextureAtlas::Place TextureAtlas::Find(const Texture* t) {
  if (!Packable(t)) return {};
  const auto& t2 = static_cast<const Texture2D&>(*t);
  auto it = entries_.find(t);
  // Another id at the same address means the old texture is gone and this one must be packed
  // afresh.
  if (it != entries_.end() && it->second.id != t->GetInstanceID()) {
    entries_.erase(it);
    it = entries_.end();
  }
  if (it != entries_.end()) {
    Entry& e = it->second;
    if (e.page < 0) return {};
    if (e.version == t2.gpuVersion()) return e.place;
    // New pixels or sampling: a texture that changes draws on its own from then
    // on (copying it again at every change would cost a page upload a frame).
    e.page = -1;
    return {};
  }
  Entry e;
  e.id = t->GetInstanceID();
  e.w = t2.width();
  e.h = t2.height();
  // Filtering is set for a whole page, so only textures with the same filter mode share one.
  for (size_t p = 0; p < pages_.size() && e.page < 0; ++p)
    if (pages_[p].filter == t2.filterMode() && Allocate(pages_[p], e.w, e.h, e.x, e.y)) e.page = static_cast<int>(p);
  if (e.page < 0 && static_cast<int>(pages_.size()) < kMaxPages) {
    RenderSystem* rs = RenderSystem::Get();
    if (rs) {
      Page p;
      auto tex = std::make_unique<Texture2D>(kPageSize, kPageSize);
      tex->name = "atlas " + std::to_string(pages_.size());
      tex->SetFilterMode(t2.filterMode());
      tex->SetWrapMode(TextureWrapMode::Clamp);
      p.texture = rs->Adopt(std::move(tex));
      p.filter = t2.filterMode();
      if (Allocate(p, e.w, e.h, e.x, e.y)) {
        pages_.push_back(p);
        e.page = static_cast<int>(pages_.size()) - 1;
      }
    }
  }
  if (e.page >= 0) {
    const float inv = 1.0f / static_cast<float>(kPageSize);
    e.place.page = pages_[e.page].texture;
    // A 64x32 image placed first sits at (2, 2): scale (0.0625, 0.03125), offset about 0.00195 on
    // both axes. Coordinates 0..1 thus span the image without its border.
    e.place.scale = {e.w * inv, e.h * inv};
    e.place.offset = {e.x * inv, e.y * inv};
    Copy(t2, e);
  }
  return (entries_[t] = e).place;
}

void TextureAtlas::Forget(const Object* t) {
  auto it = entries_.find(static_cast<const void*>(t));
  if (it != entries_.end() && it->second.id == t->GetInstanceID()) entries_.erase(it);
}

}  // namespace platform
