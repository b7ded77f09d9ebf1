#include "platform/render/OverlayCover.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/render/Texture.h"
#include "platform/render/UIDraw.h"

namespace platform {

namespace {

// An axis-aligned rectangle drawn as two triangles: four distinct vertices,
// each at its own corner of their box, the triangles sharing a diagonal.
struct Quad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint32_t ids[4] = {};
};

bool QuadAt(const UIDrawCommand& cmd, size_t t, Quad& q) {
  const uint32_t* tri = cmd.indices.data() + t;
  int n = 0;
  for (int k = 0; k < 6; ++k) {
    const uint32_t id = tri[k];
    if (id >= cmd.vertices.size()) return false;
    if (std::find(q.ids, q.ids + n, id) != q.ids + n) continue;
    if (n == 4) return false;
    q.ids[n++] = id;
  }
  if (n != 4) return false;
  for (int k = 0; k < 6; k += 3)
    if (tri[k] == tri[k + 1] || tri[k + 1] == tri[k + 2] || tri[k] == tri[k + 2]) return false;
  q.x0 = q.y0 = 1e30f;
  q.x1 = q.y1 = -1e30f;
  for (uint32_t id : q.ids) {
    const Vector3& p = cmd.vertices[id].position;
    q.x0 = std::min(q.x0, p.x);
    q.y0 = std::min(q.y0, p.y);
    q.x1 = std::max(q.x1, p.x);
    q.y1 = std::max(q.y1, p.y);
  }
  int corners = 0;
  for (uint32_t id : q.ids) {
    const Vector3& p = cmd.vertices[id].position;
    const bool atX = p.x == q.x0 || p.x == q.x1, atY = p.y == q.y0 || p.y == q.y1;
    if (!atX || !atY) return false;
    corners |= 1 << ((p.x == q.x1 ? 1 : 0) + (p.y == q.y1 ? 2 : 0));
  }
  if (corners != 15) return false;
  // The vertex each triangle leaves out: together they must be two opposite corners.
  auto missing = [&](int k) {
    for (uint32_t id : q.ids)
      if (id != tri[k] && id != tri[k + 1] && id != tri[k + 2]) return id;
    return q.ids[0];
  };
  const Vector3& m0 = cmd.vertices[missing(0)].position;
  const Vector3& m1 = cmd.vertices[missing(3)].position;
  return m0.x != m1.x && m0.y != m1.y;
}

bool OpaqueCorners(const UIDrawCommand& cmd, const Quad& q) {
  for (uint32_t id : q.ids)
    if (cmd.vertices[id].color.a != 255) return false;
  return true;
}

// The texels a quad's lookups may read, bilinear at worst: those around any
// texture coordinate in the box of its corners' (the whole texture with
// mipmaps, or where a wrapping lookup leaves it).
bool SampledTexelsOpaque(const UIDrawCommand& cmd, const Quad& q, const Texture2D& t, OpaqueTexels& texels) {
  const int w = t.width(), h = t.height();
  float u0 = 1e30f, v0 = 1e30f, u1 = -1e30f, v1 = -1e30f;
  for (uint32_t id : q.ids) {
    const Vector2& uv = cmd.vertices[id].uv;
    u0 = std::min(u0, uv.x);
    v0 = std::min(v0, uv.y);
    u1 = std::max(u1, uv.x);
    v1 = std::max(v1, uv.y);
  }
  if (!std::isfinite(u0) || !std::isfinite(v0) || !std::isfinite(u1) || !std::isfinite(v1)) return false;
  int x0 = PixelRect::Whole(std::floor(u0 * w - 0.5f)), x1 = PixelRect::Whole(std::floor(u1 * w - 0.5f)) + 1;
  int y0 = PixelRect::Whole(std::floor(v0 * h - 0.5f)), y1 = PixelRect::Whole(std::floor(v1 * h - 0.5f)) + 1;
  const bool inside = x0 >= 0 && y0 >= 0 && x1 < w && y1 < h;
  if (t.filterMode() == FilterMode::Trilinear || (!inside && t.wrapMode() != TextureWrapMode::Clamp)) {
    x0 = y0 = 0;
    x1 = w - 1;
    y1 = h - 1;
  }
  return texels.Opaque(t, std::clamp(x0, 0, w - 1), std::clamp(y0, 0, h - 1), std::clamp(x1, 0, w - 1),
                       std::clamp(y1, 0, h - 1));
}

}  // namespace

size_t OpaqueTexels::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<const void*>{}(k.texture);
  for (int v : {k.id, static_cast<int>(k.version), k.x0, k.y0, k.x1, k.y1}) h = h * 1000003u ^ static_cast<size_t>(v);
  return h;
}

bool OpaqueTexels::Opaque(const Texture2D& t, int x0, int y0, int x1, int y1) {
  if (x0 > x1 || y0 > y1 || static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxTexels) return false;
  const Key key{&t, t.GetInstanceID(), t.gpuVersion(), x0, y0, x1, y1};
  if (auto it = known_.find(key); it != known_.end()) return it->second;
  const auto& px = t.pixelData();
  bool opaque = t.width() > 0 && t.height() > 0 && px.size() == static_cast<size_t>(t.width()) * t.height() &&
                x0 <= x1 && y0 <= y1;
  for (int y = y0; opaque && y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (px[static_cast<size_t>(y) * t.width() + x].a != 255) {
        opaque = false;
        break;
      }
  if (known_.size() >= kMaxKnown) known_.clear();
  known_.emplace(key, opaque);
  return opaque;
}

std::optional<size_t> OverlayCover(const std::vector<UIDrawCommand>& list, const Texture* white, float w, float h) {
  for (size_t i = list.size(); i-- > 0;) {
    const UIDrawCommand& cmd = list[i];
    // Plain white under the default material: the colours are the vertices' own.
    // The command's first quad is looked at (what follows it draws over it).
    if ((cmd.texture.get() && cmd.texture.get() != white) || cmd.material.get() || cmd.scissor ||
        cmd.vertices.size() < 4 || cmd.indices.size() < 6)
      continue;
    Quad q;
    if (!QuadAt(cmd, 0, q) || !OpaqueCorners(cmd, q)) continue;
    if (std::any_of(std::begin(q.ids), std::end(q.ids), [](uint32_t id) { return id >= 4; })) continue;
    if (q.x0 > 0 || q.y0 > 0 || q.x1 < w || q.y1 < h) continue;
    return i;
  }
  return std::nullopt;
}

std::optional<PixelRect> OverlayOpening(const std::vector<UIDrawCommand>& list, const Texture* white, int w, int h,
                                        OpaqueTexels& texels) {
  if (w <= 0 || h <= 0) return std::nullopt;
  // Rows y0..y1 and columns x0..x1 (ends excluded) that opaque quads paint.
  struct Painted {
    int y0, y1, x0, x1;
  };
  std::vector<Painted> painted;
  // Bands across the screen are tall; text and icons are not looked at further.
  const int minRows = std::max(1, h / 16);
  // A pixel counts when its centre lies inside the quad by a margin, so that
  // an edge through a centre (which the rasteriser may give to either side)
  // never counts.
  constexpr float kMargin = 1.0f / 64.0f;
  for (const UIDrawCommand& cmd : list) {
    if (cmd.material.get() || cmd.indices.size() < 6) continue;
    const Texture* tex = cmd.texture.get();
    const Texture2D* pixels = nullptr;
    if (tex && tex != white) {
      pixels = dynamic_cast<const Texture2D*>(tex);
      if (!pixels || pixels->width() <= 0 || pixels->height() <= 0) continue;
    }
    PixelRect drawn{0, 0, w, h};
    if (cmd.scissor) drawn = drawn.Intersection(PixelRect::OfScissor(cmd.scissorRect));
    if (drawn.height < minRows) continue;
    for (size_t t = 0; t + 5 < cmd.indices.size(); t += 6) {
      Quad q;
      if (!QuadAt(cmd, t, q) || !OpaqueCorners(cmd, q)) continue;
      if (!std::isfinite(q.x0) || !std::isfinite(q.y0) || !std::isfinite(q.x1) || !std::isfinite(q.y1)) continue;
      const int x0 = PixelRect::Whole(std::ceil(q.x0 + kMargin - 0.5f));
      const int x1 = PixelRect::Whole(std::floor(q.x1 - kMargin - 0.5f)) + 1;
      const int y0 = PixelRect::Whole(std::ceil(q.y0 + kMargin - 0.5f));
      const int y1 = PixelRect::Whole(std::floor(q.y1 - kMargin - 0.5f)) + 1;
      const PixelRect r = drawn.Intersection({x0, y0, x1 - x0, y1 - y0});
      if (r.empty() || r.height < minRows) continue;
      if (pixels && !SampledTexelsOpaque(cmd, q, *pixels, texels)) continue;
      painted.push_back({r.y, r.y + r.height, r.x, r.x + r.width});
    }
  }
  if (painted.empty()) return std::nullopt;
  // Rows painted edge to edge by quads of the same rows (a sliced sheet's
  // middle row: its left edge, centre and right edge).
  std::sort(painted.begin(), painted.end(), [](const Painted& a, const Painted& b) {
    return a.y0 != b.y0 ? a.y0 < b.y0 : a.y1 != b.y1 ? a.y1 < b.y1 : a.x0 < b.x0;
  });
  std::vector<std::pair<int, int>> bands;
  for (size_t i = 0; i < painted.size();) {
    size_t j = i;
    int reach = 0;
    for (; j < painted.size() && painted[j].y0 == painted[i].y0 && painted[j].y1 == painted[i].y1; ++j)
      if (painted[j].x0 <= reach) reach = std::max(reach, painted[j].x1);
    if (reach >= w) bands.emplace_back(painted[i].y0, painted[i].y1);
    i = j;
  }
  // Bands joined up from the bottom edge, and down from the top edge.
  int bottom = 0, top = h;
  std::sort(bands.begin(), bands.end());
  for (const auto& [y0, y1] : bands)
    if (y0 <= bottom) bottom = std::max(bottom, y1);
  std::sort(bands.begin(), bands.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [y0, y1] : bands)
    if (y1 >= top) top = std::min(top, y0);
  if (bottom == 0 && top == h) return std::nullopt;
  if (bottom >= top) return PixelRect{0, 0, w, 0};
  return PixelRect{0, bottom, w, top - bottom};
}

}  // namespace platform
