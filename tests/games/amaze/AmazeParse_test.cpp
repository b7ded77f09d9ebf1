// The maze's level text: what it reads, and the texts it refuses before
// anything is built.
#include <gtest/gtest.h>

#include <string>

#include "games/amaze/Amaze.h"

namespace {

// Feeds texts to ParseLevelText, which either fills a LevelText and returns true or returns false
// with a reason. The tokens are read in order: width, height, field of view, the corner count with
// its index and name pairs, the start column, row and direction, then the rows. Line breaks and
// blank lines count as plain spacing, and tokens after the last row are ignored. Both outcomes
// must leave the shared Game::tokens empty.
TEST(AmazeParse, ReadsSizesCornersStartAndRowsTopFirst) {
  Amaze::LevelText t;
  std::string error;
  ASSERT_TRUE(Amaze::ParseLevelText("3\t2\n\n 55.5  2\n0 Tree\n2 Bush\n1 0 3\n01111\n100\ntrailing tokens\n", t, error))
      << error;
  // The text gives the inner size, 3 by 2. The surrounding wall adds one cell on each side, which
  // makes 5 by 4.
  EXPECT_EQ(t.W(), 5);
  EXPECT_EQ(t.H(), 4);
  EXPECT_FLOAT_EQ(t.fieldOfView, 55.5f);
  ASSERT_EQ(t.corners.size(), 2u);
  EXPECT_EQ(t.corners[1].first, 2);
  EXPECT_EQ(t.corners[1].second, "Bush");
  // The start counts inner cells from 0, so (1, 0) is grid cell (2, 1), which is open.
  EXPECT_EQ(t.startX, 1);
  EXPECT_EQ(t.startY, 0);
  EXPECT_EQ(t.startDir, 3);
  EXPECT_EQ(t.rows[0], "011");  // cut to the width
  // The first row is the top inner row (y = H - 2), its first character x = 1.
  EXPECT_FALSE(t.IsWall(1, 2));
  // Row y = 2 is "011" and row y = 1 is "100", so at x = 2 the first is a wall and the second is
  // open.
  EXPECT_TRUE(t.IsWall(2, 2));
  EXPECT_TRUE(t.IsWall(1, 1));
  EXPECT_FALSE(t.IsWall(2, 1));
  // The ring around the inner cells is wall.
  EXPECT_TRUE(t.IsWall(0, 1));
  EXPECT_TRUE(t.IsWall(4, 1));
  EXPECT_TRUE(t.IsWall(2, 3));
  EXPECT_TRUE(Amaze::Game::tokens.empty());
}

struct Refusal {
  const char* what;
  const char* text;
  const char* message;  // a part of the logged reason
};

class AmazeParseRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(AmazeParseRefusal, IsRefusedWithItsReason) {
  Amaze::LevelText t;
  // A marker value, to show below that a refusal doesn't write into the result.
  t.w = 99;
  std::string error;
  EXPECT_FALSE(Amaze::ParseLevelText(GetParam().text, t, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_EQ(t.w, 99) << "a refused text leaves the result alone";
  EXPECT_TRUE(Amaze::Game::tokens.empty());
}

// Positions count from 0, so with a width of 2 column 2 is already outside; directions run from 0
// to 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, AmazeParseRefusal,
    testing::Values(Refusal{"empty", "", "ends before the width"},
                    Refusal{"width not a number", "x 2 60 0 0 0 0 00 00", "width \"x\""},
                    Refusal{"width with junk", "2a 2 60 0 0 0 0 00 00", "width \"2a\""},
                    Refusal{"zero width", "0 2 60 0 0 0 0", "outside"},
                    Refusal{"negative height", "2 -1 60 0 0 0 0", "outside"},
                    Refusal{"huge grid", "100000 100000 60 0 0 0 0", "outside"},
                    Refusal{"field of view not a number", "2 2 wide 0 0 0 0 00 00", "field of view"},
                    Refusal{"field of view out of range", "2 2 0 0 0 0 0 00 00", "field of view"},
                    Refusal{"negative corner count", "2 2 60 -1 0 0 0 00 00", "corner object count"},
                    Refusal{"corner without its name", "2 2 60 1 0", "template name"},
                    Refusal{"start column outside", "2 2 60 0 2 0 0 00 00", "outside"},
                    Refusal{"start row below", "2 2 60 0 0 -1 0 00 00", "outside"},
                    Refusal{"direction 4", "2 2 60 0 0 0 4 00 00", "direction 4"},
                    Refusal{"direction -1", "2 2 60 0 0 0 -1 00 00", "direction -1"},
                    Refusal{"missing start", "2 2 60 0 0 0", "start direction"},
                    Refusal{"missing row", "2 2 60 0 0 0 0 00", "1 rows, 2 expected"},
                    Refusal{"short row", "3 2 60 0 0 0 0 000 00", "shorter than the width"},
                    Refusal{"start on a wall", "2 2 60 0 0 0 0 00 10", "start cell is a wall"}),
    [](const testing::TestParamInfo<Refusal>& info) {
      // Test names may hold only letters, digits and underscores, and must differ. "direction -1"
      // becomes direction__1, which stays apart from direction_4.
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
