// The shoe-cutting game on its real levels: the intro, holding and releasing,
// the glide between paths, knock-backs, the outro and the win.
#include <gtest/gtest.h>

#include "games/drawshoe/DrawShoeFixture.h"
#include "platform/core/Log.h"

namespace {

using drawshoe_test::Level;
using drawshoe_test::PencilState;
using drawshoe_test::State;
using platform::Vector3;

// Plays scenes in fixed steps of 0.02 s, presses and releases one finger, and reads the state of
// the game, the pencil and the paths in between. The game goes from INTRO to UP, turns to DOWN
// under a held finger, passes through MOVE between paths or BACK after a walker's hit, and
// finishes through END and OUTRO. StepUntil runs to a condition or a frame limit and returns the
// frames used, so a wait can serve both as a timeout and as a stopwatch. Since reaching the limit
// does not fail by itself, the checks after a wait matter.
TEST(DrawShoeLevel, TheIntroPlaysBeforeThePencilComes) {
  Level level("DrawShoe_1");
  ASSERT_NE(level.game, nullptr);
  level.Press();  // pressed during the intro: it counts once the intro is over
  level.Step(5);
  EXPECT_EQ(level.game->state, State::INTRO);
  level.game->TriggerHitBadBoy();  // a walker crossing the resting pencil knocks nothing back
  EXPECT_EQ(level.game->state, State::INTRO);
  EXPECT_TRUE(level.game->canDraw);
  EXPECT_FALSE(level.pencil()->display->activeSelf());
  level.StepUntil([&] { return level.game->state != State::INTRO; }, 200);
  EXPECT_TRUE(level.pencil()->display->activeSelf());
  level.Step(2);
  EXPECT_EQ(level.game->state, State::DOWN);
}

TEST(DrawShoeLevel, HoldingCutsAndReleasingLifts) {
  Level level("DrawShoe_1");
  // With no finger on the board the game rests in UP after the intro, which gives a known start.
  // The limit of 200 frames is 4 s.
  level.StepUntil([&] { return level.game->state == State::UP; }, 200);
  ASSERT_EQ(level.pencil()->state, PencilState::UP);
  level.Press();
  level.Step(2);
  EXPECT_EQ(level.game->state, State::DOWN);
  EXPECT_EQ(level.pencil()->state, PencilState::MOVE_DOWN);
  // Released while still lowering: the pencil turns round at once.
  level.Release();
  // Two frames are 0.04 s, too short for the pencil to reach the path, so the release below
  // arrives in the middle of the lowering.
  level.Step(2);
  EXPECT_EQ(level.game->state, State::UP);
  EXPECT_EQ(level.pencil()->state, PencilState::MOVE_UP);
  EXPECT_FLOAT_EQ(level.shape(0)->curDistance, 0) << "nothing is cut before the pencil is down";
  level.Press();
  level.StepUntil([&] { return level.pencil()->IsDown(); }, 100);
  level.Step(50);
  const float cut = level.shape(0)->curDistance;
  // 50 frames of 0.02 s make one second, so the cut should be as long as drawSpeed. The wait above
  // ends with the pencil already down, which keeps the lowering time out of the sum.
  EXPECT_NEAR(cut, level.game->drawSpeed * 50 * drawshoe_test::kDt, 0.06f);
  const Vector3 tip = level.pencil()->transform()->position();
  const Vector3 on = level.shape(0)->GetCurrentPosition();
  EXPECT_NEAR((tip - on).magnitude(), 0, 1e-3f) << "the lowered pencil sits on the cut point";
  level.Release();
  // 0.6 s is enough to finish the lift. The exact comparison that follows also means the frame
  // that takes in the release may not add a last bit of cut.
  level.Step(30);
  EXPECT_FLOAT_EQ(level.shape(0)->curDistance, cut) << "a lifted pencil cuts nothing";
  EXPECT_TRUE(level.pencil()->IsUp());
}

TEST(DrawShoeLevel, HoldingAcrossPathsGlidesAndCutsOn) {
  Level level("DrawShoe_2");
  level.StepUntil([&] { return level.game->state == State::UP; }, 200);
  level.Press();
  // The finger stays down from here to the win, so each later lowering comes from the same press.
  // A result below 1200 shows that MOVE was reached and the wait did not run out.
  const int toMove = level.StepUntil([&] { return level.game->state == State::MOVE; }, 1200);
  ASSERT_LT(toMove, 1200);
  // The index already names the next path when the glide starts, while path 0 reports itself
  // finished.
  EXPECT_EQ(level.game->shapeId, 1);
  EXPECT_TRUE(level.shape(0)->HasFinished());
  level.StepUntil([&] { return level.game->state != State::MOVE; }, 300);
  EXPECT_EQ(level.game->state, State::UP);
  // Compares the pencil's position field, not its transform as for a lowered pencil: the pencil is
  // lifted here, and the transform would include the hover height.
  EXPECT_NEAR((level.pencil()->position - level.shape(1)->GetCurrentPosition()).magnitude(), 0, 1e-4f);
  level.Step(1);
  EXPECT_EQ(level.game->state, State::DOWN) << "the held finger lowers the pencil on the next path";
  level.StepUntil([&] { return level.game->HasEnd(); }, 1200);
  EXPECT_TRUE(level.game->HasWon());
}

TEST(DrawShoeLevel, AWalkerKnocksThePencilBack) {
  Level level("DrawShoe_2");
  ASSERT_EQ(level.game->badBoys.size(), 1u);
  level.StepUntil([&] { return level.game->state == State::UP; }, 200);
  level.Press();
  level.StepUntil([&] { return level.pencil()->IsDown(); }, 100);
  level.Step(40);
  // Taken before the knock, so the loss measured at the end is the rewind less the step still cut
  // in the knock frame.
  const float before = level.shape(0)->curDistance;
  // The walker steps onto the cut point.
  DrawShoe::Obstacle* bug = level.game->badBoys[0].get();
  // Without its own speed the walker stays where the test puts it, and the frame of the hit is
  // known.
  bug->movingObject->baseSpeed = 0;
  bug->display->SetPosition(level.pencil()->transform()->position());
  level.Step(1);
  EXPECT_EQ(level.game->state, State::BACK);
  EXPECT_FALSE(level.game->canDraw);
  // Moved well off the outline so that the walker does not hit again while the pencil rewinds or
  // comes back down.
  bug->display->SetPosition(Vector3(5, 0, 5));
  // Half a second is 25 frames. The tolerance of 0.03 s lets the count be off by one frame either
  // way, but not by two.
  int frames = level.StepUntil([&] { return level.game->state != State::BACK; }, 100);
  EXPECT_NEAR(frames * drawshoe_test::kDt, 0.5f, 0.03f) << "a knock-back lasts half a second";
  EXPECT_EQ(level.game->state, State::DOWN);
  // 0.2 s of rewinding at cutting speed (the knock frame cut one step first).
  EXPECT_NEAR(before - level.shape(0)->curDistance, level.game->drawSpeed * 0.2f, 0.12f);
}

TEST(DrawShoeLevel, AWalkerAtTheStartRewindsNoFurtherThanTheStart) {
  Level level("DrawShoe_3");
  level.StepUntil([&] { return level.game->state == State::UP; }, 200);
  DrawShoe::Obstacle* bug = level.game->badBoys[0].get();
  bug->movingObject->baseSpeed = 0;
  level.Press();
  // Stopping at the first frame with the pencil down leaves less cut than a full rewind would take
  // back, so the rewind has to stop at zero.
  level.StepUntil([&] { return level.pencil()->IsDown(); }, 100);
  bug->display->SetPosition(level.pencil()->transform()->position());
  level.Step(1);
  ASSERT_EQ(level.game->state, State::BACK);
  bug->display->SetPosition(Vector3(5, 0, 5));
  // Ten frames are 0.2 s, the full span of a rewind. The distance must then be exactly 0, not
  // negative, and the cut point must be back on the first point of the path.
  level.Step(10);
  EXPECT_FLOAT_EQ(level.shape(0)->curDistance, 0);
  EXPECT_NEAR((level.shape(0)->GetCurrentPosition() - level.shape(0)->cpPositions[0]).magnitude(), 0, 1e-5f);
  // No new press is made: the finger held since before the hit brings the game back to DOWN.
  level.StepUntil([&] { return level.game->state == State::DOWN; }, 100);
  level.StepUntil([&] { return level.pencil()->IsDown(); }, 100);
  level.Step(2);
  EXPECT_GT(level.shape(0)->curDistance, 0) << "cutting starts again at once";
}

TEST(DrawShoeLevel, WalkersGoAwayAtTheEndAndTheOutroPlaysBeforeTheWin) {
  Level level("DrawShoe_3");
  level.StepUntil([&] { return level.game->state == State::UP; }, 200);
  level.Press();
  // One press carries the game over all its paths, and 3000 frames allow it 60 s.
  level.StepUntil([&] { return level.game->state == State::END; }, 3000);
  ASSERT_EQ(level.game->state, State::END);
  EXPECT_FALSE(level.game->badBoys[0]->gameObject()->activeSelf());
  level.StepUntil([&] { return level.game->state == State::OUTRO; }, 100);
  EXPECT_FALSE(level.pencil()->display->activeSelf());
  // Reaching OUTRO does not end the level yet. HasEnd turns true once the outro has run for its
  // sequence's duration, which the frame count below measures to within 0.05 s.
  EXPECT_FALSE(level.game->HasEnd());
  const int outro = level.StepUntil([&] { return level.game->HasEnd(); }, 300);
  EXPECT_NEAR(outro * drawshoe_test::kDt, level.game->outroSequence->duration, 0.05f);
  EXPECT_TRUE(level.game->HasWon());
}

TEST(DrawShoeLevel, ALevelWithoutPathsIsReportedAndWaits) {
  testing_support::TestEngine engine(drawshoe_test::Options());
  // The capture has to exist before BeginGame, which is where the error is logged.
  platform::LogCapture log;
  auto* game = platform::GameObject::Create("Game")->AddComponent<DrawShoe::Game>();
  game->BeginGame(false);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Level data is faulty: the level has no paths to cut"));
  // 0.6 s of stepping shows that the game stays in INTRO and neither ends nor moves on to a path
  // it does not have.
  engine.Step(30);
  EXPECT_FALSE(game->HasEnd());
  EXPECT_EQ(game->state, DrawShoe::Game::State::INTRO);
}

}  // namespace

// A pencil that is backing off ignores a request to lower, as the Pencil tests show. If the game
// asked just once, at the end of the knock-back, a slow pencil would settle at the top and stay
// there under a held finger.
TEST(DrawShoeLevel, AKnockBackStillRisingWhenItEndsCutsOnUnderTheHeldFinger) {
  Level level("DrawShoe_3");
  ASSERT_GE(level.game->badBoys.size(), 1u);
  // Only the first ladybird takes part: the others wait far from the outline.
  for (size_t i = 1; i < level.game->badBoys.size(); ++i) {
    level.game->badBoys[i]->movingObject->baseSpeed = 0;
    level.game->badBoys[i]->display->SetPosition(Vector3(-5, 0, -5));
  }
  level.StepUntil([&] { return level.game->state == State::UP; }, 200);
  level.Press();
  level.StepUntil([&] { return level.pencil()->IsDown(); }, 100);
  level.Step(10);
  // A pencil that rises slowly is still backing off when the half second of
  // the knock-back is over and the game asks it down again.
  level.pencil()->upSpeed = level.pencil()->upMaxDistance / 0.8f;
  DrawShoe::Obstacle* bug = level.game->badBoys[0].get();
  bug->movingObject->baseSpeed = 0;
  bug->display->SetPosition(level.pencil()->transform()->position());
  level.Step(1);
  ASSERT_EQ(level.game->state, State::BACK);
  bug->display->SetPosition(Vector3(5, 0, 5));
  level.StepUntil([&] { return level.game->state != State::BACK; }, 100);
  ASSERT_EQ(level.game->state, State::DOWN);
  // At this speed the full lift takes 0.8 s, so after 0.5 s the pencil has risen about five
  // eighths of the way.
  EXPECT_FALSE(level.pencil()->IsUp()) << "still backing off";
  const float atEnd = level.shape(0)->curDistance;
  // A result above 0 shows that the distance was not past the mark already. A wait that runs out
  // would also pass here, so the distance is checked once more below.
  EXPECT_GT(level.StepUntil([&] { return level.shape(0)->curDistance > atEnd + 0.05f; }, 120), 0);
  EXPECT_GT(level.shape(0)->curDistance, atEnd + 0.05f) << "the held finger cuts on once the pencil has settled";
}
