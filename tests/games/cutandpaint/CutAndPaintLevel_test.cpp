// The cut-and-paint game on its real levels: the laser during the cut, the
// paint stage's layer timing, spraying the region and the tape, and the win.
#include <gtest/gtest.h>

#include "games/cutandpaint/CutAndPaintFixture.h"
#include "platform/core/Log.h"
#include "platform/physics3d/Collider.h"

namespace {

using cutandpaint_test::Level;
using cutandpaint_test::State;
using platform::Vector3;

TEST(CutAndPaintLevel, TheLaserShinesOnlyWhileThePencilGoesDown) {
  Level level("CutAndPaint_1");
  ASSERT_NE(level.game, nullptr);
  CutAndPaint::Pencil* pencil = level.game->pencil.get();
  ASSERT_TRUE(pencil->lazerFX);
  level.StepUntil([&] { return level.game->state == State::UP; }, 200);
  EXPECT_FALSE(pencil->lazerFX->activeSelf());
  level.Press(0, -3.6f);
  level.Step(2);
  EXPECT_TRUE(pencil->lazerFX->activeSelf());
  level.Release();
  level.Step(2);
  EXPECT_FALSE(pencil->lazerFX->activeSelf());
}

TEST(CutAndPaintLevel, TheFirstLayerComesOneFrameAfterThePreparation) {
  Level level("CutAndPaint_2");
  level.StepUntil([&] { return level.game->state == State::UP; }, 200);
  level.Press(0, -3.6f);
  level.StepUntil([&] { return level.game->state == State::PREPARE; }, 4000);
  ASSERT_EQ(level.game->state, State::PREPARE);
  level.Release();
  level.StepUntil([&] { return level.game->state != State::PREPARE; }, 100);
  ASSERT_EQ(level.game->state, State::IDLE);
  EXPECT_EQ(level.game->paintStep, 0) << "the direct store skips the IDLE entry";
  level.Step();
  EXPECT_EQ(level.game->state, State::ADD_MASK);
  EXPECT_EQ(level.game->drawCanvas->backgroundLayerRoot->childCount(), 2) << "the region's layer and its tape";
  const int wait = level.StepUntil([&] { return level.game->state == State::DRAW; }, 100);
  EXPECT_NEAR(wait * cutandpaint_test::kDt, CutAndPaint::Game::ADD_MASK_TIME, 0.03f);
}

TEST(CutAndPaintLevel, SprayOnTheTapeShowsButNeverCounts) {
  Level level("CutAndPaint_2");  // layer 1: the sole; the upper is taped
  ASSERT_TRUE(level.CutAndWaitForPaint());
  level.Press(0, 1.5f);  // on the toe, under the tape
  level.Step(5);
  EXPECT_TRUE(level.game->sprayer->sprayFX->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(level.game->CoveredRatio(), 0);
  level.Release();
  level.Step();
  EXPECT_FALSE(level.game->sprayer->sprayFX->gameObject()->activeSelf());
  // Released, the can drifts back to its rest.
  CutAndPaint::Sprayer* can = level.game->sprayer.get();
  const Vector3 rest = can->sprayerIdlePos->position();
  const float away = (can->transform()->position() - rest).magnitude();
  level.Step(30);
  EXPECT_LT((can->transform()->position() - rest).magnitude(), away * 0.1f + 1e-4f);
  // A press that does not move stamps once, then restamps the same point.
  level.Press(0, -1.5f);
  level.Step(2);
  const float once = level.game->CoveredRatio();
  EXPECT_GT(once, 0);
  level.Step(10);
  EXPECT_FLOAT_EQ(level.game->CoveredRatio(), once);
  level.Release();
  level.Step();
  // The next press starts a new stroke: no line back from the old point.
  level.Press(0.6f, -2.2f);
  level.Step(2);
  const Vector3 last = level.game->lastSprayerPosition;
  EXPECT_NEAR(last.x, 0.6f, 0.05f);
  EXPECT_NEAR(last.z, -2.2f, 0.05f);
  level.Release();
}

TEST(CutAndPaintLevel, EachLayerIsDoneAtItsShareAndTheLastOneWins) {
  Level level("CutAndPaint_2");
  ASSERT_TRUE(level.CutAndWaitForPaint());
  EXPECT_EQ(level.game->numPaintSteps, 2);
  level.Sweep(-1.9f, 1.9f, -2.5f, -1.6f);  // the sneaker's sole
  level.StepUntil([&] { return level.game->state != State::DRAW; }, 10);
  EXPECT_NE(level.game->state, State::DRAW) << "covered " << level.game->CoveredRatio();
  level.StepUntil([&] { return level.game->state == State::DRAW; }, 200);
  EXPECT_EQ(level.game->paintStep, 1);
  level.Step();
  EXPECT_LT(level.game->CoveredRatio(), 0.05f) << "a new layer starts from nothing";
  level.Sweep(-1.9f, 1.9f, -1.9f, 1.6f);  // its upper
  level.StepUntil([&] { return level.game->state == State::WIN; }, 100);
  ASSERT_EQ(level.game->state, State::WIN);
  EXPECT_FALSE(level.game->HasEnd()) << "the paint outro plays first";
  level.StepUntil([&] { return level.game->HasEnd(); }, 300);
  EXPECT_TRUE(level.game->HasWon());
}

TEST(CutAndPaintLevel, ALayerWithoutACoverIsRefused) {
  Level level("CutAndPaint_2");
  platform::LogCapture log;
  level.game->paintLayers[0].mask.resize(1);
  level.game->BeginGame(false);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Cut-and-paint: paint layer 0 refused"));
  EXPECT_EQ(level.game->numPaintSteps, 1);
}

}  // namespace

namespace {

TEST(CutAndPaintLevel, ADragOffTheTouchZoneKeepsItsLastPoint) {
  Level level("CutAndPaint_2");
  ASSERT_TRUE(level.CutAndWaitForPaint());
  auto* zone = level.game->touchZone->gameObject()->GetComponent<platform::BoxCollider>();
  ASSERT_NE(zone, nullptr);
  zone->size = Vector3(3.2f, 0.02f, 7.0f);  // the finger can leave it at the sides
  level.Press(0, -1.5f);
  level.Step();
  level.MoveTo(0.5f, -1.5f);
  level.Step();
  const Vector3 inside = level.game->drawPosition;
  EXPECT_NEAR(inside.x, 0.5f, 0.05f);
  level.MoveTo(2.8f, -1.5f);  // off the zone: no hit there
  level.Step(3);
  EXPECT_NEAR((level.game->drawPosition - inside).magnitude(), 0, 1e-4f);
  EXPECT_TRUE(level.game->IsPressing()) << "the drag goes on";
  level.MoveTo(-0.5f, -1.0f);  // back on it
  level.Step();
  EXPECT_NEAR(level.game->drawPosition.x, -0.5f, 0.05f);
  level.Release();
}

}  // namespace
