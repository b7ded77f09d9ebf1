// The floor's visibility: the arcs of the BSP walk against brute-force ray
// casts on random rooms, the angle cover's merging, the edge-on walls, and the
// refusal of wall polygons that are too short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/MathUtils.h"
#include "games/ringboy/VisibilityChecker.h"
#include "platform/core/Log.h"

using platform::Vector2;
using RingBoyGame::BSPTree;
using RingBoyGame::VisibilityChecker;
using RingBoyGame::VisibleArc;

namespace {

constexpr float kDegToRad = 0.017453292f;

struct Box {
  float x0, z0, x1, z1;
  bool Contains(Vector2 p, float margin) const {
    return p.x > x0 - margin && p.x < x1 + margin && p.y > z0 - margin && p.y < z1 + margin;
  }
};

// Obstacles run against the border's turning sense, so their normals face out.
std::vector<Vector2> Outline(const Box& b) {
  return {Vector2(b.x0, b.z0), Vector2(b.x1, b.z0), Vector2(b.x1, b.z1), Vector2(b.x0, b.z1)};
}

// Distance along the ray from p at `deg` to the nearest of all walls.
float NearestWall(const std::vector<std::pair<Vector2, Vector2>>& walls, Vector2 p, float deg) {
  const double a = deg * 0.017453292519943295;
  const double ux = std::cos(a), uy = std::sin(a);
  double best = std::numeric_limits<double>::infinity();
  for (const auto& [p0, p1] : walls) {
    const double vx = p1.x - p0.x, vy = p1.y - p0.y;
    const double wx = p0.x - p.x, wy = p0.y - p.y;
    const double den = ux * vy - uy * vx;
    if (std::fabs(den) < 1e-12) continue;
    const double t = (wx * vy - wy * vx) / den;  // along the ray
    const double s = (wx * uy - wy * ux) / den;  // along the wall
    if (t >= -1e-9 && s >= -1e-9 && s <= 1 + 1e-9) best = std::min(best, t);
  }
  return static_cast<float>(best);
}

const VisibleArc* ArcAt(const std::vector<VisibleArc>& arcs, float deg) {
  for (const auto& a : arcs)
    if (deg >= a.angleRange.x && deg <= a.angleRange.y) return &a;
  return nullptr;
}

}  // namespace

// Random rooms of boxes: every sampled direction away from a corner is closed
// by the same wall, at the same distance, as the nearest wall a plain ray hits.
TEST(Visibility, MatchesBruteForceRaysOnRandomRooms) {
  struct Room {
    unsigned seed;
    int width, height, boxes;
  };
  const Room rooms[] = {{1, 10, 16, 0}, {2, 10, 16, 3}, {3, 12, 20, 6}, {4, 8, 8, 4}, {5, 20, 30, 12}, {6, 9, 15, 8}};
  for (const Room& room : rooms) {
    SCOPED_TRACE(testing::Message() << "seed " << room.seed);
    std::mt19937 rng(room.seed);
    std::uniform_real_distribution<float> ux(0.5f, room.width - 0.5f), uz(0.5f, room.height - 0.5f);
    std::uniform_real_distribution<float> size(0.4f, 2.5f);
    std::vector<Box> boxes;
    while (static_cast<int>(boxes.size()) < room.boxes) {
      Box b{ux(rng), uz(rng), 0, 0};
      b.x1 = std::min(b.x0 + size(rng), room.width - 0.3f);
      b.z1 = std::min(b.z0 + size(rng), room.height - 0.3f);
      bool overlaps = b.x1 - b.x0 < 0.2f || b.z1 - b.z0 < 0.2f;
      for (const Box& o : boxes)
        overlaps = overlaps || !(b.x1 < o.x0 - 0.2f || o.x1 < b.x0 - 0.2f || b.z1 < o.z0 - 0.2f || o.z1 < b.z0 - 0.2f);
      if (!overlaps) boxes.push_back(b);
    }
    VisibilityChecker checker(room.width, room.height);
    std::vector<std::pair<Vector2, Vector2>> walls;
    std::vector<Vector2> corners;
    for (const Box& b : boxes) {
      const auto poly = Outline(b);
      ASSERT_TRUE(checker.AddPolygon(poly));
      for (size_t i = 0; i < poly.size(); ++i) walls.emplace_back(poly[i], poly[(i + 1) % poly.size()]);
      corners.insert(corners.end(), poly.begin(), poly.end());
    }
    checker.SetupFinalize();
    const float w = static_cast<float>(room.width), h = static_cast<float>(room.height);
    for (const auto& [a, b] : std::vector<std::pair<Vector2, Vector2>>{
             {{0, 0}, {0, h}}, {{0, h}, {w, h}}, {{w, h}, {w, 0}}, {{w, 0}, {0, 0}}})
      walls.emplace_back(a, b);
    corners.insert(corners.end(), {Vector2(0, 0), Vector2(0, h), Vector2(w, h), Vector2(w, 0)});

    std::vector<VisibleArc> arcs;
    int viewers = 0;
    while (viewers < 40) {
      const Vector2 p(ux(rng), uz(rng));
      if (std::any_of(boxes.begin(), boxes.end(), [p](const Box& b) { return b.Contains(p, 0.05f); })) continue;
      ++viewers;
      checker.GetVisibility(p, arcs);
      ASSERT_FALSE(arcs.empty());
      // Sorted, disjoint and covering the whole circle.
      double covered = 0;
      for (size_t i = 0; i < arcs.size(); ++i) {
        covered += arcs[i].angleRange.y - arcs[i].angleRange.x;
        if (i > 0) {
          EXPECT_LE(arcs[i - 1].angleRange.x, arcs[i].angleRange.x);
          EXPECT_LE(arcs[i - 1].angleRange.y, arcs[i].angleRange.x + 1e-3f);
        }
      }
      EXPECT_NEAR(covered, 360.0, 1e-2);
      for (int s = 0; s < 720; ++s) {
        const float deg = s * 0.5f + 0.13f;
        const bool nearCorner = std::any_of(corners.begin(), corners.end(), [&](Vector2 c) {
          const float ca = LumaFox::MathUtils::GetNormalizeAngle(c - p);
          const float d = std::fabs(ca - deg);
          return std::min(d, 360.0f - d) < 0.05f;
        });
        if (nearCorner) continue;
        const VisibleArc* arc = ArcAt(arcs, deg);
        ASSERT_NE(arc, nullptr) << "angle " << deg << " from (" << p.x << ", " << p.y << ")";
        const Vector2 hit =
            LumaFox::MathUtils::RaySegmentIntersection_Simple(p, deg * kDegToRad, arc->leftPoint, arc->rightPoint);
        const float expected = NearestWall(walls, p, deg);
        EXPECT_NEAR((hit - p).magnitude(), expected, 1e-3f * std::max(1.0f, expected))
            << "angle " << deg << " from (" << p.x << ", " << p.y << ")";
      }
    }
  }
}

TEST(Visibility, ViewerInsideAnObstacleOrOutsideTheBorderSeesNothing) {
  VisibilityChecker checker(10, 10);
  ASSERT_TRUE(checker.AddPolygon(Outline({4, 4, 6, 6})));
  checker.SetupFinalize();
  std::vector<VisibleArc> arcs{VisibleArc()};
  const Vector2 viewers[] = {{5, 5}, {4.5f, 5.9f}, {-1, 5}, {5, 11}, {12, 12}};
  for (Vector2 p : viewers) {
    checker.GetVisibility(p, arcs);
    EXPECT_TRUE(arcs.empty()) << p.x << ", " << p.y;
  }
  checker.GetVisibility(Vector2(1, 1), arcs);
  EXPECT_FALSE(arcs.empty());
}

TEST(Visibility, EmptyRoomIsClosedByItsFourBorderWalls) {
  VisibilityChecker checker(6, 9);
  checker.SetupFinalize();
  std::vector<VisibleArc> arcs;
  checker.GetVisibility(Vector2(2, 3), arcs);
  ASSERT_FALSE(arcs.empty());
  EXPECT_FLOAT_EQ(arcs.front().angleRange.x, 0.0f);
  EXPECT_FLOAT_EQ(arcs.back().angleRange.y, 360.0f);
  // The cover became whole: a single range from 0 to 360.
  ASSERT_EQ(checker.visibleAngles.size(), 1u);
  EXPECT_TRUE(BSPTree::CheckFullView(checker.visibleAngles));
  // Each arc ends on the border.
  for (const auto& a : arcs) {
    for (Vector2 q : {a.leftPoint, a.rightPoint}) {
      const bool onBorder = std::fabs(q.x) < 1e-4f || std::fabs(q.x - 6) < 1e-4f || std::fabs(q.y) < 1e-4f ||
                            std::fabs(q.y - 9) < 1e-4f;
      EXPECT_TRUE(onBorder) << q.x << ", " << q.y;
    }
  }
}

// The cover of angles: what each new range adds and what the cover becomes.
TEST(Visibility, AngleCoverMergesRanges) {
  struct Case {
    const char* name;
    std::vector<Vector2> cover;
    float a0, a1;
    std::vector<Vector2> added;
    std::vector<Vector2> after;
  };
  const Case cases[] = {
      {"into an empty cover", {}, 10, 20, {{10, 20}}, {{10, 20}}},
      {"inside one range adds nothing", {{0, 50}}, 10, 20, {}, {{0, 50}}},
      {"touching a range merges", {{0, 10}}, 10, 20, {{10, 20}}, {{0, 20}}},
      {"touching on its left merges", {{20, 30}}, 10, 20, {{10, 20}}, {{10, 30}}},
      {"bridging two ranges adds the gap", {{0, 10}, {20, 30}}, 5, 25, {{10, 20}}, {{0, 30}}},
      {"over two ranges from outside", {{10, 20}, {30, 40}}, 5, 45, {{20, 30}, {40, 45}, {5, 10}}, {{5, 45}}},
      {"between two ranges", {{0, 10}, {50, 60}}, 20, 30, {{20, 30}}, {{0, 10}, {20, 30}, {50, 60}}},
      {"from inside past the last", {{0, 10}, {20, 30}}, 5, 40, {{10, 20}, {30, 40}}, {{0, 40}}},
      {"from before into the first", {{20, 30}, {50, 60}}, 10, 25, {{10, 20}}, {{10, 30}, {50, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RingBoyGame::AngleRangeList cover = c.cover;
    RingBoyGame::VisibleSegmentList added;
    EXPECT_FALSE(BSPTree::AddVisibleSegmentOrdered(c.a0, c.a1, 7, added, cover));
    ASSERT_EQ(added.size(), c.added.size());
    for (size_t i = 0; i < added.size(); ++i) {
      EXPECT_EQ(added[i].first, 7);
      EXPECT_FLOAT_EQ(added[i].second.x, c.added[i].x);
      EXPECT_FLOAT_EQ(added[i].second.y, c.added[i].y);
    }
    ASSERT_EQ(cover.size(), c.after.size());
    for (size_t i = 0; i < cover.size(); ++i) {
      EXPECT_FLOAT_EQ(cover[i].x, c.after[i].x);
      EXPECT_FLOAT_EQ(cover[i].y, c.after[i].y);
    }
  }
}

TEST(Visibility, RangeAcrossZeroIsRecordedAsTwoRanges) {
  RingBoyGame::AngleRangeList cover;
  RingBoyGame::VisibleSegmentList added;
  EXPECT_FALSE(BSPTree::AddVisibleSegment(350, 10, 3, added, cover));
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].second, Vector2(0, 10));
  EXPECT_EQ(added[1].second, Vector2(350, 360));
  // Closing the rest makes the cover whole, which the add reports.
  EXPECT_FALSE(BSPTree::AddVisibleSegment(10, 180, 4, added, cover));
  EXPECT_TRUE(BSPTree::AddVisibleSegment(180, 350, 5, added, cover));
  EXPECT_TRUE(BSPTree::CheckFullView(cover));
}

// A viewer standing on a wall: the wall blocks the half circle behind it; at a
// corner the wedge between the wall and the reversed corner normal.
TEST(Visibility, ViewerOnAWallSeesOnlyItsFront) {
  struct Case {
    const char* name;
    Vector2 viewer;
    float blockedFrom, blockedTo;  // a direction range that must not be seen past the wall
  };
  // An obstacle box from (4, 4) to (6, 6); its bottom wall runs along z = 4, facing -z.
  const Case cases[] = {
      {"middle of the bottom wall", {5, 4}, 10, 170},
      {"middle of the left wall", {4, 5}, -80, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisibilityChecker checker(10, 10);
    ASSERT_TRUE(checker.AddPolygon(Outline({4, 4, 6, 6})));
    checker.SetupFinalize();
    std::vector<VisibleArc> arcs;
    checker.GetVisibility(c.viewer, arcs);
    ASSERT_FALSE(arcs.empty());
    for (float deg = c.blockedFrom; deg <= c.blockedTo; deg += 5) {
      const float a = LumaFox::MathUtils::NormalizeAngle(deg);
      const VisibleArc* arc = ArcAt(arcs, a);
      if (!arc) continue;  // not seen at all is fine
      const Vector2 hit =
          LumaFox::MathUtils::RaySegmentIntersection_Simple(c.viewer, a * kDegToRad, arc->leftPoint, arc->rightPoint);
      EXPECT_LT((hit - c.viewer).magnitude(), 1e-3f) << "angle " << a;
    }
  }
}

TEST(Visibility, ShortPolygonsAreRefusedAndRepeatsDropped) {
  struct Case {
    const char* name;
    std::vector<Vector2> polygon;
    bool accepted;
    size_t segments;
  };
  const Case cases[] = {
      {"no points", {}, false, 0},
      {"one point", {{1, 1}}, false, 0},
      {"one point repeated", {{1, 1}, {1, 1}, {1, 1}}, false, 0},
      {"two points make a thin wall of two sides", {{1, 1}, {3, 1}}, true, 2},
      {"repeats in a row are dropped", {{1, 1}, {2, 1}, {2, 1}, {2, 2}, {1, 2}}, true, 4},
      {"a closing repeat of the first point is dropped", {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Log::SetStderrEnabled(false);
    platform::LogCapture log;
    VisibilityChecker checker(10, 10);
    EXPECT_EQ(checker.AddPolygon(c.polygon), c.accepted);
    platform::Log::SetStderrEnabled(true);
    EXPECT_EQ(checker.segments.size(), c.segments);
    EXPECT_EQ(checker.segmentNormals.size(), c.segments);
    EXPECT_EQ(checker.points.size(), c.segments);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), c.accepted ? 0u : 1u);
    // Every normal is a unit vector: no wall of zero length slipped in.
    for (Vector2 n : checker.segmentNormals) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);
    // A room with a closed outline left in it is still seen from outside it.
    if (c.segments != 2) {
      checker.SetupFinalize();
      std::vector<VisibleArc> arcs;
      checker.GetVisibility(Vector2(5, 5), arcs);
      EXPECT_FALSE(arcs.empty());
    }
  }
}
