// Draws the spot-the-differences pictures and marks from a list of flat
// shapes (spot.json, written by spot_levels.py) into the build's resource
// folder, 2x2 supersampled.
//
// usage: lumafox-spotgen LIST.json RESOURCES_DIR STAMP
// Each image: {"path": "Textures/Generated/...", "width": W, "height": H,
//              "background": "#RRGGBB[AA]", "shapes": [...]}, pixels from the
// top-left corner. Shapes: rect (x y w h), circle (x y r), ellipse (x y rx ry),
// ring (x y r width), line (pts x1 y1 x2 y2, width), poly (pts x1 y1 ...,
// even-odd filled); each with "color" "#RRGGBB[AA]".
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<float, 4>;

// Reads pairs of hex digits into 0..1 channels. Without an alpha pair the colour stays opaque, and
// text that is too short or lacks the '#' gives opaque black. "#FF000080" becomes 1, 0, 0 and
// about 0.5.
Rgba ParseColor(const std::string& s) {
  Rgba c{0, 0, 0, 1};
  if (s.size() < 7 || s[0] != '#') return c;
  for (int i = 0; i < 4 && 1 + 2 * i + 2 <= static_cast<int>(s.size()); ++i)
    c[static_cast<size_t>(i)] = static_cast<float>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f;
  return c;
}

// Counts the edges that lie to the right of the point at its height; an odd count means inside.
// `j` starts at the last point, so the outline closes by itself and the list need not repeat its
// first point.
bool InPoly(const std::vector<float>& p, float x, float y) {
  bool in = false;
  const size_t n = p.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
    // One end must be above y and the other not. That skips horizontal edges, which keeps the
    // division away from zero, and counts a corner shared by two edges going the same way once.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Projects the point onto the line and clamps to the segment, which gives drawn lines round ends.
// From (13,4) to the segment (0,0)-(10,0), t is 1.3, clamped to 1, and the distance is 5. A
// segment of zero length acts as a point.
float SegDist(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

// A shape read once from the list, with its box for culling.
struct Shape {
  std::string type;
  float x = 0, y = 0, w = 0, h = 0, r = 0, rx = 0, ry = 0, width = 0;
  std::vector<float> pts;
  Rgba color{0, 0, 0, 1};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Missing numbers become 0. The box has to enclose everything Inside accepts for the type, because
// Draw tests no pixels beyond it apart from a small margin; a new shape type needs a branch in
// both functions.
Shape Read(const nlohmann::json& s) {
  Shape o;
  o.type = s.value("type", "");
  o.x = s.value("x", 0.0f), o.y = s.value("y", 0.0f), o.w = s.value("w", 0.0f), o.h = s.value("h", 0.0f);
  o.r = s.value("r", 0.0f), o.rx = s.value("rx", 0.0f), o.ry = s.value("ry", 0.0f), o.width = s.value("width", 0.0f);
  if (s.contains("pts")) o.pts = s["pts"].get<std::vector<float>>();
  o.color = ParseColor(s.value("color", "#000000"));
  if (o.type == "rect") {
    o.x0 = o.x, o.y0 = o.y, o.x1 = o.x + o.w, o.y1 = o.y + o.h;
  } else if (o.type == "circle" || o.type == "ring") {
    const float e = o.r + o.width * 0.5f;
    o.x0 = o.x - e, o.y0 = o.y - e, o.x1 = o.x + e, o.y1 = o.y + e;
  } else if (o.type == "ellipse") {
    o.x0 = o.x - o.rx, o.y0 = o.y - o.ry, o.x1 = o.x + o.rx, o.y1 = o.y + o.ry;
  } else if (o.pts.size() >= 2) {
    o.x0 = o.x1 = o.pts[0], o.y0 = o.y1 = o.pts[1];
    for (size_t i = 0; i + 1 < o.pts.size(); i += 2) {
      o.x0 = std::min(o.x0, o.pts[i]), o.x1 = std::max(o.x1, o.pts[i]);
      o.y0 = std::min(o.y0, o.pts[i + 1]), o.y1 = std::max(o.y1, o.pts[i + 1]);
    }
    // Half the stroke lies on either side of the points, so the box grows by that much.
    const float e = o.width * 0.5f;
    o.x0 -= e, o.y0 -= e, o.x1 += e, o.y1 += e;
  }
  return o;
}

// Tests one sample point in image coordinates. Rectangles leave out their right and bottom edges,
// so two that touch never both claim a sample. An unknown type matches nothing.
bool Inside(const Shape& s, float x, float y) {
  if (s.type == "rect") return x >= s.x && x < s.x + s.w && y >= s.y && y < s.y + s.h;
  if (s.type == "circle") return std::hypot(x - s.x, y - s.y) <= s.r;
  if (s.type == "ellipse") {
    // A radius of 0 makes this infinite or NaN; both fail the comparison, so such an ellipse draws
    // nothing.
    const float u = (x - s.x) / s.rx, v = (y - s.y) / s.ry;
    return u * u + v * v <= 1.0f;
  }
  // The band is centred on the radius: r 20 with width 4 covers 18 to 22.
  if (s.type == "ring") return std::abs(std::hypot(x - s.x, y - s.y) - s.r) <= s.width * 0.5f;
  if (s.type == "line")
    return s.pts.size() >= 4 && SegDist(x, y, s.pts[0], s.pts[1], s.pts[2], s.pts[3]) <= s.width * 0.5f;
  if (s.type == "poly") return InPoly(s.pts, x, y);
  return false;
}

// Paints the shapes in list order, later ones over earlier ones. Returns false for a size that is
// not positive or when the PNG cannot be written.
bool Draw(const nlohmann::json& img, const std::filesystem::path& out) {
  const int w = img.value("width", 0), h = img.value("height", 0);
  if (w <= 0 || h <= 0) return false;
  std::vector<Rgba> px(static_cast<size_t>(w * h), ParseColor(img.value("background", "#00000000")));
  for (const auto& js : img["shapes"]) {
    const Shape s = Read(js);
    const Rgba c = s.color;
    // Clips the box to the image with a pixel to spare; the upper bounds are exclusive. A shape
    // wholly outside gives an empty range.
    const int xa = std::max(0, static_cast<int>(std::floor(s.x0)) - 1), xb = std::min(w, static_cast<int>(std::ceil(s.x1)) + 1);
    const int ya = std::max(0, static_cast<int>(std::floor(s.y0)) - 1), yb = std::min(h, static_cast<int>(std::ceil(s.y1)) + 1);
    for (int y = ya; y < yb; ++y)
      for (int x = xa; x < xb; ++x) {
        // Samples sit at 0.25 and 0.75 in both directions. Two hits of four halve the shape's
        // alpha, which smooths its edge.
        int hits = 0;
        for (int k = 0; k < 4; ++k)
          if (Inside(s, static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(k % 2),
                     static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(k / 2)))
            ++hits;
        if (!hits) continue;
        const float a = c[3] * static_cast<float>(hits) / 4.0f;
        Rgba& d = px[static_cast<size_t>(y * w + x)];
        // Source-over blending with colours not premultiplied, hence the division by the new
        // alpha. Opaque red at half coverage on a clear background stays full red with alpha 0.5
        // instead of darkening.
        const float outA = a + d[3] * (1 - a);
        for (int i = 0; i < 3; ++i)
          d[static_cast<size_t>(i)] =
              outA > 0 ? (c[static_cast<size_t>(i)] * a + d[static_cast<size_t>(i)] * d[3] * (1 - a)) / outA : 0;
        d[3] = outA;
      }
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(w * h * 4));
  for (size_t i = 0; i < px.size(); ++i)
    for (size_t j = 0; j < 4; ++j) bytes[i * 4 + j] = static_cast<uint8_t>(std::lround(std::clamp(px[i][j], 0.0f, 1.0f) * 255));
  // stbi_write_png opens the file but makes no folders.
  std::filesystem::create_directories(out.parent_path());
  return stbi_write_png(out.string().c_str(), w, h, 4, bytes.data(), w * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: lumafox-spotgen LIST.json RESOURCES_DIR STAMP\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
  if (list.is_discarded() || !list.contains("images")) {
    std::cerr << "spotgen: " << argv[1] << " is not a picture list\n";
    return 1;
  }
  for (const auto& img : list["images"]) {
    // The list gives paths without an extension: "a/b" becomes a/b.png under the resource folder.
    const std::filesystem::path out = std::filesystem::path(argv[2]) / (img.value("path", "") + ".png");
    if (!Draw(img, out)) {
      std::cerr << "spotgen: could not draw " << img.value("path", "?") << "\n";
      return 1;
    }
  }
  // Written last, so a picture that fails leaves the stamp as it was.
  std::ofstream(argv[3]) << "ok\n";
  return 0;
}
