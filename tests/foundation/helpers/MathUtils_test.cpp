// Angles and 2D geometry with the fixed tolerance of 1e-5 (degrees in
// [0, 360), counter-clockwise from +x), and the seeded shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "foundation/MathUtils.h"
#include "platform/util/Random.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using platform::Vector2;
using platform::Vector3;

namespace {

// RaySegmentIntersection_Simple takes its angle in radians, unlike the degree-based helpers tested
// here, so its cases are built from kPi. As a float it is slightly off, so the cosine of kPi / 2
// is about -4e-8 and not 0, and "upwards" is a hair off vertical.
constexpr float kPi = 3.14159265f;

TEST(MathUtils, NormalizeAngleBringsEveryValueIntoTheCircle) {
  struct Case {
    float in, out;
  };
  // Whole turns drop out in either direction: 720.5 less two turns is 0.5, and 1e9 less 2777777
  // turns is 280, which works because a float holds 1e9 exactly. Floats near 360 are about 3e-5
  // apart, so 360 - 1e-8 cannot be told from 360. Infinity and NaN have no angle and give 0.
  const Case cases[] = {
      {0, 0},          {-30, 330},  {360, 0},     {720.5f, 0.5f},
      {-360, 0},       {359.5f, 359.5f},          {-1e-8f, 0},  // rounds up to 360 first, then back to 0
      {1e9f, 280},     {std::numeric_limits<float>::infinity(), 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    const float got = MathUtils::NormalizeAngle(c.in);
    EXPECT_NEAR(got, c.out, 1e-4) << c.in;
    // The tolerance above would let -0.00005 pass for 0, so the half-open range [0, 360) is
    // checked by itself.
    EXPECT_GE(got, 0.0f);
    EXPECT_LT(got, 360.0f);
  }
}

TEST(MathUtils, AnglesOfDirectionsRunCounterClockwiseFromPlusX) {
  struct Case {
    Vector2 dir;
    float degrees;
  };
  // Length plays no part: (2, 2) gives the 45 degrees of any diagonal. Directions below the x axis
  // come out of the arctangent negative and are lifted by a turn, so (1, -1) goes from -45 to 315.
  // The last row is about -6e-6 degrees, too small to survive adding 360.
  const Case cases[] = {{{1, 0}, 0},     {{0, 1}, 90},    {{-1, 0}, 180}, {{0, -1}, 270},
                        {{1, -1}, 315},  {{-1, -1}, 225}, {{2, 2}, 45},
                        {{1, -1e-7f}, 0}};  // a hair below +x rounds to 360 and wraps to 0
  for (const Case& c : cases)
    EXPECT_NEAR(MathUtils::GetNormalizeAngle(c.dir), c.degrees, 1e-3) << c.dir.x << "," << c.dir.y;

  // The ground-plane form reads (x, z) and ignores y.
  struct Case3 {
    Vector3 dir;
    float degrees;
  };
  // The y values are chosen to show up if read: using y in place of z would give about 84 degrees
  // for the first row and 180 for the last.
  const Case3 ground[] = {{{1, 9, 0}, 0}, {{0, 5, 1}, 90}, {{0, -3, -1}, 270}, {{-1, 0, 1}, 135}};
  for (const Case3& c : ground) EXPECT_NEAR(MathUtils::GetNormalizeAngle2D(c.dir), c.degrees, 1e-3);
}

TEST(MathUtils, ArcTestsTakeTheShorterArcWithTheToleranceOutwardOrInward) {
  struct Case {
    float a, a0, a1;
    // The inclusive test accepts angles up to 1e-5 outside the ends, while the strict one also
    // refuses those up to 1e-5 inside them. An end itself is therefore in between but not strictly
    // so, and a strict hit is an inclusive hit too.
    bool inBetween, strictly;
  };
  // The order of the ends matters. With a0 = 10 and a1 = 350 the gap is 340, more than half the
  // circle, so the arc through 0 is meant. With a0 = 350 and a1 = 10 the gap is -340, the plain
  // test asks for an angle both above 350 and below 10, and even 0 fails. Callers must pass the
  // smaller angle first.
  const Case cases[] = {
      // an arc through 0: 350 up through 360 to 10
      {355, 10, 350, true, true},
      {5, 10, 350, true, true},
      {180, 10, 350, false, false},
      {10, 10, 350, true, false},
      {350, 10, 350, true, false},
      {0, 10, 350, true, true},
      // a plain arc
      {45, 30, 60, true, true},
      {30, 30, 60, true, false},
      {60, 30, 60, true, false},
      {29.999995f, 30, 60, true, false},
      {60.00002f, 30, 60, false, false},
      {30.00002f, 30, 60, true, true},
      // exactly half the circle still counts as the plain arc
      {90, 0, 180, true, true},
      {270, 0, 180, false, false},
      // a0 above a1: the plain branch applies and nothing lies in between
      {0, 350, 10, false, false},
      {355, 350, 10, false, false},
      {5, 350, 10, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MathUtils::IsInBetweenAngle(c.a, c.a0, c.a1), c.inBetween) << c.a << " in " << c.a0 << ".." << c.a1;
    EXPECT_EQ(MathUtils::IsStrictlyInBetweenAngle(c.a, c.a0, c.a1), c.strictly)
        << c.a << " strictly in " << c.a0 << ".." << c.a1;
  }
}

TEST(MathUtils, PointAndLineTests) {
  struct Collinear {
    Vector2 p0, p1, p2;
    bool expected;
  };
  // With p0 at the origin and p1 at (1, 0) the cross product is 1 * y - 0 * x, which is just p2's
  // y, so the second and third rows sit on either side of the 1e-5 tolerance.
  const Collinear collinear[] = {
      {{0, 0}, {1, 1}, {2, 2}, true},
      {{0, 0}, {1, 0}, {2, 1e-6f}, true},   // cross 1e-6
      {{0, 0}, {1, 0}, {2, 2e-5f}, false},  // cross 2e-5
      {{0, 0}, {1, 0}, {0, 1}, false},
  };
  for (const auto& c : collinear) EXPECT_EQ(MathUtils::IsCollinear(c.p0, c.p1, c.p2), c.expected) << c.p2.y;

  struct OnSegment {
    Vector2 p, p0, p1;
    bool expected;
  };
  // Here t is the fraction of the way from p0 to p1, and the tolerance applies to t, not to
  // distance. On the vertical segment of length 2, y = 2.00001 is t = 1.000005 and passes, while y
  // = 3 is t = 1.5 and fails.
  const OnSegment onSegment[] = {
      {{0.5f, 0}, {0, 0}, {1, 0}, true},
      {{1.000005f, 0}, {0, 0}, {1, 0}, true},  // t = 1.000005, inside the tolerance
      {{1.00002f, 0}, {0, 0}, {1, 0}, false},
      {{-0.000005f, 0}, {0, 0}, {1, 0}, true},
      {{-0.00002f, 0}, {0, 0}, {1, 0}, false},
      {{0.5f, 0.001f}, {0, 0}, {1, 0}, false},  // off the line
      {{0, 1}, {0, 0}, {0, 2}, true},           // vertical: t from y
      {{0, 2.00001f}, {0, 0}, {0, 2}, true},
      {{0, 3}, {0, 0}, {0, 2}, false},
      {{1, 1}, {1, 1}, {1, 1}, false},  // a segment of zero length holds nothing
  };
  for (const auto& c : onSegment)
    EXPECT_EQ(MathUtils::IsOnSegment(c.p, c.p0, c.p1), c.expected) << c.p.x << "," << c.p.y;

  // The result is the cross product of p1 - p0 and the point's offset from p0: positive to the
  // left, negative to the right, zero on the line even past its end, as at (5, 0). It is twice the
  // triangle's area, so 1 * -2 gives -2 and callers should rely on the sign.
  EXPECT_FLOAT_EQ(MathUtils::IsLeft({0, 0}, {1, 0}, {0, 1}), 1.0f);
  EXPECT_FLOAT_EQ(MathUtils::IsLeft({0, 0}, {1, 0}, {0, -2}), -2.0f);
  EXPECT_FLOAT_EQ(MathUtils::IsLeft({0, 0}, {1, 0}, {5, 0}), 0.0f);

  // Points 5e-6 apart are the same and points 2e-5 apart are not. The pairs move x, y and z in
  // turn, and once downwards, so a comparison that skips an axis or forgets the absolute value
  // fails here.
  EXPECT_TRUE(MathUtils::IsSamePoint(Vector2(1, 1), Vector2(1.000005f, 1)));
  EXPECT_FALSE(MathUtils::IsSamePoint(Vector2(1, 1), Vector2(1.00002f, 1)));
  EXPECT_FALSE(MathUtils::IsSamePoint(Vector2(1, 1), Vector2(1, 0.99998f)));
  EXPECT_TRUE(MathUtils::IsSamePoint(Vector3(1, 2, 3), Vector3(1, 2, 3.000005f)));
  EXPECT_FALSE(MathUtils::IsSamePoint(Vector3(1, 2, 3), Vector3(1, 2, 3.00002f)));
}

TEST(MathUtils, ClosestPointToSegment) {
  struct Case {
    Vector2 p, p0, p1, expected;
  };
  // The point is projected onto the segment and the fraction held to 0..1. For (0, 2) against (0,
  // 0)-(2, 2) that is 4 / 8 = 0.5, giving (1, 1); (3, 1) gives 6 / 4 = 1.5, held to the far end. A
  // segment of zero length would divide by zero, so it needs its own answer.
  const Case cases[] = {
      {{-1, 1}, {0, 0}, {2, 0}, {0, 0}},
      {{3, 1}, {0, 0}, {2, 0}, {2, 0}},
      {{1, 5}, {0, 0}, {2, 0}, {1, 0}},
      {{0, 2}, {0, 0}, {2, 2}, {1, 1}},
      {{3, 3}, {1, 1}, {1, 1}, {1, 1}},  // zero length: the end point
  };
  for (const Case& c : cases) {
    const Vector2 got = MathUtils::ClosestPointToSegment(c.p, c.p0, c.p1);
    EXPECT_NEAR(got.x, c.expected.x, 1e-5);
    EXPECT_NEAR(got.y, c.expected.y, 1e-5);
  }
}

TEST(MathUtils, RaySegmentIntersectionMeetsTheSegmentsLine) {
  struct Case {
    const char* what;
    Vector2 p;
    float angle;
    Vector2 p0, p1, expected;
  };
  // The result is a point on the ray's line, which need not lie on the segment or ahead of the
  // start, so a caller that cares must test both. From (1, 1) at 45 degrees, x = 3 is reached
  // after moving 2 across and 2 up, giving (3, 3). A parallel segment has no crossing: the nearer
  // end's distance is laid off along the ray, so ends at x = 5 and x = 3 give (3, 0), one unit
  // below the segment.
  const Case cases[] = {
      {"straight ahead", {0, 0}, 0, {2, -1}, {2, 1}, {2, 0}},
      {"upwards", {0, 0}, kPi / 2, {-1, 3}, {1, 3}, {0, 3}},
      {"from elsewhere", {1, 1}, kPi / 4, {3, 0}, {3, 10}, {3, 3}},
      {"behind: the direction is not tested", {0, 0}, 0, {-2, -1}, {-2, 1}, {-2, 0}},
      {"past the segment's end: not limited", {0, 0}, 0, {2, 1}, {2, 3}, {2, 0}},
      {"parallel, wholly behind: the start", {0, 0}, 0, {-3, 0}, {-1, 0}, {0, 0}},
      {"parallel, ahead: the nearer end's distance", {0, 0}, 0, {5, 1}, {3, 1}, {3, 0}},
      {"parallel, straddling the start", {0, 0}, 0, {-1, 0}, {4, 0}, {0, 0}},
      {"parallel and vertical: measured along y", {0, 0}, kPi / 2, {1, 4}, {1, 2}, {0, 2}},
  };
  for (const Case& c : cases) {
    const Vector2 got = MathUtils::RaySegmentIntersection_Simple(c.p, c.angle, c.p0, c.p1);
    EXPECT_NEAR(got.x, c.expected.x, 1e-5) << c.what;
    EXPECT_NEAR(got.y, c.expected.y, 1e-5) << c.what;
  }
}

TEST(MathUtils, ShuffleWithASeededSourceIsARepeatablePermutation) {
  std::vector<int32_t> original(20);
  std::iota(original.begin(), original.end(), 0);

  // Each call starts from a fresh source and a fresh copy of the list. One source shared between
  // calls would carry on from its last draw, and the same seed would no longer give the same
  // order.
  auto shuffled = [&](uint64_t seed) {
    platform::Random random(seed);
    std::vector<int32_t> a = original;
    MathUtils::ShuffleIntegerArray(a, random);
    return a;
  };
  for (uint64_t seed : {1u, 2u, 42u, 12345u}) {
    std::vector<int32_t> a = shuffled(seed);
    EXPECT_TRUE(std::is_permutation(a.begin(), a.end(), original.begin())) << seed;
    EXPECT_EQ(a, shuffled(seed)) << "same seed, same order";
  }
  // A fair shuffle could in principle return the original order, with a chance of 1 in 20!. The
  // seeds are fixed, so these two checks come out the same on every run.
  EXPECT_NE(shuffled(1), original);
  EXPECT_NE(shuffled(1), shuffled(2));

  // Lists with nothing to exchange must come back as they were. An empty one is the risky case,
  // because size() - 1 wraps around in unsigned arithmetic.
  std::vector<int32_t> empty, one{7};
  platform::Random random(3);
  MathUtils::ShuffleIntegerArray(empty, random);
  MathUtils::ShuffleIntegerArray(one, random);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int32_t>{7});

  // Every element can land anywhere: over many draws each position sees each value.
  std::vector<std::vector<int>> seen(4, std::vector<int>(4, 0));
  // The source keeps running between rounds, so the orders differ. Each of the 16 pairs of
  // position and value is expected 400 / 4 = 100 times, and 50 lies almost six standard deviations
  // below that. A shuffle that could not leave an element in place would show zeros on the
  // diagonal.
  for (int n = 0; n < 400; ++n) {
    std::vector<int32_t> a{0, 1, 2, 3};
    MathUtils::ShuffleIntegerArray(a, random);
    // The values are 0 to 3, so a value serves directly as the column index.
    for (int pos = 0; pos < 4; ++pos) ++seen[pos][a[pos]];
  }
  for (auto& row : seen)
    for (int count : row) EXPECT_GT(count, 50);
}

TEST(MathUtils, TheEngineFormDrawsFromTheEnginesSeededSource) {
  auto run = [] {
    // The engine must be local to the lambda: it is torn down on return, so the second run starts
    // its source afresh. With one engine for both runs, the second shuffle would continue the
    // first one's draws.
    testing_support::TestEngine t;  // seeded the same way every time
    std::vector<int32_t> a(10);
    std::iota(a.begin(), a.end(), 0);
    MathUtils::ShuffleIntegerArray(a);
    return a;
  };
  std::vector<int32_t> first = run();
  EXPECT_EQ(first, run());
  // Equal runs alone would not notice a lost or doubled element; sorting a copy shows that all ten
  // values are still there once.
  std::vector<int32_t> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
