#pragma once
// What the overlay draw list hides of the cameras drawn under it: the whole
// screen (an opaque full-screen quad), or bands across it (an opaque sheet
// over the bottom of the screen), whose pixels no camera needs to draw.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/render/GraphicsDevice.h"

namespace platform {

class Texture;
class Texture2D;
struct UIDrawCommand;

// Whether texels of a texture are all opaque (alpha 255), remembered per
// texture, version and rectangle: the overlay asks the same each frame.
class OpaqueTexels {
 public:
  // Texels x0..x1 and y0..y1 inclusive, row 0 at the bottom; false when the
  // pixels are not on the CPU, and for more than kMaxTexels of them (a big
  // picture drawn at run time would be read again each frame it changes).
  bool Opaque(const Texture2D& t, int x0, int y0, int x1, int y1);
  static constexpr long kMaxTexels = 128 * 128;
  size_t size() const { return known_.size(); }

 private:
  struct Key {
    const Texture2D* texture;
    int32_t id;  // addresses are reused: a gone texture's entries never match again
    uint32_t version;
    int x0, y0, x1, y1;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  static constexpr size_t kMaxKnown = 4096;
  std::unordered_map<Key, bool, KeyHash> known_;
};

// The position of the last overlay command that paints every pixel of a
// screen of `w` x `h` opaque (what comes before it never shows), or none.
// Only a plain quad counts (no texture but `white`, no material).
std::optional<size_t> OverlayCover(const std::vector<UIDrawCommand>& list, const Texture* white, float w, float h);

// The part of a `w` x `h` screen that the overlay leaves to show through:
// everything but the rows covered, edge to edge, by opaque quads from the
// bottom up and from the top down (a sheet over the bottom of the screen).
// None when no such rows are covered; empty when every row is.
std::optional<PixelRect> OverlayOpening(const std::vector<UIDrawCommand>& list, const Texture* white, int w, int h,
                                        OpaqueTexels& texels);

}  // namespace platform
