/*
 * Works out which walls can be seen from a point on a flat floor, and over which angles. Polygons
 * go into point, normal and segment lists, and a BSP tree is built from those lists, so an outline
 * added later is not seen until the tree is built again. A query walks the tree from the viewer's
 * side outwards, and each wall piece claims only the angles that nearer pieces left open. The walk
 * stops once the claimed ranges join into a full turn. The claims are then turned into arcs sorted
 * by start angle.
 */
#include "games/ringboy/VisibilityChecker.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundation/Logger.h"
#include "foundation/MathUtils.h"
#include "platform/core/Log.h"

namespace RingBoyGame {

using LumaFox::MathUtils;
using platform::Vector2;

namespace {

constexpr double kEps = MathUtils::EPS;
constexpr float kDegToRad = 0.017453292f;

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
// Turns the direction a quarter turn, so (0, 1) gives (1, 0). Which side of a wall counts as its
// front therefore depends on the order of its two points.
Vector2 NormalOf(Vector2 dir) { return Vector2(dir.y, -dir.x); }
float AngleOf(Vector2 v) { return MathUtils::GetNormalizeAngle(v); }

// Values within kEps of zero count as zero, so a wall end that merely touches a divider's line is
// treated as lying on it and causes no split.
int Sign(float value) {
  const double d = value;
  if (d > kEps) return 1;
  if (d < -kEps) return -1;
  return 0;
}

}  // namespace

// The angles arrive in degrees and are converted for the ray test. Both rays start at the viewer p
// and are cut with the wall p0-p1.
VisibleArc::VisibleArc(Vector2 range, Vector2 p, Vector2 p0, Vector2 p1) : angleRange(range) {
  rightPoint = MathUtils::RaySegmentIntersection_Simple(p, range.x * kDegToRad, p0, p1);
  leftPoint = MathUtils::RaySegmentIntersection_Simple(p, range.y * kDegToRad, p0, p1);
}

// A node owns its children, so deleting the root frees the whole tree.
BSPTreeNode::~BSPTreeNode() {
  delete left;
  delete right;
}

// ---------------------------------------------------------------- the tree

BSPTree::BSPTree(const std::vector<Vector2>& points, const std::vector<std::pair<int, int>>& segmentIndices) {
  // Sums the normals of the walls that meet at each point. The sums stay unnormalized because only
  // their direction is used later.
  std::vector<Vector2> vertexNormals(points.size(), Vector2::zero());
  segments.reserve(segmentIndices.size());
  for (const auto& [i0, i1] : segmentIndices) {
    SegmentData d;
    d.p0 = points[static_cast<size_t>(i0)];
    d.p1 = points[static_cast<size_t>(i1)];
    d.dir = (d.p1 - d.p0).normalized();
    d.normal = NormalOf(d.dir);
    vertexNormals[static_cast<size_t>(i0)] += d.normal;
    vertexNormals[static_cast<size_t>(i1)] += d.normal;
    segments.push_back(d);
  }
  // A second pass is needed because a point's sum is complete only after all walls have added to
  // it.
  for (size_t k = 0; k < segments.size(); ++k) {
    segments[k].vNormal0 = vertexNormals[static_cast<size_t>(segmentIndices[k].first)];
    segments[k].vNormal1 = vertexNormals[static_cast<size_t>(segmentIndices[k].second)];
  }
}

BSPTree::~BSPTree() { delete root; }

void BSPTree::GenerateTree() {
  delete root;
  root = new BSPTreeNode();
  root->data.reserve(segments.size());
  // Each wall enters whole, as the parameter range 0 to 1. The index is shared with the caller's
  // segment list, which lets results be mapped back to it.
  for (size_t k = 0; k < segments.size(); ++k) root->data.push_back({static_cast<int>(k), 0.0f, 1.0f});
  if (!root->data.empty()) Subdivide(root);
}

// Divides the node's pieces by the line of one of them and recurses into both sides. The divider
// goes to neither child and every other piece adds at most one entry to each, so children are
// always smaller and the recursion ends.
void BSPTree::Subdivide(BSPTreeNode* node) {
  const int d = GetBestDivideIndex(*node);
  if (d < 0) return;
  const BSPTreeSegment divider = node->data[static_cast<size_t>(d)];
  // The divider goes in first because the walk takes the node's line from data[0].
  std::vector<BSPTreeSegment> kept{divider};
  BSPTreeNode* front = nullptr;
  BSPTreeNode* back = nullptr;
  // Children are created on their first piece, so a child node is never empty.
  auto toFront = [&front](BSPTreeSegment e) {
    if (!front) front = new BSPTreeNode();
    front->data.push_back(e);
  };
  auto toBack = [&back](BSPTreeSegment e) {
    if (!back) back = new BSPTreeNode();
    back->data.push_back(e);
  };
  for (size_t i = 0; i < node->data.size(); ++i) {
    if (static_cast<int>(i) == d) continue;
    const BSPTreeSegment e = node->data[i];
    switch (GetSplitType(divider.index, e.index, e.s, e.t)) {
      case SplitType::COLLINEAR: kept.push_back(e); break;
      case SplitType::FRONT: toFront(e); break;
      case SplitType::BACK: toBack(e); break;
      // The piece starts in front and ends behind, so the part from e.s to u goes to the front and
      // the rest to the back.
      case SplitType::SPLIT_FRONT: {
        const float u = Split(divider.index, e.index);
        toFront({e.index, e.s, u});
        toBack({e.index, u, e.t});
        break;
      }
      case SplitType::SPLIT_BACK: {
        const float u = Split(divider.index, e.index);
        toFront({e.index, u, e.t});
        toBack({e.index, e.s, u});
        break;
      }
    }
  }
  node->data = std::move(kept);
  node->left = front;
  node->right = back;
  // A child with a single piece needs no further division, as that piece is its own divider.
  if (front && front->data.size() >= 2) Subdivide(front);
  if (back && back->data.size() >= 2) Subdivide(back);
}

// Tries each piece as divider and takes the one with the most even front and back counts. Ties go
// to the smaller total, which favours fewer splits and more collinear pieces: 2 and 2 beats 3 and
// 3. Returns -1 for a node without pieces.
int BSPTree::GetBestDivideIndex(const BSPTreeNode& node) const {
  int best = -1;
  int bestScore = 0;
  int bestTotal = 0;
  const auto& data = node.data;
  for (size_t i = 0; i < data.size(); ++i) {
    int f = 0, b = 0;
    for (size_t j = 0; j < data.size(); ++j) {
      if (j == i) continue;
      switch (GetSplitType(data[i].index, data[j].index, data[j].s, data[j].t)) {
        case SplitType::FRONT: ++f; break;
        case SplitType::BACK: ++b; break;
        case SplitType::SPLIT_FRONT:
        // A split piece ends up on both sides. It leaves the balance unchanged but raises the
        // total by two.
        case SplitType::SPLIT_BACK: ++f; ++b; break;
        case SplitType::COLLINEAR: break;
      }
    }
    const int score = std::abs(f - b);
    const int total = f + b;
    if (best < 0 || score < bestScore || (score == bestScore && total < bestTotal)) {
      best = static_cast<int>(i);
      bestScore = score;
      bestTotal = total;
    }
  }
  return best;
}

Vector2 BSPTree::PointAt(int index, float u) const {
  const SegmentData& s = segments[static_cast<size_t>(index)];
  return s.p0 + (s.p1 - s.p0) * u;
}

// Classifies the part s to t of the target wall by the signs of its two ends against the splitting
// line. If one end lies on the line, the other end decides the side.
BSPTree::SplitType BSPTree::GetSplitType(int splitSegment, int targetSegment, float s, float t) const {
  const SegmentData& d = segments[static_cast<size_t>(splitSegment)];
  const int ss = Sign(Dot(PointAt(targetSegment, s) - d.p0, d.normal));
  const int st = Sign(Dot(PointAt(targetSegment, t) - d.p0, d.normal));
  if (ss == -1 && st == 1) return SplitType::SPLIT_BACK;
  if (ss == 1 && st == -1) return SplitType::SPLIT_FRONT;
  const int sum = ss + st;
  // Opposite signs have already returned, so a zero sum means both ends are on the line.
  if (sum == 0) return SplitType::COLLINEAR;
  return sum > 0 ? SplitType::FRONT : SplitType::BACK;
}

// Returns where the target wall crosses the splitting line, as a parameter of the whole wall and
// not of the piece. For a divider (0,0)-(10,0) and a target (4,-2)-(4,6) the result is -20 / -80 =
// 0.25, the point (4,0). It must be called only for pieces classified as split, since parallel
// walls would make the divisor zero.
float BSPTree::Split(int splitSegment, int targetSegment) const {
  const SegmentData& d = segments[static_cast<size_t>(splitSegment)];
  const SegmentData& t = segments[static_cast<size_t>(targetSegment)];
  const Vector2 v = t.p1 - t.p0;
  const Vector2 w = d.p1 - d.p0;
  const Vector2 q = t.p0 - d.p0;
  return Cross(w, q) / Cross(v, w);
}

// ---------------------------------------------------------------- angle cover

bool BSPTree::CheckFullView(const AngleRangeList& c) {
  return c.size() == 1 && std::fabs(static_cast<double>(c[0].x)) < kEps &&
         std::fabs(static_cast<double>(c[0].y - 360.0f)) < kEps;
}

// A wall seen from a point spans at most half a turn, so a larger difference means it crosses 0
// degrees. Ends at 350 and 20 become the ranges 0-20 and 350-360.
bool BSPTree::AddVisibleSegment(float a0, float a1, int index, VisibleSegmentList& out, AngleRangeList& c) {
  const float lo = std::min(a0, a1);
  const float hi = std::max(a0, a1);
  if (hi - lo <= 180.0f) return AddVisibleSegmentOrdered(lo, hi, index, out, c);
  if (AddVisibleSegmentOrdered(0.0f, lo, index, out, c)) return true;
  return AddVisibleSegmentOrdered(hi, 360.0f, index, out, c);
}

// Claims a0 to a1 for wall k: open gaps go to out, and c is merged so that it stays sorted with
// its ranges apart. Returns true when the full turn is covered. It expects a0 <= a1 with no
// crossing of 0.
bool BSPTree::AddVisibleSegmentOrdered(float a0, float a1, int k, VisibleSegmentList& out, AngleRangeList& c) {
  const int count = static_cast<int>(c.size());
  // The last range starting at or before a0.
  const int s = static_cast<int>(std::upper_bound(c.begin(), c.end(), a0,
                                                  [](float a, const Vector2& r) { return a < r.x; }) -
                                 c.begin()) -
                1;
  const bool startInside = s >= 0 && a0 <= c[static_cast<size_t>(s)].y;
  const int lo = startInside ? s : s + 1;
  // The first range from lo on that ends at or after a1.
  const int e = static_cast<int>(std::lower_bound(c.begin() + lo, c.end(), a1,
                                                  [](const Vector2& r, float a) { return r.y < a; }) -
                                 c.begin());
  const bool endInside = e < count && c[static_cast<size_t>(e)].x <= a1;
  auto at = [&c](int i) -> Vector2& { return c[static_cast<size_t>(i)]; };
  auto gap = [&](int j) { out.emplace_back(k, Vector2(at(j).y, at(j + 1).x)); };
  auto erase = [&c](int from, int to) {  // removes [from, to]
    if (to >= from) c.erase(c.begin() + from, c.begin() + to + 1);
  };

  // Both ends fall in claimed ranges. With 10-20, 30-40 and 50-60 claimed, adding 15-55 yields the
  // gaps 20-30 and 40-50 and leaves the single range 10-60.
  if (startInside && endInside) {
    // One claimed range already hides the whole piece.
    if (e == s) return false;
    for (int j = s; j <= e - 1; ++j) gap(j);
    at(s) = Vector2(at(s).x, at(e).y);
    erase(s + 1, e);
  } else if (startInside) {
    for (int j = s; j <= e - 2; ++j) gap(j);
    // The last gap is closed by the end of the piece. With the same three ranges, 15-45 yields
    // 20-30 and 40-45 and leaves 10-45 and 50-60.
    out.emplace_back(k, Vector2(at(e - 1).y, a1));
    at(s) = Vector2(at(s).x, a1);
    erase(s + 1, e - 1);
  } else if (endInside) {
    for (int j = s + 1; j <= e - 1; ++j) gap(j);
    out.emplace_back(k, Vector2(a0, at(s + 1).x));
    // The merged range is written before the erase, which shifts the later indices.
    at(e) = Vector2(a0, at(e).y);
    erase(s + 1, e - 1);
  } else if (e <= s + 1) {
    // No claimed range is touched, so the piece is seen whole and gets its own range at the sorted
    // position.
    out.emplace_back(k, Vector2(a0, a1));
    c.insert(c.begin() + (s + 1), Vector2(a0, a1));
  } else {
    // The piece swallows ranges s + 1 to e - 1 completely. Adding 20-70 over 30-40 and 50-60
    // yields 40-50, 60-70 and 20-30, so the gaps do not come out in angular order.
    for (int j = s + 1; j <= e - 2; ++j) gap(j);
    out.emplace_back(k, Vector2(at(e - 1).y, a1));
    out.emplace_back(k, Vector2(a0, at(s + 1).x));
    at(s + 1) = Vector2(a0, a1);
    erase(s + 2, e - 1);
  }
  return CheckFullView(c);
}

// ---------------------------------------------------------------- the walk

void BSPTree::GetVisibleSegment(Vector2 p, VisibleSegmentList& visibleSegments, AngleRangeList& visibleAngles) {
  // Neither list is cleared here, and ranges already in visibleAngles count as hidden, so callers
  // pass both empty.
  if (root) GetVisibleSegment(p, root, visibleSegments, visibleAngles);
}

// Pieces on one line cannot hide each other from a viewer off that line, so their order does not
// matter.
bool BSPTree::GetVisibleSplitSegment(Vector2 p, BSPTreeNode* node, VisibleSegmentList& out, AngleRangeList& c) {
  for (const BSPTreeSegment& e : node->data) {
    const float a0 = AngleOf(PointAt(e.index, e.s) - p);
    const float a1 = AngleOf(PointAt(e.index, e.t) - p);
    if (AddVisibleSegment(a0, a1, e.index, out, c)) return true;
  }
  return false;
}

// Visits the viewer's side, then the node's own walls, then the far side, so nearer walls claim
// their angles first. True means the full turn is covered and ends the walk at every level.
bool BSPTree::GetVisibleSegment(Vector2 p, BSPTreeNode* node, VisibleSegmentList& out, AngleRangeList& c) {
  const SegmentData& d = segments[static_cast<size_t>(node->data[0].index)];
  const float dist = Dot(p - d.p0, d.normal);
  if (std::fabs(static_cast<double>(dist)) > kEps) {
    BSPTreeNode* nearChild = dist > 0 ? node->left : node->right;
    BSPTreeNode* farChild = dist > 0 ? node->right : node->left;
    if (nearChild && GetVisibleSegment(p, nearChild, out, c)) return true;
    if (GetVisibleSplitSegment(p, node, out, c)) return true;
    return farChild ? GetVisibleSegment(p, farChild, out, c) : false;
  }

  // The viewer stands on the divider's line: is it on one of the node's walls?
  const double tau = Dot(d.dir, p - d.p0);
  int found = -1, a = 0, b = 0;
  for (const BSPTreeSegment& e : node->data) {
    const SegmentData& k = segments[static_cast<size_t>(e.index)];
    const double t0 = Dot(d.dir, k.p0 - d.p0);
    const double t1 = Dot(d.dir, k.p1 - d.p0);
    if (t0 < t1) {
      if (t0 - kEps < tau && tau < t1 + kEps) {
        b = 1;
        a = tau < t0 + kEps ? -1 : (tau <= t1 - kEps ? 0 : 1);
        found = e.index;
        break;
      }
    } else if (t1 - kEps < tau && tau < t0 + kEps) {
      b = -1;
      a = tau < t1 + kEps ? 1 : (tau <= t0 - kEps ? 0 : -1);
      found = e.index;
      break;
    }
  }
  // Walls on this line are seen edge-on and claim nothing. The two sides cannot hide each other,
  // so either may go first.
  if (found < 0) {
    if (node->left && GetVisibleSegment(p, node->left, out, c)) return true;
    return node->right ? GetVisibleSegment(p, node->right, out, c) : false;
  }
  const SegmentData& k = segments[static_cast<size_t>(found)];
  if (a == 0) {
    // The direction into the wall's back. The half turn behind the wall is claimed as two quarter
    // turns, because a single call with 270 and 90 would claim 90-270, the opposite half.
    const float alpha = AngleOf(d.normal * static_cast<float>(-b));
    if (AddVisibleSegment(MathUtils::NormalizeAngle(alpha - 90.0f), alpha, found, out, c)) return true;
    if (AddVisibleSegment(MathUtils::NormalizeAngle(alpha + 90.0f), alpha, found, out, c)) return true;
  } else if (a == 1) {
    // At a corner this claims the angles from the wall itself to the middle of the solid behind
    // the corner. The adjoining wall claims the other part when its node is visited.
    if (AddVisibleSegment(AngleOf(k.dir * -1.0f), AngleOf(k.vNormal1 * -1.0f), found, out, c)) return true;
  } else {
    if (AddVisibleSegment(AngleOf(k.dir), AngleOf(k.vNormal0 * -1.0f), found, out, c)) return true;
  }
  BSPTreeNode* first = b == 1 ? node->left : node->right;
  BSPTreeNode* second = b == 1 ? node->right : node->left;
  if (first && GetVisibleSegment(p, first, out, c)) return true;
  // From inside a wall the half behind it is already claimed, so the second child has nothing left
  // to show.
  if (a == 0) return false;
  return second ? GetVisibleSegment(p, second, out, c) : false;
}

// Binary search for a range of c that contains the direction from p to p0. It relies on c being
// sorted, and the distance to p0 plays no part.
bool BSPTree::CheckPointVisible(Vector2 p, Vector2 p0, const AngleRangeList& c) const {
  const float angle = AngleOf(p0 - p);
  int lo = 0, hi = static_cast<int>(c.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const Vector2 r = c[static_cast<size_t>(mid)];
    if (angle < r.x)
      hi = mid - 1;
    else if (angle > r.y)
      lo = mid + 1;
    else
      return true;
  }
  return false;
}

void BSPTree::Print() const {
  if (root) PrintNode(root, 0);
}

void BSPTree::PrintNode(const BSPTreeNode* node, int level) const {
  const std::string indent(static_cast<size_t>(2 * level), ' ');
  for (const BSPTreeSegment& e : node->data) {
    const SegmentData& s = segments[static_cast<size_t>(e.index)];
    std::ostringstream line;
    // The points printed are those of the whole wall. The two numbers at the end give the part
    // held by this node.
    line << indent << "NODE = " << e.index << "  (" << s.p0.x << ", " << s.p0.y << ") (" << s.p1.x << ", " << s.p1.y
         << ")  " << e.s << " " << e.t;
    platform::Log::Info(line.str());
  }
  if (node->left) {
    platform::Log::Info(indent + "LEFT");
    PrintNode(node->left, level + 1);
  }
  if (node->right) {
    platform::Log::Info(indent + "RIGHT");
    PrintNode(node->right, level + 1);
  }
}

// ---------------------------------------------------------------- the checker

VisibilityChecker::VisibilityChecker(int w, int h) : width(static_cast<float>(w)), height(static_cast<float>(h)) {}

VisibilityChecker::~VisibilityChecker() { delete bspTree; }

bool VisibilityChecker::AddPolygon(const std::vector<Vector2>& polygon) {
  cleaned_.clear();
  for (const Vector2& p : polygon)
    if (cleaned_.empty() || !MathUtils::IsSamePoint(cleaned_.back(), p)) cleaned_.push_back(p);
  while (cleaned_.size() > 1 && MathUtils::IsSamePoint(cleaned_.back(), cleaned_.front())) cleaned_.pop_back();
  if (cleaned_.size() < 2) {
    LumaFox::Logger::Error("A wall polygon of the hide-and-seek level has fewer than 2 distinct points (" +
                           std::to_string(polygon.size()) + " given); it is left out");
    return false;
  }
  // Indices of this polygon start after the points already stored. Four points at b = 0 give the
  // walls 0-1, 1-2, 2-3 and 3-0, while two points give the walls 0-1 and 1-0 that face opposite
  // ways.
  const int b = static_cast<int>(points.size());
  const int n = static_cast<int>(cleaned_.size());
  points.insert(points.end(), cleaned_.begin(), cleaned_.end());
  for (int j = 0; j < n; ++j) {
    const Vector2 a = points[static_cast<size_t>(b + j)];
    const Vector2 c = points[static_cast<size_t>(j == n - 1 ? b : b + j + 1)];
    // Normals are pushed in the same order as the walls below, so one index serves both lists.
    segmentNormals.push_back(NormalOf((c - a).normalized()));
  }
  for (int i = 0; i <= n - 2; ++i) segments.emplace_back(b + i, b + i + 1);
  segments.emplace_back(b + n - 1, b);
  return true;
}

void VisibilityChecker::SetupFinalize() {
  // This order of corners makes the border's normals face inwards: the side from (0, 0) to (0,
  // height) has the normal (1, 0). Call this once, as each call appends another border.
  AddPolygon({Vector2(0, 0), Vector2(0, height), Vector2(width, height), Vector2(width, 0)});
  GenerateBSPTree();
}

void VisibilityChecker::GenerateBSPTree() {
  delete bspTree;
  bspTree = new BSPTree(points, segments);
  bspTree->GenerateTree();
}

void VisibilityChecker::GetVisibility(Vector2 pos, std::vector<VisibleArc>& out) {
  visibleSegments.clear();
  visibleAngles.clear();
  if (bspTree) bspTree->GetVisibleSegment(pos, visibleSegments, visibleAngles);
  out.clear();
  for (const auto& [k, range] : visibleSegments) {
    const auto& seg = segments[static_cast<size_t>(k)];
    const Vector2 p0 = points[static_cast<size_t>(seg.first)];
    const Vector2 p1 = points[static_cast<size_t>(seg.second)];
    // Seeing a wall from behind means the viewer is inside an obstacle or outside the border, and
    // the result is then empty. The tolerance admits a viewer standing on the wall.
    if (static_cast<double>(Dot(pos - p0, segmentNormals[static_cast<size_t>(k)])) < -kEps) {
      out.clear();
      return;
    }
    out.emplace_back(range, pos, p0, p1);
  }
  // The walk yields arcs roughly from near to far, so they are put in angular order here. A view
  // across 0 degrees stays as two arcs.
  std::sort(out.begin(), out.end(), visibleArcComparer);
}

}  // namespace RingBoyGame
