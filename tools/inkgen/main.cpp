// Draws the colour-fill pictures that ink.json describes (ink_levels.py
// writes it). Each picture is a stack of zones, each a list of shapes; where
// zones overlap the later one wins, so the zones never share a pixel. For
// each picture it writes
//   <name>_Zone<i>  the zone's mask: red 255 inside, 0 outside, exact (point filtered);
//   <name>_Guide    the outlines between zones (and round the edge) on a clear ground;
//   <name>_Preview  the finished picture: every zone in its colour, with the outlines;
// and the round brush the canvas stamps with (and the HUD's rings). Outlines and the preview are
// drawn 2x2 supersampled; masks are not, so a tap and its stamp agree.
//
// usage: lumafox-inkgen LIST.json RESOURCES_DIR STAMP_FILE
//
// Shapes are in units of the picture's side, from the bottom-left corner (y up):
//   {"op": "add"|"sub", "rect": [x0, y0, x1, y1]}
//   {"circle": [cx, cy, r]}  {"ellipse": [cx, cy, rx, ry]}  {"ring": [cx, cy, inner, outer]}
//   {"stripe": [x0, y0, x1, y1, width]}   a capsule between two points
//   {"poly": [x0, y0, x1, y1, ...]}       even-odd filled
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using Rgba = std::array<float, 4>;

Rgba ParseColor(const std::string& s) {
  Rgba c{0, 0, 0, 1};
  if (s.size() < 7 || s[0] != '#') throw std::runtime_error("bad colour " + s);
  for (int i = 0; i < 4 && 1 + 2 * i + 2 <= static_cast<int>(s.size()); ++i)
    c[static_cast<size_t>(i)] = static_cast<float>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f;
  return c;
}

bool InPoly(const std::vector<float>& p, float x, float y) {
  bool in = false;
  const size_t n = p.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// A shape read once from the list.
struct Shape {
  enum Kind { RECT, CIRCLE, ELLIPSE, RING, STRIPE, POLY } kind = RECT;
  bool sub = false;
  std::vector<float> v;
};

Shape ReadShape(const json& s) {
  Shape out;
  out.sub = s.value("op", std::string("add")) == "sub";
  static const std::pair<const char*, Shape::Kind> kinds[] = {{"rect", Shape::RECT},     {"circle", Shape::CIRCLE},
                                                              {"ellipse", Shape::ELLIPSE}, {"ring", Shape::RING},
                                                              {"stripe", Shape::STRIPE}, {"poly", Shape::POLY}};
  for (const auto& [key, kind] : kinds)
    if (s.contains(key)) {
      out.kind = kind;
      out.v = s[key].get<std::vector<float>>();
      return out;
    }
  throw std::runtime_error("unknown shape " + s.dump());
}

bool Inside(const Shape& s, float x, float y) {
  const std::vector<float>& v = s.v;
  switch (s.kind) {
    case Shape::RECT: return x >= v[0] && x < v[2] && y >= v[1] && y < v[3];
    case Shape::CIRCLE: return (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]) < v[2] * v[2];
    case Shape::ELLIPSE: {
      const float dx = (x - v[0]) / v[2], dy = (y - v[1]) / v[3];
      return dx * dx + dy * dy < 1;
    }
    case Shape::RING: {
      const float d = std::sqrt((x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]));
      return d >= v[2] && d < v[3];
    }
    case Shape::STRIPE: {
      const float ex = v[2] - v[0], ey = v[3] - v[1], len2 = ex * ex + ey * ey;
      float t = len2 > 0 ? ((x - v[0]) * ex + (y - v[1]) * ey) / len2 : 0;
      t = std::clamp(t, 0.0f, 1.0f);
      const float dx = x - (v[0] + ex * t), dy = y - (v[1] + ey * t);
      return dx * dx + dy * dy < (v[4] / 2) * (v[4] / 2);
    }
    case Shape::POLY: return InPoly(v, x, y);
  }
  return false;
}

// The zone of each pixel of a w x h grid (-1: none), sampled at pixel centres.
std::vector<int> ZoneMap(const json& zones, int w, int h) {
  std::vector<std::vector<Shape>> shapes;
  for (const json& z : zones) {
    shapes.emplace_back();
    for (const json& s : z["shapes"]) shapes.back().push_back(ReadShape(s));
  }
  std::vector<int> map(static_cast<size_t>(w) * h, -1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      int zone = -1;
      for (size_t z = 0; z < shapes.size(); ++z) {
        bool in = false;
        for (const Shape& s : shapes[z])
          if (Inside(s, u, v)) in = !s.sub;
        if (in) zone = static_cast<int>(z);
      }
      map[static_cast<size_t>(y) * w + x] = zone;
    }
  return map;
}

// Chamfer distance (in pixels) from every pixel to the nearest edge between
// two zones or to the picture's border.
std::vector<float> EdgeDistance(const std::vector<int>& map, int w, int h) {
  const float inf = std::numeric_limits<float>::max() / 4;
  std::vector<float> d(map.size(), inf);
  auto at = [&](int x, int y) { return map[static_cast<size_t>(y) * w + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int z = at(x, y);
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || at(x - 1, y) != z || at(x + 1, y) != z ||
                        at(x, y - 1) != z || at(x, y + 1) != z;
      if (edge) d[static_cast<size_t>(y) * w + x] = 0.5f;
    }
  const float a = 1.0f, b = 1.41421356f;
  auto relax = [&](int x, int y, int dx, int dy, float cost) {
    const int nx = x + dx, ny = y + dy;
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
    float& here = d[static_cast<size_t>(y) * w + x];
    here = std::min(here, d[static_cast<size_t>(ny) * w + nx] + cost);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      relax(x, y, -1, 0, a);
      relax(x, y, 0, -1, a);
      relax(x, y, -1, -1, b);
      relax(x, y, 1, -1, b);
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      relax(x, y, 1, 0, a);
      relax(x, y, 0, 1, a);
      relax(x, y, 1, 1, b);
      relax(x, y, -1, 1, b);
    }
  return d;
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

bool WriteTexture(const fs::path& base, int w, int h, const std::vector<uint8_t>& px, const char* filter) {
  fs::create_directories(base.parent_path());
  std::ofstream f(base.string() + ".texture.json");
  f << R"({"readable": true, "filterMode": ")" << filter << R"(", "wrapMode": "Clamp"})" << "\n";
  if (f && WritePng(base.string() + ".png", w, h, px)) return true;
  std::cerr << "inkgen: cannot write " << base.string() << "\n";
  return false;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool Picture(const json& p, const fs::path& outDir) {
  const std::string name = p["name"].get<std::string>();
  const int w = p["size"][0], h = p["size"][1];
  const json& zones = p["zones"];
  const Rgba outline = ParseColor(p.value("outline", std::string("#2E2A28")));
  const Rgba ground = ParseColor(p.value("background", std::string("#FFFFFF")));
  const float outlineWidth = p.value("outlineWidth", 4.0f);

  // Masks, one exact pixel per canvas pixel.
  const std::vector<int> map = ZoneMap(zones, w, h);
  for (size_t z = 0; z < zones.size(); ++z) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    int inside = 0;
    for (size_t i = 0; i < map.size(); ++i) {
      const bool in = map[i] == static_cast<int>(z);
      px[i * 4] = in ? 255 : 0;
      px[i * 4 + 3] = 255;
      inside += in;
    }
    if (inside == 0) {
      std::cerr << "inkgen: zone " << z << " of " << name << " has no pixel of its own\n";
      return false;
    }
    if (!WriteTexture(outDir / (name + "_Zone" + std::to_string(z)), w, h, px, "Point")) return false;
  }

  std::vector<Rgba> colors;
  for (const json& z : zones) colors.push_back(ParseColor(z["color"]));

  // Outlines and the finished picture, 2x2 supersampled.
  constexpr int ss = 2;
  const int sw = w * ss, sh = h * ss;
  const std::vector<int> fine = ZoneMap(zones, sw, sh);
  const std::vector<float> dist = EdgeDistance(fine, sw, sh);
  const float half = outlineWidth * ss / 2;
  std::vector<uint8_t> guide(static_cast<size_t>(w) * h * 4, 0), preview(guide.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float line = 0;
      Rgba fill{0, 0, 0, 0};
      for (int j = 0; j < ss; ++j)
        for (int i = 0; i < ss; ++i) {
          const size_t k = static_cast<size_t>(y * ss + j) * sw + (x * ss + i);
          const float cover = std::clamp(half + 0.5f - dist[k], 0.0f, 1.0f);
          line += cover;
          const Rgba c = fine[k] < 0 ? ground : colors[static_cast<size_t>(fine[k])];
          for (int ch = 0; ch < 3; ++ch) fill[static_cast<size_t>(ch)] += c[static_cast<size_t>(ch)];
        }
      line /= ss * ss;
      const size_t o = (static_cast<size_t>(y) * w + x) * 4;
      for (int ch = 0; ch < 3; ++ch) {
        const float f = fill[static_cast<size_t>(ch)] / (ss * ss);
        guide[o + ch] = Byte(outline[static_cast<size_t>(ch)]);
        preview[o + ch] = Byte(f * (1 - line) + outline[static_cast<size_t>(ch)] * line);
      }
      guide[o + 3] = Byte(line);
      preview[o + 3] = 255;
    }
  return WriteTexture(outDir / (name + "_Guide"), w, h, guide, "Bilinear") &&
         WriteTexture(outDir / (name + "_Preview"), w, h, preview, "Bilinear");
}

// A white disc with a soft rim, clear outside.
bool Brush(const json& b, const fs::path& outDir) {
  const int n = b["size"];
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
  const float r = n / 2.0f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = x + 0.5f - r, dy = y + 0.5f - r;
      const float a = std::clamp(r - 1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = Byte(a);
    }
  return WriteTexture(outDir / b["name"].get<std::string>(), n, n, px, "Bilinear");
}

// A white ring of `width` pixels touching the image's edge, for frames and timers.
bool Ring(const json& r, const fs::path& outDir) {
  const int n = r["size"];
  const float width = r["width"];
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
  const float outer = n / 2.0f - 1.0f, inner = outer - width;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(std::min(outer - d, d - inner) + 0.5f, 0.0f, 1.0f);
      uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = Byte(a);
    }
  return WriteTexture(outDir / r["name"].get<std::string>(), n, n, px, "Bilinear");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: lumafox-inkgen LIST.json RESOURCES_DIR STAMP_FILE\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    const json list = json::parse(in);
    const fs::path outDir = fs::path(argv[2]) / list["out"].get<std::string>();
    for (const json& p : list["pictures"])
      if (!Picture(p, outDir)) return 1;
    if (!Brush(list["brush"], outDir)) return 1;
    for (const json& r : list.value("rings", json::array()))
      if (!Ring(r, outDir)) return 1;
    std::ofstream(argv[3]) << "ok\n";
  } catch (const std::exception& e) {
    std::cerr << "inkgen: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
