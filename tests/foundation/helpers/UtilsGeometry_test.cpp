// The segment test of Utils (orientation without tolerance), and the small
// list, angle and point helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/UtilsGeometry.h"
#include "platform/core/GameObject.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using platform::Vector2;
using platform::Vector3;

namespace {

TEST(UtilsGeometry, OrientationIsZeroOnlyForAnExactZero) {
  struct Case {
    Vector3 p, q, r;
    // The result is a code and not a sign: 0 for collinear, 1 for clockwise, 2 for
    // counter-clockwise.
    int expected;
  };
  // For (0, 0), (4, 4), (2, 1) the cross product of q - p and r - p is 4 * 1 - 4 * 2 = -4, a
  // clockwise turn. Shifting r's y by a millionth, about four float steps above 2, is enough to
  // leave 0; MathUtils::IsCollinear would still accept a cross product that small.
  const Case cases[] = {
      {{0, 0}, {1, 1}, {2, 2}, 0},
      {{0, 0}, {4, 4}, {2, 1}, 1},                // clockwise
      {{0, 0}, {4, 4}, {1, 2}, 2},                // counter-clockwise
      {{0, 0}, {1, 1}, {2, 2.000001f}, 2},        // a tiny nonzero value still counts
      {{0, 0}, {1, 1}, {2, 1.999999f}, 1},
      {{0, 0, 5}, {1, 1, -3}, {2, 2, 9}, 0},      // z is not looked at
  };
  for (const Case& c : cases) EXPECT_EQ(UtilsGeometry::Orientation(c.p, c.q, c.r), c.expected) << c.r.y;
}

TEST(UtilsGeometry, SegmentsIntersect) {
  struct Case {
    const char* what;
    Vector3 p1, q1, p2, q2;
    bool expected;
  };
  // In "crossing" the ends of each segment lie on opposite sides of the other. In the collinear
  // rows every orientation is 0, so the extent along the line has to decide: 1 lies within 0..2,
  // but 2 lies past 1. In "near miss" the first segment's line does cross the second, at x = 1.1,
  // beyond the segment's end at 1.
  const Case cases[] = {
      {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
      {"touching at an end point", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true},
      {"an end on the other's middle", {0, 0}, {2, 0}, {1, 0}, {1, 5}, true},
      {"parallel apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
      {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
      {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
      {"near miss", {0, 0}, {1, 0}, {1.1f, -1}, {1.1f, 1}, false},
      {"z is ignored", {0, 0, 5}, {2, 2, -5}, {0, 2, 100}, {2, 0, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UtilsGeometry::IsIntersect2D(c.p1, c.q1, c.p2, c.q2), c.expected) << c.what;
    // The answer must not depend on which segment comes first, although the arguments play
    // different parts in the orientation checks.
    EXPECT_EQ(UtilsGeometry::IsIntersect2D(c.p2, c.q2, c.p1, c.q1), c.expected) << c.what << " (swapped)";
  }
  // The middle argument is the one tested, and just against the box spanned by the other two: (1,
  // 1) is not on the line from (0, 0) to (2, 3), yet it passes. Callers must know beforehand that
  // the three points are collinear. Corners count as inside, and the ends may come in either
  // order.
  EXPECT_TRUE(UtilsGeometry::OnSegment({0, 0}, {1, 1}, {2, 3}));
  EXPECT_TRUE(UtilsGeometry::OnSegment({2, 3}, {2, 3}, {0, 0}));
  EXPECT_FALSE(UtilsGeometry::OnSegment({0, 0}, {1, 4}, {2, 3}));
}

TEST(UtilsGeometry, AnglesPointsAndLists) {
  struct Angle {
    float in, out;
  };
  // More than one turn is taken off or added where needed: -370 needs two turns to reach 350. A
  // full turn gives 0, not 360.
  for (const Angle& c : {Angle{370, 10}, Angle{-10, 350}, Angle{360, 0}, Angle{0, 0}, Angle{720, 0}, Angle{-370, 350},
                         Angle{45, 45}})
    EXPECT_NEAR(UtilsGeometry::ClampAngle(c.in), c.out, 1e-4) << c.in;

  EXPECT_EQ(UtilsGeometry::getMiddlePoint({0, 0, 0}, {2, 4, -6}), Vector3(1, 2, -3));
  // The point is not placed at exactly the given length. The distance of 8 is halved to 4 and then
  // to 2, the first value that fits within 3. A length of 10 already holds the full 8, so the
  // second point comes back.
  EXPECT_EQ(UtilsGeometry::getMiddlePointWithLengh({0, 0, 0}, {8, 0, 0}, 3), Vector3(2, 0, 0));
  EXPECT_EQ(UtilsGeometry::getMiddlePointWithLengh({0, 0, 0}, {8, 0, 0}, 10), Vector3(8, 0, 0));
  EXPECT_EQ(UtilsGeometry::getMiddlePointWithLengh({1, 1, 1}, {9, 1, 1}, 0), Vector3(1, 1, 1))
      << "a zero length ends at the first point";
  // No halved distance can fit a negative length, so this has to end at the first point, as zero
  // does, and not go on halving.
  EXPECT_EQ(UtilsGeometry::getMiddlePointWithLengh({1, 1, 1}, {9, 1, 1}, -1), Vector3(1, 1, 1));

  const std::vector<Vector2> flat = UtilsGeometry::ConvertToVector2Array({{1, 2, 3}, {4, 5, 6}});
  // A fatal check, because the next line indexes the result.
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[1], Vector2(4, 5));

  std::vector<int> list{1, 2, 3};
  UtilsGeometry::Swap(list, 0, 2);
  EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
  // The swap happens in place and the same list is returned, which comparing addresses proves. It
  // works on the {3, 2, 1} left by the Swap above.
  EXPECT_EQ(&UtilsGeometry::SwapIList(list, 0, 1), &list);
  EXPECT_EQ(list, (std::vector<int>{2, 3, 1}));
}

TEST(UtilsGeometry, CirclePointsLieOnTheCircleAroundUp) {
  struct Case {
    Vector3 center, up;
    float radius;
  };
  // The second row points up along -z, the third has an up that is not of unit length, and the
  // last has no up at all.
  const Case cases[] = {{{0, 0, 0}, {0, 1, 0}, 2}, {{1, 2, 3}, {0, 0, -1}, 0.5f}, {{0, 0, 0}, {1, 1, 0}, 3},
                        {{5, 0, 0}, {0, 0, 0}, 1}};
  for (const Case& c : cases) {
    const std::vector<Vector3> pts = UtilsGeometry::GetCirclePoints(c.center, c.up, c.radius);
    // One point every 4 degrees from 0 to 360 with both ends included: 360 / 4 + 1 = 91. The first
    // point is therefore repeated at the end, which closes the loop when drawn as a line.
    ASSERT_EQ(pts.size(), 91u);
    // A zero up stands for world up. It is replaced before normalizing because a zero vector has
    // no direction.
    const Vector3 up = c.up == Vector3::zero() ? Vector3::up() : c.up.normalized();
    for (const Vector3& p : pts) {
      EXPECT_NEAR(Vector3::Distance(p, c.center), c.radius, 1e-4);
      // Equal distance alone would also hold for points scattered over a sphere; the zero dot
      // product puts them in one plane.
      EXPECT_NEAR(Vector3::Dot(p - c.center, up), 0.0f, 1e-4) << "in the plane at right angles to up";
    }
    EXPECT_NEAR(Vector3::Distance(pts.front(), pts.back()), 0.0f, 1e-4) << "0 and 360 degrees";
    const float step = Vector3::Angle(pts[0] - c.center, pts[1] - c.center);
    EXPECT_NEAR(step, 4.0f, 1e-2);
  }
  // World up: 0 degrees is +x.
  const std::vector<Vector3> flat = UtilsGeometry::GetCirclePoints({0, 0, 0}, {0, 0, 0}, 2);
  EXPECT_NEAR(flat[0].x, 2.0f, 1e-5);
}

TEST(UtilsGeometry, RandomStaysInItsHalfOpenRange) {
  testing_support::TestEngine t;
  bool sawMin = false;
  for (int i = 0; i < 200; ++i) {
    const int v = UtilsGeometry::Random(3, 6);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 6);
    // The lower bound must be reachable. With three equally likely values, the chance of missing 3
    // in 200 draws is (2/3)^200, about 1e-35.
    sawMin |= v == 3;
  }
  EXPECT_TRUE(sawMin);
}

TEST(UtilsGeometry, RemovingChildrenAtOnceOrAtTheDestroyPoint) {
  testing_support::TestEngine t;
  auto makeParent = [] {
    platform::GameObject* parent = platform::GameObject::Create("parent");
    for (int i = 0; i < 3; ++i) platform::GameObject::Create("child")->transform()->SetParent(parent->transform());
    return parent->transform();
  };
  platform::Transform* instant = makeParent();
  // The handles are collected before the removal, since the parent lists no children afterwards. A
  // Ref turns false once its object is destroyed, whereas a raw pointer would be left dangling.
  std::vector<platform::Ref<platform::GameObject>> instantChildren;
  for (auto* c : instant->children()) instantChildren.emplace_back(c->gameObject());
  UtilsGeometry::RemoveAllChildren(instant);
  EXPECT_EQ(instant->childCount(), 0) << "gone from the parent at once";

  platform::Transform* later = makeParent();
  // With false the children stay attached but are switched off at once, so until the next step
  // childCount() still reports 3 and code that walks the children still meets them.
  UtilsGeometry::RemoveAllChildren(later, false);
  ASSERT_EQ(later->childCount(), 3);
  for (auto* c : later->children()) EXPECT_FALSE(c->gameObject()->activeSelf());

  platform::Transform* plain = makeParent();
  UtilsGeometry::DestroyChildren(plain);

  // Pending destruction is carried out during the step, so the checks that objects are really gone
  // have to come after it.
  t.Step(1);
  for (auto& c : instantChildren) EXPECT_FALSE(c);
  EXPECT_EQ(later->childCount(), 0);
  EXPECT_EQ(plain->childCount(), 0);
}

}  // namespace
