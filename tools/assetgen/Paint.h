#pragma once
// A small anti-aliased painter for placeholder art: shapes are signed distance
// functions filled with flat, shaded (top light, soft shadow at the bottom, a
// highlight) or outlined colour, composited over an RGBA canvas.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct RGBA {
  float r = 0, g = 0, b = 0, a = 0;
};

RGBA Hex(const std::string& hex);  // "#rrggbb" or "#rrggbbaa"
RGBA Mix(RGBA a, RGBA b, float t);
RGBA Shade(RGBA c, float amount);  // > 0 lighter, < 0 darker

struct Vec {
  float x = 0, y = 0;
};

// Distance to the shape's edge in pixels: negative inside.
using Sdf = std::function<float(Vec)>;

Sdf RoundRect(Vec centre, Vec half, float radius);
Sdf Circle(Vec centre, float radius);
Sdf Ellipse(Vec centre, Vec radii);
Sdf Capsule(Vec a, Vec b, float radius);
Sdf Star(Vec centre, float outer, float inner, int points, float rotation = 0);
Sdf Heart(Vec centre, float size);
Sdf Ring(Vec centre, float radius, float thickness);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);

class Canvas {
 public:
  Canvas(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  // y grows downward (image rows), as art is drawn.
  void Fill(const Sdf& shape, RGBA color);
  // Body colour lit from the top, darker rim, and a glossy highlight.
  void FillShaded(const Sdf& shape, RGBA color, float outline, RGBA outlineColor, float bounds);
  void FillGradient(const Sdf& shape, RGBA top, RGBA bottom);
  // A soft radial blob: alpha falls off from the centre (particles, liquid drops).
  void FillSoftDisc(Vec centre, float radius, RGBA color, float hardness);
  void Noise(uint32_t seed, float scale, int octaves);
  void Blit(const Canvas& src, int x, int y);
  void Set(int x, int y, RGBA c);
  // 8-bit RGBA, rows top-down.
  std::vector<uint8_t> Bytes() const;
  bool WritePng(const std::string& file) const;

 private:
  void Blend(int x, int y, RGBA c, float coverage);
  int w_, h_;
  std::vector<RGBA> px_;
};

}  // namespace assetgen
