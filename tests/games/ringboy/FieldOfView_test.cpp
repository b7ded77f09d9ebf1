// The view cone: clipping the visible arcs to the cone (also across 0
// degrees), the fan mesh it leaves, and the in-view test used for catches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/MathUtils.h"
#include "games/ringboy/FieldOfView.h"
#include "platform/core/GameObject.h"
#include "platform/render/Mesh.h"
#include "support/TestEngine.h"

using platform::Vector2;
using platform::Vector3;
using RingBoyGame::FieldOfView;
using RingBoyGame::VisibilityChecker;

namespace {

// A 10 x 10 room seen from its middle: the border arcs split at 45, 135, 225
// and 315 degrees, and the right wall's arc at 0.
struct Room {
  // Declared first, so the engine is constructed before the checker and destroyed after it; the
  // constructor body creates its game object while the engine is up.
  testing_support::TestEngine engine;
  VisibilityChecker checker{10, 10};
  FieldOfView* fov = nullptr;
  Room(float viewAngle, float viewRange) {
    // No polygon was added, so only the room's border can close a view.
    checker.SetupFinalize();
    fov = platform::GameObject::Create("fov")->AddComponent<FieldOfView>();
    fov->Init(&checker, viewAngle, viewRange);
  }
};

}  // namespace

TEST(FieldOfView, ClipsArcsToTheCone) {
  struct Case {
    const char* name;
    float facing, angle;
    std::vector<Vector2> ranges;
  };
  // The cone spans facing plus and minus half the angle: facing 10 with angle 40 gives -10 to 30,
  // which wraps into 350 to 360 and 0 to 30. Ranges are expected in ascending order and never run
  // through 0, so a cone across it leaves two arcs.
  const Case cases[] = {
      {"cone across 0 from below", 10, 40, {{0, 30}, {350, 360}}},
      {"cone across 0 from above", 350, 40, {{0, 10}, {330, 360}}},
      {"cone inside one arc", 90, 60, {{60, 120}}},
      {"cone over two arcs", 45, 90, {{0, 45}, {45, 90}}},
      {"an arc that only touches the cone's edge is dropped", 67.5f, 45, {{45, 90}}},
      {"a full circle keeps every arc", 90, 360, {{0, 45}, {45, 135}, {135, 225}, {225, 315}, {315, 360}}},
      {"just below a full circle clips", 180, 359.99f, {{0.005f, 45}, {45, 135}, {135, 225}, {225, 315}, {315, 359.995f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The corners lie about 7.07 from the middle, past this range of 5, yet the ends at 45 degrees
    // are still expected on the border: the range does not shorten the arcs.
    Room room(c.angle, 5);
    room.fov->UpdateVisibilityAt(Vector2(5, 5), c.facing);
    const auto& arcs = room.fov->visibleArcs;
    // Fatal on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(arcs.size(), c.ranges.size());
    for (size_t i = 0; i < arcs.size(); ++i) {
      // The tolerance stays below 0.005, so the case just below a full circle can tell a clipped
      // start from an unclipped 0.
      EXPECT_NEAR(arcs[i].angleRange.x, c.ranges[i].x, 1e-3f) << i;
      EXPECT_NEAR(arcs[i].angleRange.y, c.ranges[i].y, 1e-3f) << i;
      // The clipped ends lie on the closing wall at the new angles.
      for (auto [deg, q] : {std::pair{arcs[i].angleRange.x, arcs[i].rightPoint},
                            std::pair{arcs[i].angleRange.y, arcs[i].leftPoint}}) {
        const Vector2 off = q - Vector2(5, 5);
        const bool onBorder = std::fabs(q.x) < 1e-3f || std::fabs(q.x - 10) < 1e-3f || std::fabs(q.y) < 1e-3f ||
                              std::fabs(q.y - 10) < 1e-3f;
        EXPECT_TRUE(onBorder) << q.x << ", " << q.y;
        const float a = LumaFox::MathUtils::GetNormalizeAngle(off);
        // A range may end at 360 while its point measures near 0, so 360 is folded to 0 first.
        const float d = std::fabs(a - std::fmod(deg, 360.0f));
        // Takes the shorter way round: 359.999 against 0 differs by 0.001, not 359.999.
        EXPECT_LT(std::min(d, 360.0f - d), 1e-2f) << "angle " << deg;
      }
    }
    // The fan: a centre vertex, two vertices and one triangle per arc.
    const platform::Mesh* mesh = room.fov->viewMesh.get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), static_cast<int>(1 + 2 * arcs.size()));
    EXPECT_EQ(mesh->triangles().size(), 3 * arcs.size());
    for (size_t i = 0; i < arcs.size(); ++i) {
      EXPECT_EQ(mesh->triangles()[3 * i], 0u);
      // Arc i owns vertices 2i+1 and 2i+2, so arc 1 draws 0, 3, 4; neighbouring arcs repeat their
      // common edge instead of sharing a vertex.
      EXPECT_EQ(mesh->triangles()[3 * i + 1], 2 * i + 1);
      EXPECT_EQ(mesh->triangles()[3 * i + 2], 2 * i + 2);
    }
  }
}

// The fan lies in the cone's own frame: straight ahead is the local +z axis.
TEST(FieldOfView, FanPointsAlongTheFacing) {
  for (float facing : {0.0f, 90.0f, 200.0f}) {
    SCOPED_TRACE(facing);
    Room room(20, 5);
    room.fov->UpdateVisibilityAt(Vector2(5, 5), facing);
    const auto& verts = room.fov->viewMesh->vertices();
    ASSERT_GE(verts.size(), 3u);
    // Stays huge if no vertex lies ahead of z 1, which makes the check after the loop fail.
    float bestDx = 1e9f;
    for (const Vector3& v : verts)
      if (v.z > 1) bestDx = std::min(bestDx, std::fabs(v.x));
    for (const Vector3& v : verts) {
      EXPECT_NEAR(v.y, 0.0f, 1e-6f);
      EXPECT_GE(v.z, -1e-4f);  // nothing behind the seeker
    }
    EXPECT_LT(bestDx, 2.0f);
    EXPECT_EQ(room.fov->uvs.size(), verts.size());
  }
}

TEST(FieldOfView, InViewAtRangeWallsAndArcEdges) {
  struct Case {
    const char* name;
    float facing, viewAngle, viewRange;
    // The angle is absolute, not relative to the facing: facing 90 with a cone of 60 ends at 120.
    float angle, distance;
    bool seen;
  };
  constexpr float e = 0.9e-5f;
  // The wall ahead is 5 away, so range 8 lets the wall decide and range 3 lets the range decide.
  const Case cases[] = {
      {"straight ahead, short of the wall", 90, 60, 8, 90, 4, true},
      {"straight ahead, at the wall", 90, 60, 8, 90, 5, true},
      {"straight ahead, just within the tolerance past the wall", 90, 60, 8, 90, 5 + e, true},
      {"straight ahead, behind the wall", 90, 60, 8, 90, 5.001f, false},
      {"at the view range", 90, 60, 3, 90, 3, true},
      {"just past the view range within the tolerance", 90, 60, 3, 90, 3 + e, true},
      {"past the view range", 90, 60, 3, 90, 3.001f, false},
      {"outside the cone's edge by less than the tolerance", 90, 60, 8, 120 + 0.5e-5f, 2, true},
      {"outside the cone", 90, 60, 8, 121, 2, false},
      {"behind the seeker", 90, 60, 8, 270, 1, false},
      {"full circle sees behind", 90, 360, 8, 270, 1, true},
      {"cone across 0, angle near 360", 0, 40, 8, 355, 3, true},
      {"cone across 0, angle near 0", 0, 40, 8, 15, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room room(c.viewAngle, c.viewRange);
    // IsInView takes no position or facing, so the view must be updated first.
    room.fov->UpdateVisibilityAt(Vector2(5, 5), c.facing);
    EXPECT_EQ(room.fov->IsInView(c.angle, c.distance), c.seen);
  }
}

TEST(FieldOfView, SeesNothingFromInsideAWall) {
  // Room finalizes its checker in the constructor, so this test builds its own to add the block
  // beforehand.
  testing_support::TestEngine engine;
  VisibilityChecker checker(10, 10);
  ASSERT_TRUE(checker.AddPolygon({Vector2(4, 4), Vector2(6, 4), Vector2(6, 6), Vector2(4, 6)}));
  checker.SetupFinalize();
  auto* fov = platform::GameObject::Create("fov")->AddComponent<FieldOfView>();
  // A full circle and a range of 10 leave the surrounding block as the only reason to see nothing.
  fov->Init(&checker, 360, 10);
  fov->UpdateVisibilityAt(Vector2(5, 5), 0);
  EXPECT_TRUE(fov->visibleArcs.empty());
  // Without arcs the fan keeps just its centre vertex.
  EXPECT_EQ(fov->viewMesh->vertexCount(), 1);
  EXPECT_FALSE(fov->IsInView(0, 0.1f));
}
