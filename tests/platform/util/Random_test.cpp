#include "platform/util/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace platform {
namespace {

std::vector<uint32_t> Draw(Random& r, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.NextU32());
  return out;
}

TEST(RandomTest, SameSeedSameSequence) {
  Random a(12345), b(12345), c(12346);
  auto first = Draw(a, 64);
  EXPECT_EQ(first, Draw(b, 64));
  EXPECT_NE(first, Draw(c, 64));
  a.Seed(12345);
  EXPECT_EQ(first, Draw(a, 64));
}

TEST(RandomTest, SequenceIsPinned) {
  // Recorded replays depend on these exact numbers; a change here breaks them.
  Random r(42);
  EXPECT_EQ(Draw(r, 4), (std::vector<uint32_t>{1776835114u, 4165204688u, 17111135u, 2317295270u}));
  Random zero(0);
  EXPECT_NE(zero.NextU32(), zero.NextU32());
}

TEST(RandomTest, IntegerRangesStayInBoundsAndReachTheirEnds) {
  struct Case {
    int a, b;
    bool inclusive;
    int lo, hi;  // expected smallest and largest result
  };
  const Case cases[] = {
      {0, 1, false, 0, 0},    {0, 2, false, 0, 1},   {-3, 3, false, -3, 2},
      {5, 5, false, 5, 5},    {7, 3, false, 7, 7},   {0, 1, true, 0, 1},
      {-2, 2, true, -2, 2},   {4, 4, true, 4, 4},    {9, -9, true, 9, 9},
  };
  Random r(7);
  for (const auto& c : cases) {
    int seenLo = INT_MAX, seenHi = INT_MIN;
    for (int i = 0; i < 2000; ++i) {
      int v = c.inclusive ? r.RangeInclusive(c.a, c.b) : r.Range(c.a, c.b);
      seenLo = std::min(seenLo, v);
      seenHi = std::max(seenHi, v);
    }
    EXPECT_EQ(seenLo, c.lo) << c.a << ".." << c.b << (c.inclusive ? " inclusive" : "");
    EXPECT_EQ(seenHi, c.hi) << c.a << ".." << c.b << (c.inclusive ? " inclusive" : "");
  }
}

TEST(RandomTest, FullIntegerSpanDoesNotOverflow) {
  Random r(3);
  std::set<bool> signs;
  for (int i = 0; i < 200; ++i) {
    signs.insert(r.RangeInclusive(INT_MIN, INT_MAX) < 0);
    int v = r.Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
  EXPECT_EQ(signs.size(), 2u);
}

TEST(RandomTest, SmallRangeIsRoughlyUniform) {
  Random r(99);
  int counts[3] = {};
  for (int i = 0; i < 30000; ++i) ++counts[r.Range(0, 3)];
  for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}

TEST(RandomTest, FloatRangesStayInBounds) {
  Random r(5);
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 5000; ++i) {
    float v = r.Value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    float w = r.Range(-2.5f, 7.0f);
    EXPECT_GE(w, -2.5f);
    EXPECT_LE(w, 7.0f);
    float reversed = r.Range(3.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 3.0f);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LT(lo, 0.01f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_GT(hi, 0.99f);
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace platform
