#include "platform/render/DrawBatcher.h"

#include <algorithm>

#include "platform/render/GraphicsDevice.h"

namespace platform {

namespace {

constexpr float kNearW = 1e-6f;

// Widens `box` by a point through the clip matrix; false at or behind the eye.
bool Take(const Matrix4x4& clip, Vector3 p, float& x0, float& y0, float& x1, float& y1) {
  Vector4 c = clip * Vector4(p.x, p.y, p.z, 1.0f);
  if (!(c.w > kNearW)) return false;
  const float x = c.x / c.w, y = c.y / c.w;
  x0 = std::min(x0, x);
  y0 = std::min(y0, y);
  x1 = std::max(x1, x);
  y1 = std::max(y1, y);
  return true;
}

}  // namespace

CoverBox CoverBox::OfPoints(const Matrix4x4& clip, const GpuVertex* v, size_t count, float marginX, float marginY) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t i = 0; i < count; ++i)
    if (!Take(clip, v[i].position, x0, y0, x1, y1)) return Everywhere();
  if (count == 0) return Everywhere();
  return Of(x0 - marginX, y0 - marginY, x1 + marginX, y1 + marginY);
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
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int k = 0; k < 8; ++k) {
    Vector3 p((k & 1) ? whi.x : wlo.x, (k & 2) ? whi.y : wlo.y, (k & 4) ? whi.z : wlo.z);
    if (!Take(viewProjection, p, x0, y0, x1, y1)) return Everywhere();
  }
  return Of(x0 - marginX, y0 - marginY, x1 + marginX, y1 + marginY);
}

void CoverBox::Grow(const CoverBox& o) {
  if (everywhere || o.everywhere) {
    everywhere = true;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
}

void DrawBatcher::Reset() { batches_.clear(); }

size_t DrawBatcher::Add(uint32_t index, const void* material, const void* texture, int variant, bool joinable,
                        bool multiPass, const CoverBox& box) {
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
      if (b.box.Overlaps(box)) break;
    }
  }
  const size_t j = batches_.size();
  Batch b;
  b.material = material;
  b.texture = texture;
  b.variant = variant;
  b.joinable = joinable;
  b.multiPass = multiPass;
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
