#pragma once
// Groups sorted draws into as few draw calls as the picture allows. Draws come
// in their drawing order; one joins an earlier group with the same state
// (material, texture, variant) when no group drawn after that one covers any
// of its pixels, judged by conservative screen boxes (one per member draw). Draws that do not cover
// the same pixels give the same picture in either order, so the result is the
// sorted order's. A group of a multi-pass material takes only draws that cover
// none of its members' pixels, as its passes run one after the other over
// all of them. Where the depth test alone decides (opaque passes that test and
// write depth), draws whose depth ranges lie apart do not stand in each
// other's way either: the nearer one shows whichever comes first. Draws that
// only add to what is behind them (additive blending, no depth writes) give
// the same sums in any order, so they pass each other wherever they lie.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

struct GpuVertex;

// A screen-space rectangle that covers every pixel a draw may touch (or all of them).
struct CoverBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Depth range in normalised device units (meaningful for boxes made from points).
  float z0 = -1, z1 = 1;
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
  // Depth ranges apart by more than what a depth buffer may merge.
  bool DepthApart(const CoverBox& o) const {
    if (everywhere || o.everywhere) return false;
    return z1 + kDepthGap < o.z0 || o.z1 + kDepthGap < z0;
  }
  static constexpr float kDepthGap = 1e-4f;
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
    bool depthDecides = false;
    bool adds = false;
    CoverBox box;
    uint32_t count = 0;
  };

  void Reset();
  // Adds draw `index`; a draw that is not joinable always gets a group of its
  // own (and still lets others pass where it covers nothing of theirs).
  // `depthDecides`: every pass is opaque and tests and writes depth.
  // `adds`: every pass adds to the colours behind without reading them and
  // writes no depth (see AddsOnly).
  // Returns the group's position.
  size_t Add(uint32_t index, const void* material, const void* texture, int variant, bool joinable, bool multiPass,
             const CoverBox& box, bool depthDecides = false, bool adds = false);

  const std::vector<Batch>& batches() const { return batches_; }
  // Draw indices of a group, in drawing order.
  const std::vector<uint32_t>& members(const Batch& b) const { return members_[&b - batches_.data()]; }

 private:
  // Whether group `j` covers some pixel of `box` where the order decides what shows.
  bool Blocks(size_t j, const CoverBox& box, bool depthDecides, bool adds) const;

  std::vector<Batch> batches_;
  // Per group; kept across frames for their storage.
  std::vector<std::vector<uint32_t>> members_;
  std::vector<std::vector<CoverBox>> boxes_;
};

}  // namespace platform
