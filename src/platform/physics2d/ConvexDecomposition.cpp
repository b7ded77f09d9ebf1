/*
 * Turns an outline into small convex polygons and, separately, computes a checked hull for a
 * handful of points. DecomposeConvex cleans the outline, makes it counter-clockwise, cuts it into
 * index triangles and joins those while it can. The orientation must be settled first, because the
 * ear, triangle and convexity tests read a positive cross product as a left turn. When the outline
 * crosses itself or clipping gets stuck, the cleaned points go to HullFans instead. ConvexHull8
 * uses none of these helpers and works on fixed arrays.
 */
#include "platform/physics2d/ConvexDecomposition.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Positive when o, a, b turn left, negative for a right turn, zero on a line.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum, positive for counter-clockwise order: the square (0,0), (1,0), (1,1), (0,1) sums
// to 2 and gives 1.
float SignedArea(const std::vector<Vector2>& p) {
  float area = 0.0f;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vector2 a = p[i], b = p[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  return area * 0.5f;
}

// Drops repeated points and points on a straight line between their neighbours.
std::vector<Vector2> Clean(const std::vector<Vector2>& in) {
  std::vector<Vector2> p;
  for (Vector2 v : in)
    if (p.empty() || (v - p.back()).sqrMagnitude() > 1e-12f) p.push_back(v);
  while (p.size() > 1 && (p.front() - p.back()).sqrMagnitude() <= 1e-12f) p.pop_back();
  // Each removal gives the adjoining points new neighbours, so the scan starts over. Three points
  // on one line shrink to two, which DecomposeConvex rejects.
  bool removed = true;
  while (removed && p.size() >= 3) {
    removed = false;
    for (size_t i = 0; i < p.size(); ++i) {
      const size_t n = p.size();
      const Vector2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
      // The cross product grows with the square of the size, so the tolerance does too.
      const float scale = std::fmax((b - a).sqrMagnitude(), (c - b).sqrMagnitude());
      if (std::fabs(Cross(a, b, c)) <= 1e-7f * scale) {
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        break;
      }
    }
  }
  return p;
}

// Counts proper crossings only: an endpoint lying exactly on the other segment's line gives false.
bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool SelfCrossing(const std::vector<Vector2>& p) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours share a corner
      if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
    }
  return false;
}

// Expects a counter-clockwise triangle. Points on the border count as inside, so a vertex touching
// a candidate ear blocks it.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon into index triangles.
bool Triangulate(const std::vector<Vector2>& p, std::vector<std::vector<int>>& tris) {
  std::vector<int> idx(p.size());
  for (size_t i = 0; i < p.size(); ++i) idx[i] = static_cast<int>(i);
  int guard = static_cast<int>(p.size() * p.size()) + 8;
  while (idx.size() > 3 && guard-- > 0) {
    bool clipped = false;
    const size_t n = idx.size();
    for (size_t i = 0; i < n; ++i) {
      const int ia = idx[(i + n - 1) % n], ib = idx[i], ic = idx[(i + 1) % n];
      if (Cross(p[ia], p[ib], p[ic]) <= 0) continue;  // reflex corner
      bool empty = true;
      for (int k : idx) {
        if (k == ia || k == ib || k == ic) continue;
        if (InTriangle(p[k], p[ia], p[ib], p[ic])) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      tris.push_back({ia, ib, ic});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // No corner qualified. The triangles gathered so far stay in tris, but the caller drops them
    // and uses the hull.
    if (!clipped) return false;
  }
  if (idx.size() != 3) return false;
  tris.push_back(idx);
  return true;
}

// Straight corners (cross product 0) pass; only a right turn fails.
bool IsConvex(const std::vector<int>& poly, const std::vector<Vector2>& p) {
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i)
    if (Cross(p[poly[i]], p[poly[(i + 1) % n]], p[poly[(i + 2) % n]]) < 0) return false;
  return true;
}

// Joins two pieces across a shared edge u-v when the result is convex and small enough.
bool TryMerge(const std::vector<int>& a, const std::vector<int>& b, const std::vector<Vector2>& p, int maxVertices,
              std::vector<int>& merged) {
  const size_t na = a.size(), nb = b.size();
  // Both ends of the shared edge occur in each piece, hence minus 2: two triangles give 4
  // vertices.
  if (static_cast<int>(na + nb) - 2 > maxVertices) return false;
  for (size_t i = 0; i < na; ++i) {
    const int u = a[i], v = a[(i + 1) % na];
    for (size_t j = 0; j < nb; ++j) {
      // Both pieces wind counter-clockwise, so they run along a shared edge in opposite
      // directions. A square cut into {3,0,1} and {1,2,3} matches on 1-3 and joins to 3,0,1,2.
      if (b[j] != v || b[(j + 1) % nb] != u) continue;
      merged.clear();
      // a from v round to u, then b's vertices strictly between u and v.
      for (size_t k = 0; k < na; ++k) merged.push_back(a[(i + 1 + k) % na]);
      for (size_t k = 2; k < nb; ++k) merged.push_back(b[(j + k) % nb]);
      return IsConvex(merged, p);
    }
  }
  return false;
}

std::vector<std::vector<Vector2>> HullFans(const std::vector<Vector2>& pts, int maxVertices) {
  // Monotone chain hull, then fans that share the first vertex.
  std::vector<Vector2> s = pts;
  std::sort(s.begin(), s.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vector2> h(2 * s.size());
  size_t k = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], s[i]) <= 0) --k;
    h[k++] = s[i];
  }
  // Comes back from right to left for the upper side; t keeps the finished lower chain from being
  // popped.
  for (size_t i = s.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && Cross(h[k - 2], h[k - 1], s[i]) <= 0) --k;
    h[k++] = s[i];
  }
  // The chain ends on the point it began with, so the last entry is dropped.
  h.resize(k > 1 ? k - 1 : 0);
  std::vector<std::vector<Vector2>> out;
  if (h.size() < 3) return out;
  for (size_t start = 1; start + 1 < h.size();) {
    std::vector<Vector2> piece{h[0]};
    // With 10 hull points and a limit of 8, the first fan takes 0 to 7 and the second 0, 7, 8, 9;
    // reusing vertex 7 leaves no gap.
    size_t end = std::min(h.size(), start + static_cast<size_t>(maxVertices) - 1);
    for (size_t i = start; i < end; ++i) piece.push_back(h[i]);
    out.push_back(std::move(piece));
    start = end - 1;
  }
  return out;
}

}  // namespace

std::vector<std::vector<Vector2>> DecomposeConvex(const std::vector<Vector2>& outline, int maxVertices) {
  // The lower bound also keeps HullFans moving: with 3, each fan advances start by one.
  maxVertices = std::clamp(maxVertices, 3, 8);
  std::vector<Vector2> p = Clean(outline);
  std::vector<std::vector<Vector2>> out;
  if (p.size() < 3) return out;
  if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
  std::vector<std::vector<int>> pieces;
  if (SelfCrossing(p) || !Triangulate(p, pieces)) return HullFans(p, maxVertices);

  bool merged = true;
  std::vector<int> joined;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < pieces.size() && !merged; ++i)
      for (size_t j = i + 1; j < pieces.size() && !merged; ++j)
        if (TryMerge(pieces[i], pieces[j], p, maxVertices, joined)) {
          // j is above i, so erasing it leaves piece i in place. The search then restarts, since
          // the joined piece has new neighbours to try.
          pieces[i] = joined;
          pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
  }
  for (auto& piece : pieces) {
    std::vector<Vector2> poly;
    for (int i : piece) poly.push_back(p[i]);
    out.push_back(std::move(poly));
  }
  return out;
}

int ConvexHull8(const Vector2* points, int count, std::array<Vector2, 8>& out, float weld) {
  // Same welding and gift wrapping as the physics library, so a hull we accept
  // is one it accepts.
  std::array<Vector2, 8> ps{};
  int n = 0;
  // Points past the eighth are ignored.
  for (int i = 0; i < count && i < 8; ++i) {
    bool unique = true;
    for (int j = 0; j < n; ++j)
      if ((points[i] - ps[j]).sqrMagnitude() < weld * weld) {
        unique = false;
        break;
      }
    if (unique) ps[n++] = points[i];
  }
  if (n < 3) return 0;
  // The rightmost point, the lower one on a tie, is certain to be a hull corner.
  int i0 = 0;
  for (int i = 1; i < n; ++i)
    if (ps[i].x > ps[i0].x || (ps[i].x == ps[i0].x && ps[i].y < ps[i0].y)) i0 = i;
  std::array<int, 8> hull{};
  int m = 0, ih = i0;
  // Each round picks the point that leaves all others on its left. For (0,0), (1,0), (0,1) it
  // starts at index 1 and goes to 2, then 0, then back to 1.
  for (;;) {
    // Ends a wrap that never returns to its start before it writes past the array. A full hull of
    // 8 leaves through the break below.
    if (m >= 8) return 0;
    hull[m] = ih;
    int ie = 0;
    for (int j = 1; j < n; ++j) {
      if (ie == ih) {
        ie = j;
        continue;
      }
      const Vector2 r = ps[ie] - ps[hull[m]], v = ps[j] - ps[hull[m]];
      const float c = r.x * v.y - r.y * v.x;
      if (c < 0.0f) ie = j;
      // Among points in line the farthest wins, so those in between do not become corners.
      if (c == 0.0f && v.sqrMagnitude() > r.sqrMagnitude()) ie = j;
    }
    ++m;
    ih = ie;
    if (ie == i0) break;
  }
  if (m < 3) return 0;
  float area = 0.0f;
  for (int i = 0; i < m; ++i) {
    out[i] = ps[hull[i]];
  }
  for (int i = 0; i < m; ++i) {
    const Vector2 a = out[i], b = out[(i + 1) % m];
    area += a.x * b.y - b.x * a.y;
  }
  return area * 0.5f > 1e-6f ? m : 0;
}

}  // namespace platform
