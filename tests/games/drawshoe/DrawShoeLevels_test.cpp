// Every shipped shoe-cutting level loads without a content error, carries
// paths the game can walk, and starts as the level loop starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "games/cutandpaint/CutAndPaintFixture.h"
#include "games/drawshoe/DrawShoeFixture.h"
#include "platform/core/Log.h"

namespace {

TEST(DrawShoeLevels, LoadCleanlyWithWalkablePaths) {
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "DrawShoe_" + std::to_string(n);
    SCOPED_TRACE(name);
    platform::LogCapture log;
    drawshoe_test::Level level(name);
    ASSERT_NE(level.game, nullptr);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0u) << (log.entries().empty() ? "" : log.entries()[0].message);
    ASSERT_GE(level.game->numShapes, 1);
    for (int i = 0; i < level.game->numShapes; ++i) {
      DrawShoe::DrawShape* s = level.shape(i);
      EXPECT_TRUE(s->IsValid()) << s->gameObject()->name;
      EXPECT_TRUE(s->drawMaterial) << s->gameObject()->name << " shows no cut line";
    }
    EXPECT_TRUE(level.game->pencil);
    EXPECT_TRUE(level.game->introSequence && level.game->outroSequence);
    EXPECT_EQ(level.game->badBoys.size() > 0, n >= 2) << "walkers come from level 2 on";
  }
}

// The outline a level cuts first: its length and its extent on the board.
struct Outline {
  std::string level;
  float length = 0, x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
};

Outline OutlineOf(const std::string& level, const DrawPath::DrawShape& shape) {
  Outline o{level, shape.totalDistance};
  for (const platform::Vector3& p : shape.cpPositions) {
    o.x0 = std::min(o.x0, p.x), o.x1 = std::max(o.x1, p.x);
    o.z0 = std::min(o.z0, p.z), o.z1 = std::max(o.z1, p.z);
  }
  return o;
}

// The first three shoe-cutting and cut-and-paint levels each cut a piece of
// their own: no two of the six first outlines share their length and extent.
TEST(DrawShoeLevels, TheFirstLevelsOfBothKindsCutOutlinesOfTheirOwn) {
  std::vector<Outline> outlines;
  for (int n = 1; n <= 3; ++n) {
    const std::string shoe = "DrawShoe_" + std::to_string(n);
    drawshoe_test::Level a(shoe);
    ASSERT_NE(a.game, nullptr);
    outlines.push_back(OutlineOf(shoe, *a.shape(0)));
  }
  for (int n = 1; n <= 3; ++n) {
    const std::string paint = "CutAndPaint_" + std::to_string(n);
    cutandpaint_test::Level b(paint);
    ASSERT_NE(b.game, nullptr);
    outlines.push_back(OutlineOf(paint, *b.game->shapes[0].get()));
  }
  for (size_t i = 0; i < outlines.size(); ++i)
    for (size_t j = i + 1; j < outlines.size(); ++j) {
      const Outline &a = outlines[i], &b = outlines[j];
      const float d = std::max({std::abs(a.length - b.length), std::abs(a.x0 - b.x0), std::abs(a.x1 - b.x1),
                                std::abs(a.z0 - b.z0), std::abs(a.z1 - b.z1)});
      EXPECT_GT(d, 0.1f) << a.level << " and " << b.level << " cut the same outline";
    }
}

}  // namespace
