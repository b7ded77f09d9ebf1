// The first walk-and-paint level played in process with a steering finger,
// the level left alone, and the timing of its first layer.
#include <gtest/gtest.h>

#include "games/walkpaint/WalkPaintFixture.h"

namespace {

using walkpaint_test::Circle;
using walkpaint_test::Level;
using State = WalkPaint::Game::State;

TEST(WalkPaintLevel, WalkingRoundTheDiscWinsTheFirstLevel) {
  Level level("WalkPaint_1");
  ASSERT_NE(level.game, nullptr);
  ASSERT_EQ(level.game->numPaintSteps, 1);
  // Through both stars, then round the disc until it is painted.
  std::vector<platform::Vector3> route = {{0, 0, 0.6f}, {0.6f, 0, 0}};
  for (const auto& p : Circle(0.55f, 12, 0)) route.push_back(p);
  bool sawProgress = false;
  const int frames = level.StepUntil(
      [&] {
        if (!level.WalkRoute(route)) level.Release();
        if (level.game->CoveredRatio() > 0.2f) sawProgress = true;
        return level.game->HasWon();
      },
      60 * 50);
  EXPECT_TRUE(level.game->HasWon()) << "after " << frames << " frames the share is " << level.game->CoveredRatio();
  EXPECT_TRUE(sawProgress);
  EXPECT_GT(frames, 5 / walkpaint_test::kDt);  // a disc takes a few seconds of walking
  EXPECT_EQ(level.game->state, State::WIN);
  EXPECT_FALSE(level.character()->IsActive());  // the end shot shows the floor alone
  EXPECT_EQ(level.character()->minions.size(), 2u);
}

TEST(WalkPaintLevel, DoingNothingNeverWins) {
  Level level("WalkPaint_1");
  ASSERT_NE(level.game, nullptr);
  level.Step(60 * 50);
  EXPECT_FALSE(level.game->HasEnd());
  EXPECT_EQ(level.game->state, State::DRAW);
  EXPECT_FLOAT_EQ(level.game->CoveredRatio(), 0.0f);  // a character standing still lays no paint
}

TEST(WalkPaintLevel, FirstLayerComesOneFrameAfterThePreparation) {
  Level level("WalkPaint_1");
  ASSERT_NE(level.game, nullptr);
  EXPECT_EQ(level.game->state, State::PREPARE);
  const int prepare = level.StepUntil([&] { return level.game->state != State::PREPARE; }, 100);
  EXPECT_EQ(level.game->state, State::IDLE);
  EXPECT_EQ(level.game->paintStep, 0);  // the direct store skips the idle entry
  level.Step();
  EXPECT_EQ(level.game->state, State::ADD_MASK);
  level.Step();
  EXPECT_EQ(level.game->state, State::DRAW);
  EXPECT_NEAR(prepare * walkpaint_test::kDt, 0.5f, 0.03f);
}

TEST(WalkPaintLevel, PrePaintedLayersNeedNoWork) {
  // The second level starts with a pre-painted frame: the square is the first
  // layer the player paints, half a second later.
  Level level("WalkPaint_2");
  ASSERT_NE(level.game, nullptr);
  ASSERT_EQ(level.game->numPaintSteps, 2);
  level.StepUntil([&] { return level.game->state == State::DRAW; }, 200);
  EXPECT_EQ(level.game->state, State::DRAW);
  EXPECT_EQ(level.game->paintStep, 1);
  EXPECT_EQ(level.game->drawCanvas->backgroundLayerRoot->childCount(), 2);
}

}  // namespace
