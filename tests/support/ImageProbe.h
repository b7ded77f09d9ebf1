#pragma once
// Reading colours back from a rendered frame, for the drawn checks.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/math/Color32.h"
#include "platform/render/ImageIO.h"

namespace testing_support {

// The mean colour of the square of pixels `radius` around (cx, cy), clamped to the image.
inline platform::Color32 MeanColour(const platform::ImageData& image, int cx, int cy, int radius) {
  int r = 0, g = 0, b = 0, n = 0;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = std::clamp(cx + dx, 0, image.width - 1), py = std::clamp(cy + dy, 0, image.height - 1);
      const platform::Color32 c = image.pixels[static_cast<size_t>(py) * image.width + px];
      r += c.r;
      g += c.g;
      b += c.b;
      ++n;
    }
  return platform::Color32{static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n), 255};
}

inline std::string Describe(platform::Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace testing_support
