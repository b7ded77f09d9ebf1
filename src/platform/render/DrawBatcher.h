#pragma once
// Groups sorted draws into as few draw calls as the picture allows. Draws come
// in their drawing order; one joins an earlier group with the same state
// (material, texture, variant) when no group drawn after that one covers any
// of its pixels, judged by conservative screen boxes. Draws that do not cover
// the same pixels give the same picture in either order, so the result is the
// sorted order's. A group of a multi-pass material takes only draws that cover
// none of its members' pixels, as its passes run one after the other over
// all of them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

struct GpuVertex;

// A screen-space rectangle that covers every pixel a draw may touch (or all of them).
struct CoverBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool everywhere = false;

  static CoverBox Everywhere() {
    CoverBox b;
    b.everywhere = true;
    return b;
  }
  static CoverBox Of(float xMin, float yMin, float xMax, float yMax) {
    CoverBox b;
    b.x0 = xMin;
    b.y0 = yMin;
    b.x1 = xMax;
    b.y1 = yMax;
    return b;
  }
  // Points through a clip matrix, in normalised device units, widened by a
  // margin; everywhere when a point lies at or behind the eye.
  static CoverBox OfPoints(const Matrix4x4& clip, const GpuVertex* vertices, size_t count, float marginX,
                            float marginY);
  // A local box under `model`, its world box widened by `grow` world units, through `viewProjection`.
  static CoverBox OfBox(const Matrix4x4& viewProjection, const Matrix4x4& model, Vector3 lo, Vector3 hi, float grow,
                         float marginX, float marginY);

  // Touching boxes count as overlapping.
  bool Overlaps(const CoverBox& o) const {
    if (everywhere || o.everywhere) return true;
    return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
  }
  void Grow(const CoverBox& o);
};

class DrawBatcher {
 public:
  // Groups further back than this are not looked at (a draw past them starts a group).
  static constexpr size_t kLookback = 48;

  struct Batch {
    const void* material = nullptr;
    const void* texture = nullptr;
    int variant = 0;
    bool joinable = false;
    bool multiPass = false;
    CoverBox box;
    uint32_t count = 0;
  };

  void Reset();
  // Adds draw `index`; a draw that is not joinable always gets a group of its
  // own (and still lets others pass where it covers nothing of theirs).
  // Returns the group's position.
  size_t Add(uint32_t index, const void* material, const void* texture, int variant, bool joinable, bool multiPass,
             const CoverBox& box);

  const std::vector<Batch>& batches() const { return batches_; }
  // Draw indices of a group, in drawing order.
  const std::vector<uint32_t>& members(const Batch& b) const { return members_[&b - batches_.data()]; }

 private:
  std::vector<Batch> batches_;
  // Per group; kept across frames for their storage.
  std::vector<std::vector<uint32_t>> members_;
  std::vector<std::vector<CoverBox>> boxes_;
};

}  // namespace platform
