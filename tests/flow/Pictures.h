#pragma once
// Looking at the game's pictures in tests: how far two pictures of the same
// screen differ, how much of a picture is one colour or near black, and
// pictures shrunk to keep in the tree.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/render/ImageIO.h"

namespace flow_pictures {

using platform::Color32;
using platform::ImageData;

// A pixel counts as changed when its channels differ by more than this in sum.
inline constexpr int kChangedPixel = 60;

// The share of pixels that changed between two pictures of one size (1 when
// the sizes differ).
inline double ChangedShare(const ImageData& a, const ImageData& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const Color32 p = a.pixels[i], q = b.pixels[i];
    if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > kChangedPixel) ++changed;
  }
  return static_cast<double>(changed) / static_cast<double>(a.pixels.size());
}

// The share of near-black pixels.
inline double NearBlackShare(const ImageData& image) {
  if (image.pixels.empty()) return 0.0;
  size_t dark = 0;
  for (const Color32& c : image.pixels)
    if (c.r < 28 && c.g < 28 && c.b < 28) ++dark;
  return static_cast<double>(dark) / static_cast<double>(image.pixels.size());
}

// The share of the picture taken by its commonest colour (colours counted
// in steps of 16 per channel, so shading of one colour counts as one).
inline double CommonestColourShare(const ImageData& image) {
  if (image.pixels.empty()) return 1.0;
  std::map<int, size_t> counts;
  size_t most = 0;
  for (const Color32& c : image.pixels) most = std::max(most, ++counts[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)]);
  return static_cast<double>(most) / static_cast<double>(image.pixels.size());
}

// How many colours (in the same steps) each hold at least 1 % of the picture.
inline int ColoursOverOnePercent(const ImageData& image) {
  std::map<int, size_t> counts;
  for (const Color32& c : image.pixels) ++counts[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)];
  int n = 0;
  for (const auto& [colour, count] : counts)
    if (count * 100 >= image.pixels.size()) ++n;
  return n;
}

// A picture that is mostly one colour where `colourful`, the same screen, has
// colours: its commonest colour takes far more of it, or far more of it is
// near black. Empty when it is fine, else what is wrong.
inline std::string LosesItsColours(const ImageData& picture, const ImageData& colourful) {
  const double common = CommonestColourShare(picture), expected = CommonestColourShare(colourful);
  if (common > 0.6 && common > expected + 0.15)
    return "one colour covers " + std::to_string(static_cast<int>(common * 100)) + " % of it, against " +
           std::to_string(static_cast<int>(expected * 100)) + " %";
  const double dark = NearBlackShare(picture), expectedDark = NearBlackShare(colourful);
  if (dark > expectedDark + 0.03)
    return std::to_string(static_cast<int>(dark * 1000) / 10.0).substr(0, 4) + " % of it is near black, against " +
           std::to_string(static_cast<int>(expectedDark * 1000) / 10.0).substr(0, 4) + " %";
  return {};
}

// The picture shrunk by `factor` in each direction (each pixel the mean of its block).
inline ImageData Shrunk(const ImageData& image, int factor) {
  ImageData out;
  out.width = image.width / factor;
  out.height = image.height / factor;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) {
          const Color32 c = image.pixels[static_cast<size_t>(y * factor + dy) * image.width + (x * factor + dx)];
          r += c.r, g += c.g, b += c.b;
        }
      const int n = factor * factor;
      out.pixels[static_cast<size_t>(y) * out.width + x] = Color32{static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n),
                                                                   static_cast<uint8_t>(b / n), 255};
    }
  return out;
}

}  // namespace flow_pictures
