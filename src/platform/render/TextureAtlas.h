#pragma once
// Small textures packed at run time into shared pages, so that sprites and UI
// images of different textures can share a draw. A texture may be packed when
// its pixels are fixed assets (`Texture2D::packable`: loaded from an image
// file, or a plain colour), it is small, clamps at its edges and has no
// mipmaps. Around each image its edge texels repeat for `kPadding` texels,
// so bilinear lookups at any coordinate in 0..1 read what the texture alone
// reads. Pages never move what they hold; a texture whose pixels or sampling
// change after it was packed draws on its own from then on.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

class Object;
class Texture;
class Texture2D;
enum class FilterMode;

class TextureAtlas {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxSide = 256;
  static constexpr int kPadding = 2;
  static constexpr int kMaxPages = 4;

  // Where a texture sits: texture coordinates map as uv * scale + offset.
  struct Place {
    Texture2D* page = nullptr;  // none: the texture is drawn on its own
    Vector2 scale{1, 1};
    Vector2 offset{0, 0};
    Vector2 Map(Vector2 uv) const { return {uv.x * scale.x + offset.x, uv.y * scale.y + offset.y}; }
  };

  // Whether `t` may be packed at all.
  static bool Packable(const Texture* t);
  // The place of `t`, packed on first use (no page when it may not be or does not fit).
  Place Find(const Texture* t);
  // A texture that is going away (its place is not used again).
  void Forget(const Object* t);
  int pageCount() const { return static_cast<int>(pages_.size()); }

 private:
  struct Entry {
    int id = 0;  // instance id of the texture (addresses are reused)
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;
    uint32_t version = 0;
    Place place;
  };
  struct Page {
    Texture2D* texture = nullptr;
    FilterMode filter;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
  };
  bool Allocate(Page& p, int w, int h, int& x, int& y);
  void Copy(const Texture2D& t, Entry& e);
  std::unordered_map<const void*, Entry> entries_;
  std::vector<Page> pages_;
};

}  // namespace platform
