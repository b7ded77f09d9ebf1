/*
 * Paints images in memory from mathematical shapes and writes them as PNG files. A shape is a
 * function giving a point's signed distance to its edge in pixels, negative inside, with y growing
 * downward; shapes are built by the functions below and combined into new ones. The canvas
 * evaluates a shape at each pixel's centre, turns the distance into coverage for smooth edges and
 * blends the colour in. Colours stay floating point with separate alpha until they are converted
 * to bytes for writing.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace assetgen {

namespace {
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Len(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
constexpr float kPi = 3.14159265358979f;
}  // namespace

// The first character is skipped unchecked as the leading sign. Fewer than seven characters give
// opaque white; nine add alpha, so "#ff000080" is red with alpha 128/255, about 0.5.
RGBA Hex(const std::string& hex) {
  unsigned r = 255, g = 255, b = 255, a = 255;
  if (hex.size() >= 7) std::sscanf(hex.c_str() + 1, "%02x%02x%02x", &r, &g, &b);
  if (hex.size() >= 9) std::sscanf(hex.c_str() + 7, "%02x", &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// t is not clamped, so values outside 0..1 run past the two colours.
RGBA Mix(RGBA a, RGBA b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Positive amounts go toward white, negative ones toward black. The target takes the colour's own
// alpha, so shading does not change transparency.
RGBA Shade(RGBA c, float amount) {
  return amount >= 0 ? Mix(c, {1, 1, 1, c.a}, amount) : Mix(c, {0, 0, 0, c.a}, -amount);
}

// half includes the rounded corners. With half {10, 5} and r 2, a point 12 to the right of the
// centre gives qx = 4 and qy = -3, so the distance is 4 + 0 - 2 = 2.
Sdf RoundRect(Vec c, Vec half, float r) {
  return [=](Vec p) {
    float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
  };
}

Sdf Circle(Vec c, float r) {
  return [=](Vec p) { return Len(Sub(p, c)) - r; };
}

Sdf Ellipse(Vec c, Vec radii) {
  return [=](Vec p) {
    // A cheap approximation, fine at art sizes.
    float x = (p.x - c.x) / radii.x, y = (p.y - c.y) / radii.y;
    // Exact along the shorter axis only. With radii 20 and 10, a point 10 beyond the long end has
    // k = 1.5 and yields 5, so edges there come out softer.
    float k = std::sqrt(x * x + y * y);
    return (k - 1.0f) * std::min(radii.x, radii.y);
  };
}

Sdf Capsule(Vec a, Vec b, float r) {
  return [=](Vec p) {
    Vec pa = Sub(p, a), ba = Sub(b, a);
    // h is the place along the segment nearest to p, held between its ends, which makes the caps
    // round. The two ends must differ, because the squared length is the divisor.
    float h = Clamp01((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y));
    return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - r;
  };
}

Sdf Star(Vec c, float outer, float inner, int points, float rotation) {
  return [=](Vec p) {
    // Distance to a polygon of 2 * points vertices, alternating radii.
    int n = points * 2;
    std::vector<Vec> v(n);
    for (int i = 0; i < n; ++i) {
      // Starts at the top, since y grows downward, and moves on half a point each time: 36 degrees
      // for five points.
      float ang = rotation - kPi / 2 + kPi * i / points;
      float rr = (i % 2 == 0) ? outer : inner;
      v[i] = {c.x + std::cos(ang) * rr, c.y + std::sin(ang) * rr};
    }
    float d = 1e9f;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      Vec e = Sub(v[j], v[i]), w = Sub(p, v[i]);
      // Nearest place on this edge, clamped so that it does not run past a corner.
      float t = Clamp01((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y));
      d = std::min(d, Len({w.x - e.x * t, w.y - e.y * t}));
      // Counts the edges crossed by a ray to the right; an odd number means inside. Comparing one
      // end with > and the other the same way counts a shared corner once and skips level edges,
      // whose height would be a zero divisor.
      if (((v[i].y > p.y) != (v[j].y > p.y)) && (p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x))
        inside = !inside;
    }
    return inside ? -d : d;
  };
}

Sdf Heart(Vec c, float s) {
  Sdf left = Circle({c.x - s * 0.25f, c.y - s * 0.12f}, s * 0.28f);
  Sdf right = Circle({c.x + s * 0.25f, c.y - s * 0.12f}, s * 0.28f);
  Sdf tip = [=](Vec p) {
    // A downward triangle under the two lobes.
    float x = std::fabs(p.x - c.x), y = p.y - c.y;
    float top = -s * 0.12f, bottom = s * 0.45f, halfW = s * 0.5f;
    if (y < top) return top - y + std::max(0.0f, x - halfW);
    // The half width shrinks evenly from the top to the point. With s = 100 the triangle runs from
    // -12 to 45, so at y = 16.5 half of 50 is left, 25.
    float allowed = halfW * (bottom - y) / (bottom - top);
    float dx = x - allowed;
    // The sideways overshoot is longer than the true distance to the slanted side, so it is scaled
    // down to roughly match.
    return std::max(dx * 0.7f, y - bottom);
  };
  return Union(Union(left, right), tip);
}

// r is the middle of the band and t its full width: r 10 and t 4 cover 8 to 12.
Sdf Ring(Vec c, float r, float t) {
  return [=](Vec p) { return std::fabs(Len(Sub(p, c)) - r) - t * 0.5f; };
}

Sdf Union(Sdf a, Sdf b) {
  return [=](Vec p) { return std::min(a(p), b(p)); };
}
// Negating b swaps its inside and outside, which leaves the part of a that b does not cover.
Sdf Subtract(Sdf a, Sdf b) {
  return [=](Vec p) { return std::max(a(p), -b(p)); };
}
Sdf Intersect(Sdf a, Sdf b) {
  return [=](Vec p) { return std::max(a(p), b(p)); };
}

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}

// Lays a colour over the pixel that is there; positions off the canvas are ignored. Dividing by
// the combined alpha keeps the colour at full strength: on an empty pixel, half coverage stores
// the unchanged colour with half alpha.
void Canvas::Blend(int x, int y, RGBA c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float a = Clamp01(c.a * coverage);
  if (a <= 0) return;
  RGBA& d = px_[static_cast<size_t>(y) * w_ + x];
  float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  // Alpha is written last because the three lines above still need the old value.
  d.a = outA;
}

void Canvas::Fill(const Sdf& shape, RGBA color) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float d = shape({x + 0.5f, y + 0.5f});
      // Full half a pixel inside the edge, 0.5 on it and nothing half a pixel outside.
      float cov = Clamp01(0.5f - d);
      if (cov > 0) Blend(x, y, color, cov);
    }
}

void Canvas::FillGradient(const Sdf& shape, RGBA top, RGBA bottom) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float d = shape({x + 0.5f, y + 0.5f});
      float cov = Clamp01(0.5f - d);
      // The gradient runs over the height of the canvas, not of the shape. The lower limit of 1
      // avoids a zero divisor on a canvas one pixel high.
      if (cov > 0) Blend(x, y, Mix(top, bottom, static_cast<float>(y) / std::max(1, h_ - 1)), cov);
    }
}

// bounds is the shape's rough size in pixels; it sets the width of the dark rim and the size of
// the gloss, and 0 leaves the gloss out.
void Canvas::FillShaded(const Sdf& shape, RGBA color, float outline, RGBA outlineColor, float bounds) {
  // Find the shape's vertical extent for the light gradient.
  int top = h_, bottom = 0;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; x += 2)
      if (shape({x + 0.5f, y + 0.5f}) < 0) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // At least 1, so a flat shape or one that covers no sampled pixel does not lead to a division by
  // zero.
  float span = std::max(1.0f, static_cast<float>(bottom - top));
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float d = shape({x + 0.5f, y + 0.5f});
      float cov = Clamp01(0.5f - d);
      if (cov <= 0) continue;
      float t = (y - top) / span;  // 0 top .. 1 bottom
      // From 0.18 lighter at the top, through the plain colour in the middle, to 0.18 darker at
      // the bottom.
      RGBA c = Shade(color, 0.18f - 0.36f * t);
      // Inner rim darkening toward the edge.
      float rim = Clamp01(1.0f + d / std::max(2.0f, bounds * 0.08f));
      // The rim is strongest at the edge and fades out inward, over 8 pixels when bounds is 100
      // and never less than 2.
      c = Shade(c, -0.18f * rim);
      // The outline lies inside the shape, so it does not make it larger.
      if (outline > 0 && d > -outline) c = Mix(c, outlineColor, Clamp01((d + outline) * 1.0f + 0.5f));
      Blend(x, y, c, cov);
    }
  // Gloss: a soft white ellipse near the top-left of the shape.
  if (bounds > 0) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        float d = shape({x + 0.5f, y + 0.5f});
        // Keeps the gloss clear of the outline and the soft edge.
        if (d > -outline - 1.5f) continue;
        // Placed across by the canvas width but down by the shape's own extent, so it suits shapes
        // centred from left to right.
        float gx = (x - (w_ * 0.36f)) / (bounds * 0.22f), gy = (y - (top + span * 0.2f)) / (bounds * 0.1f);
        float g = 1.0f - (gx * gx + gy * gy);
        if (g > 0) Blend(x, y, {1, 1, 1, 0.45f}, Clamp01(g * 2.0f));
      }
  }
}

void Canvas::FillSoftDisc(Vec c, float r, RGBA color, float hardness) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float d = Len({x + 0.5f - c.x, y + 0.5f - c.y}) / r;
      if (d >= 1) continue;
      // hardness is the solid share of the radius. At 1 the first branch takes all remaining
      // pixels, so the division by zero is not reached.
      float a = d < hardness ? 1.0f : 1.0f - (d - hardness) / (1.0f - hardness);
      a = a * a * (3 - 2 * a);
      Blend(x, y, color, a);
    }
}

// Overwrites the whole canvas with opaque grey noise that repeats without a seam. It needs at
// least one octave, or total stays 0.
void Canvas::Noise(uint32_t seed, float scale, int octaves) {
  // Depends on seed and position only, so the same seed gives the same picture; the result lies in
  // 0..1.
  auto hash = [seed](int x, int y) {
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 374761393u) ^ (static_cast<uint32_t>(y) * 668265263u);
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
  };
  auto smooth = [&](float x, float y, int period) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Wraps grid points into the period, negative ones too: with period 4, 4 becomes 0 and -1
    // becomes 3. This is what joins opposite edges.
    auto at = [&](int i, int j) { return hash(((i % period) + period) % period, ((j % period) + period) % period); };
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
  };
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float v = 0, amp = 0.5f, total = 0;
      float f = scale;
      for (int o = 0; o < octaves; ++o) {
        // Rounded to a whole number so that complete cells fit across the canvas; a fraction would
        // break the seam.
        int period = std::max(1, static_cast<int>(std::lround(f)));
        v += amp * smooth(x * period / static_cast<float>(w_), y * period / static_cast<float>(h_), period);
        total += amp;
        amp *= 0.5f;
        f *= 2;
      }
      // Three octaves add up to a weight of 0.875; dividing by it brings the value back to 0..1.
      v /= total;
      px_[static_cast<size_t>(y) * w_ + x] = {v, v, v, 1};
    }
}

// Copies without blending, so transparent source pixels also replace what was there. Parts beyond
// the canvas are cut off, and offsets may be negative.
void Canvas::Blit(const Canvas& src, int ox, int oy) {
  for (int y = 0; y < src.h_; ++y)
    for (int x = 0; x < src.w_; ++x) {
      int tx = ox + x, ty = oy + y;
      if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
      px_[static_cast<size_t>(ty) * w_ + tx] = src.px_[static_cast<size_t>(y) * src.w_ + x];
    }
}

void Canvas::Set(int x, int y, RGBA c) {
  if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * w_ + x] = c;
}

std::vector<uint8_t> Canvas::Bytes() const {
  std::vector<uint8_t> out(px_.size() * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    out[i * 4 + 0] = static_cast<uint8_t>(Clamp01(px_[i].r) * 255.0f + 0.5f);
    out[i * 4 + 1] = static_cast<uint8_t>(Clamp01(px_[i].g) * 255.0f + 0.5f);
    out[i * 4 + 2] = static_cast<uint8_t>(Clamp01(px_[i].b) * 255.0f + 0.5f);
    out[i * 4 + 3] = static_cast<uint8_t>(Clamp01(px_[i].a) * 255.0f + 0.5f);
  }
  return out;
}

bool Canvas::WritePng(const std::string& file) const {
  std::vector<uint8_t> bytes = Bytes();
  // The last argument is the length of a row in bytes. A file that cannot be written gives false.
  return stbi_write_png(file.c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
}

}  // namespace assetgen
