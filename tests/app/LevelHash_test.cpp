// Level and item hashes: MD5 halves read little-endian, ordered by the high
// half then the low half, both unsigned.
#include <gtest/gtest.h>

#include <set>

#include "app/LevelHash.h"

namespace {

TEST(LevelHash, HalvesAreTheDigestBytesReadLittleEndian) {
  struct Case {
    const char* name;
    uint64_t low, high;
  };
  const Case cases[] = {
      // MD5("") = d41d8cd98f00b204 e9800998ecf8427e
      {"", 0x04b2008fd98c1dd4ULL, 0x7e42f8ec980980e9ULL},
      // MD5("PullThePin_1") = 38c0606dcb597863 3027b659fa771b01
      {"PullThePin_1", 0x637859cb6d60c038ULL, 0x011b77fa59b62730ULL},
      // MD5("TestWin_2") = e0ff4851e909814d af20657d74714bf0
      {"TestWin_2", 0x4d8109e95148ffe0ULL, 0xf04b71747d6520afULL},
  };
  for (const Case& c : cases) {
    const LevelHash h = LevelHash::Of(c.name);
    EXPECT_EQ(h.low, c.low) << c.name;
    EXPECT_EQ(h.high, c.high) << c.name;
  }
}

TEST(LevelHash, TheNameIsHashedExactlyAsWritten) {
  EXPECT_NE(LevelHash::Of("PullThePin_1"), LevelHash::Of("pullthepin_1"));
  EXPECT_NE(LevelHash::Of("PullThePin_1"), LevelHash::Of("PullThePin_1 "));
  EXPECT_EQ(LevelHash::Of("PullThePin_1"), LevelHash::Of(std::string("PullThePin_1")));
}

TEST(LevelHash, OrderedByHighThenLowAsUnsigned) {
  const uint64_t top = 0x8000000000000000ULL;  // negative if read as signed
  struct Case {
    LevelHash a, b;
    int expected;
  };
  const Case cases[] = {
      {{5, 1}, {0, 2}, -1},      // the high half decides before the low half
      {{0, 2}, {5, 1}, 1},
      {{1, 7}, {2, 7}, -1},      // equal high halves: the low half decides
      {{3, 7}, {3, 7}, 0},
      {{0, top}, {0, 1}, 1},     // unsigned: a set top bit is large
      {{top, 1}, {1, 1}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.CompareTo(c.b), c.expected) << c.a.low << "/" << c.a.high;
    EXPECT_EQ(c.a < c.b, c.expected < 0);
    EXPECT_EQ(c.a == c.b, c.expected == 0);
  }
  // "TestWin_3" (high 0x3861...) sorts before "TestWin_2" (high 0xf04b...).
  std::set<LevelHash> set{LevelHash::Of("TestWin_2"), LevelHash::Of("TestWin_3")};
  EXPECT_EQ(*set.begin(), LevelHash::Of("TestWin_3"));
}

}  // namespace
