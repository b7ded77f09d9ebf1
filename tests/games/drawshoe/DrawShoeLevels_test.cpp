// Every shipped shoe-cutting level loads without a content error, carries
// paths the game can walk, and starts as the level loop starts it.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
