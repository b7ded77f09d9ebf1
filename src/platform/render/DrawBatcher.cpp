#include "platform/render/DrawBatcher.h"

#include <algorithm>

#include "platform/render/GraphicsDevice.h"

namespace platform {

namespace {

constexpr float kNearW = 1e-6f;
// Groups of more draws than this stand in the way by their whole box (keeps
// the cost of a draw's look back bounded).
constexpr size_t kMembersLookedAt = 64;

// Widens `box` by a point through the clip matrix; false at or behind the eye.
struct Span {
  float x0 = 1e30f, y0 = 1e30f, z0 = 1e30f, x1 = -1e30f, y1 = -1e30f, z1 = -1e30f;
  // Widens the span by a point through the clip matrix; false at or behind the eye.
  bool Take(const Matrix4x4& clip, Vector3 p) {
    Vector4 c = clip * Vector4(p.x, p.y, p.z, 1.0f);
    if (!(c.w > kNearW)) return false;
    const float x = c.x / c.w, y = c.y / c.w, z = c.z / c.w;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    z0 = std::min(z0, z);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
    z1 = std::max(z1, z);
    return true;
  }
  CoverBox Box(float mx, float my) const {
    CoverBox b = CoverBox::Of(x0 - mx, y0 - my, x1 + mx, y1 + my);
    b.z0 = z0;
    b.z1 = z1;
    return b;
  }
};

}  // namespace

CoverBox CoverBox::OfPoints(const Matrix4x4& clip, const GpuVertex* v, size_t count, float marginX, float marginY) {
  Span span;
  for (size_t i = 0; i < count; ++i)
    if (!span.Take(clip, v[i].position)) return Everywhere();
  if (count == 0) return Everywhere();
  return span.Box(marginX, marginY);
}

CoverBox CoverBox::OfBox(const Matrix4x4& viewProjection, const Matrix4x4& model, Vector3 lo, Vector3 hi, float grow,
                           float marginX, float marginY) {
  Vector3 wlo(1e30f, 1e30f, 1e30f), whi(-1e30f, -1e30f, -1e30f);
  for (int k = 0; k < 8; ++k) {
    Vector3 p((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
    Vector3 w = model.MultiplyPoint3x4(p);
    wlo = Vector3::Min(wlo, w);
    whi = Vector3::Max(whi, w);
  }
  grow = std::max(grow, 0.0f);
  wlo = wlo - Vector3(grow, grow, grow);
  whi = whi + Vector3(grow, grow, grow);
  Span span;
  for (int k = 0; k < 8; ++k) {
    Vector3 p((k & 1) ? whi.x : wlo.x, (k & 2) ? whi.y : wlo.y, (k & 4) ? whi.z : wlo.z);
    if (!span.Take(viewProjection, p)) return Everywhere();
  }
  return span.Box(marginX, marginY);
}

void CoverBox::Grow(const CoverBox& o) {
  if (everywhere || o.everywhere) {
    everywhere = true;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  z0 = std::min(z0, o.z0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
  z1 = std::max(z1, o.z1);
}

void DrawBatcher::Reset() { batches_.clear(); }

bool DrawBatcher::Blocks(size_t j, const CoverBox& box, bool depthDecides, bool adds) const {
  const Batch& b = batches_[j];
  // Sums of colours come out the same in either order (each draw's share
  // does not depend on what is behind it, and the target's steps are whole).
  if (adds && b.adds) return false;
  const bool byDepth = depthDecides && b.depthDecides;
  auto stands = [&](const CoverBox& c) { return c.Overlaps(box) && !(byDepth && c.DepthApart(box)); };
  if (!stands(b.box)) return false;
  // The group's box is the union of its members': a draw may lie in a gap between them.
  if (b.count == 1 || boxes_[j].size() > kMembersLookedAt) return true;
  for (const CoverBox& m : boxes_[j])
    if (stands(m)) return true;
  return false;
}

size_t DrawBatcher::Add(uint32_t index, const void* material, const void* texture, int variant, bool joinable,
                        bool multiPass, const CoverBox& box, bool depthDecides, bool adds) {
  if (joinable) {
    const size_t stop = batches_.size() > kLookback ? batches_.size() - kLookback : 0;
    for (size_t j = batches_.size(); j-- > stop;) {
      Batch& b = batches_[j];
      if (b.joinable && b.material == material && b.texture == texture && b.variant == variant) {
        bool clear = true;
        if (multiPass)
          for (const CoverBox& m : boxes_[j])
            if (m.Overlaps(box)) {
              clear = false;
              break;
            }
        if (clear) {
          members_[j].push_back(index);
          boxes_[j].push_back(box);
          b.box.Grow(box);
          ++b.count;
          return j;
        }
      }
      if (Blocks(j, box, depthDecides, adds)) break;
    }
  }
  const size_t j = batches_.size();
  Batch b;
  b.material = material;
  b.texture = texture;
  b.variant = variant;
  b.joinable = joinable;
  b.multiPass = multiPass;
  b.depthDecides = depthDecides;
  b.adds = adds;
  b.box = box;
  b.count = 1;
  batches_.push_back(b);
  if (members_.size() <= j) {
    members_.resize(j + 1);
    boxes_.resize(j + 1);
  }
  members_[j].assign(1, index);
  boxes_[j].assign(1, box);
  return j;
}

}  // namespace platform
