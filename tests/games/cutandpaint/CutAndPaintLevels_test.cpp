// Every shipped cut-and-paint level loads without a content error, and each
// of its paint layers has a region the canvas can count and a cover.
#include <gtest/gtest.h>

#include <string>

#include "games/cutandpaint/CutAndPaintFixture.h"
#include "platform/core/Log.h"

namespace {

TEST(CutAndPaintLevels, LoadCleanlyWithCountableLayers) {
  const int layers[] = {1, 2, 3, 2, 3};
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "CutAndPaint_" + std::to_string(n);
    SCOPED_TRACE(name);
    platform::LogCapture log;
    cutandpaint_test::Level level(name);
    ASSERT_NE(level.game, nullptr);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0u) << (log.entries().empty() ? "" : log.entries()[0].message);
    EXPECT_EQ(level.game->numPaintSteps, layers[n - 1]) << "every layer is kept";
    EXPECT_TRUE(level.game->drawCanvas && level.game->drawCanvas->coverage.IsReady());
    EXPECT_GE(level.game->numShapes, 1);
    EXPECT_TRUE(level.game->sprayer && level.game->touchZone);
  }
}

}  // namespace
