// Every walk-and-paint level can be won by a player who sweeps each region in
// turn: the finger walks the character in rows over the region's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "games/walkpaint/WalkPaintFixture.h"

namespace {

using platform::Vector3;
using walkpaint_test::Level;
using State = WalkPaint::Game::State;

// Rows 0.6 apart over the bounds of the current region, in world points.
std::vector<Vector3> Sweep(const WalkPaint::Game& game) {
  // The caller must be in DRAW: paintStep is used unchecked as an index into paintMasks, one entry
  // per layer.
  const Paint::PaintMask& mask = game.paintMasks[static_cast<size_t>(game.paintStep)];
  // Each word stands for a block of 8 by 8 pixels, stored row by row. In a mask 64 wide there are
  // 8 columns, so word 13 is column 5 of row 1 and starts at pixel (40, 8).
  const int cols = mask.width / 8;
  int minX = mask.width, minY = mask.height, maxX = 0, maxY = 0;
  for (size_t i = 0; i < mask.words.size(); ++i) {
    if (!mask.words[i]) continue;
    const int bx = static_cast<int>(i) % cols * 8, by = static_cast<int>(i) / cols * 8;
    minX = std::min(minX, bx);
    minY = std::min(minY, by);
    maxX = std::max(maxX, bx + 8);
    maxY = std::max(maxY, by + 8);
  }
  platform::Transform* canvas = game.drawCanvas->transform();
  auto world = [&](float px, float py) {
    // The canvas spans -0.5 to 0.5 in its own space, so pixel 0 maps to -0.5 and pixel mask.width
    // to 0.5.
    return canvas->TransformPoint(Vector3(px / mask.width - 0.5f, py / mask.height - 0.5f, 0));
  };
  const Vector3 lo = world(static_cast<float>(minX), static_cast<float>(minY));
  const Vector3 hi = world(static_cast<float>(maxX), static_cast<float>(maxY));
  // The canvas transform may turn an axis round, so the corners are sorted again in world space.
  // The inset of 0.3 is half the distance between rows.
  const float x0 = std::min(lo.x, hi.x) + 0.3f, x1 = std::max(lo.x, hi.x) - 0.3f;
  const float z0 = std::min(lo.z, hi.z) + 0.3f, z1 = std::max(lo.z, hi.z) - 0.3f;
  std::vector<Vector3> route;
  bool right = true;
  // The last row is pulled back to z1 when it overshoots by up to 0.3. From z0 = -0.9 to z1 = 0.7
  // the rows lie at -0.9, -0.3, 0.3 and 0.7. Alternating the direction lets each row start on the
  // side where the previous one ended.
  for (float z = z0; z <= z1 + 0.3f; z += 0.6f, right = !right) {
    const float zz = std::min(z, z1);
    route.emplace_back(right ? x0 : x1, 0, zz);
    route.emplace_back(right ? x1 : x0, 0, zz);
  }
  return route;
}

class WalkPaintLevels : public ::testing::TestWithParam<std::string> {};

TEST_P(WalkPaintLevels, SweepingEachRegionWins) {
  Level level(GetParam());
  ASSERT_NE(level.game, nullptr);
  ASSERT_GE(level.game->numPaintSteps, 1);
  // No paintStep equals -1, so the first DRAW frame builds a route.
  int layer = -1;
  std::vector<Vector3> route;
  const int frames = level.StepUntil(
      [&] {
        if (level.game->state == State::DRAW && level.game->paintStep != layer) {
          layer = level.game->paintStep;
          route = Sweep(*level.game);
        }
        // Outside DRAW, WalkRoute returns false and the finger lifts, so the next layer begins
        // with a new press.
        if (!level.WalkRoute(route)) level.Release();
        // Stopping on any end, not just a win, lets a lost level fail at once instead of running
        // out its 600 simulated seconds.
        return level.game->HasEnd();
      },
      static_cast<int>(600 / walkpaint_test::kDt));
  RecordProperty("seconds_played", static_cast<int>(frames * walkpaint_test::kDt));
  EXPECT_TRUE(level.game->HasWon()) << GetParam() << " after " << frames << " frames, layer "
                                    << level.game->paintStep << " at " << level.game->CoveredRatio();
}

INSTANTIATE_TEST_SUITE_P(Levels, WalkPaintLevels,
                         ::testing::Values("WalkPaint_1", "WalkPaint_2", "WalkPaint_3", "WalkPaint_4", "WalkPaint_5"));

}  // namespace
