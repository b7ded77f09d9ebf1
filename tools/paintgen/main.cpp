// Writes the paint regions and brushes a list describes: exact masks (red 255
// inside the region, 0 outside, no anti-aliasing, so the block count and the
// picture agree) and brushes (white where they paint, clear elsewhere), each a
// PNG with a sidecar that keeps it readable and point-filtered.
//
// usage: lumafox-paintgen LIST.json RESOURCES_DIR STAMP_FILE
//
// Shapes are in units of the texture's side, from the bottom-left corner (y up):
//   {"op": "add"|"sub", "rect": [x0, y0, x1, y1]}
//   {"op": "add"|"sub", "circle": [cx, cy, r]}
//   {"op": "add"|"sub", "ring": [cx, cy, inner, outer]}
//   {"op": "add"|"sub", "stripe": [x0, y0, x1, y1, width]}   a capsule between two points
//   {"op": "add"|"sub", "polygon": [[x, y], ...]}            a closed outline (even-odd rule)
// "op": "and" keeps only what is inside both the region so far and the shape.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

bool Inside(const json& s, float x, float y) {
  auto v = [&](const char* k, int i) { return s[k][i].get<float>(); };
  if (s.contains("rect")) return x >= v("rect", 0) && x < v("rect", 2) && y >= v("rect", 1) && y < v("rect", 3);
  if (s.contains("circle")) {
    const float dx = x - v("circle", 0), dy = y - v("circle", 1), r = v("circle", 2);
    return dx * dx + dy * dy < r * r;
  }
  if (s.contains("ring")) {
    const float dx = x - v("ring", 0), dy = y - v("ring", 1);
    const float d = std::sqrt(dx * dx + dy * dy);
    return d >= v("ring", 2) && d < v("ring", 3);
  }
  if (s.contains("stripe")) {
    const float ax = v("stripe", 0), ay = v("stripe", 1), bx = v("stripe", 2), by = v("stripe", 3);
    const float w = v("stripe", 4);
    const float ex = bx - ax, ey = by - ay, len2 = ex * ex + ey * ey;
    float t = len2 > 0 ? ((x - ax) * ex + (y - ay) * ey) / len2 : 0;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    const float dx = x - (ax + ex * t), dy = y - (ay + ey * t);
    return dx * dx + dy * dy < (w / 2) * (w / 2);
  }
  if (s.contains("polygon")) {
    // Outlines have hundreds of points: read each once, not per pixel.
    static std::map<const json*, std::vector<float>> cache;
    std::vector<float>& c = cache[&s];
    if (c.empty()) {
      // Its box first (x0, y0, x1, y1), then the points.
      c = {1e9f, 1e9f, -1e9f, -1e9f};
      for (const json& q : s["polygon"]) {
        const float qx = q[0].get<float>(), qy = q[1].get<float>();
        c.push_back(qx);
        c.push_back(qy);
        c[0] = std::fmin(c[0], qx), c[1] = std::fmin(c[1], qy);
        c[2] = std::fmax(c[2], qx), c[3] = std::fmax(c[3], qy);
      }
    }
    if (x < c[0] || y < c[1] || x > c[2] || y > c[3]) return false;
    const float* p = c.data() + 4;
    const size_t count = c.size() - 4;
    bool in = false;
    const size_t n = count / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  }
  throw std::runtime_error("unknown shape " + s.dump());
}

// Rows are written top first, as PNG files hold them; y counts from the bottom.
bool WritePng(const fs::path& file, int w, int h, const std::vector<uint8_t>& rgbaBottomUp) {
  std::vector<uint8_t> top(rgbaBottomUp.size());
  for (int y = 0; y < h; ++y)
    std::copy_n(&rgbaBottomUp[static_cast<size_t>(y) * w * 4], static_cast<size_t>(w) * 4,
                &top[static_cast<size_t>(h - 1 - y) * w * 4]);
  fs::create_directories(file.parent_path());
  return stbi_write_png(file.string().c_str(), w, h, 4, top.data(), w * 4) != 0;
}

bool WriteSidecar(const fs::path& base) {
  std::ofstream f(base.string() + ".texture.json");
  f << R"({"readable": true, "filterMode": "Point", "wrapMode": "Clamp"})" << "\n";
  return static_cast<bool>(f);
}

bool Mask(const json& m, const fs::path& outDir, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  int inside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      bool in = false;
      for (const json& s : m["shapes"]) {
        const std::string op = s.value("op", std::string("add"));
        if (op == "and")
          in = in && Inside(s, u, v);
        else if (Inside(s, u, v))
          in = op != "sub";
      }
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = in ? 255 : 0;
      p[3] = 255;
      inside += in;
    }
  const std::string name = m["name"].get<std::string>();
  // A cover over the rest of a piece may be empty (the layer is the whole
  // piece); a region to paint may not.
  if (inside == 0 && !m.value("mayBeEmpty", false)) {
    std::cerr << "paintgen: mask " << name << " has no pixel inside its region\n";
    return false;
  }
  const fs::path base = outDir / name;
  return WritePng(base.string() + ".png", w, h, px) && WriteSidecar(base);
}

bool Brush(const json& b, const fs::path& outDir) {
  const int w = b["size"][0], h = b["size"][1];
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  const float rx = w / 2.0f, ry = h / 2.0f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = (x + 0.5f - rx) / rx, dy = (y + 0.5f - ry) / ry;
      if (dx * dx + dy * dy >= 1.0f) continue;
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  const fs::path base = outDir / b["name"].get<std::string>();
  return WritePng(base.string() + ".png", w, h, px) && WriteSidecar(base);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: lumafox-paintgen LIST.json RESOURCES_DIR STAMP_FILE\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    const json list = json::parse(in);
    const fs::path outDir = fs::path(argv[2]) / list["out"].get<std::string>();
    for (const json& set : list["masks"]) {
      const int w = set["size"][0], h = set["size"][1];
      for (const json& m : set["items"])
        if (!Mask(m, outDir, w, h)) return 1;
    }
    for (const json& b : list["brushes"])
      if (!Brush(b, outDir)) return 1;
    std::ofstream(argv[3]) << "ok\n";
  } catch (const std::exception& e) {
    std::cerr << "paintgen: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
