// Rolling the piece through a maze built from a text: it stops at the next
// wall, paints each cell it passes once, and every cell painted wins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/amaze/Amaze.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/events/EventData.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

namespace {

// Builds small mazes from text in a headless engine, without a scene, and plays them in frames of
// 20 ms. Maze wires up the game, camera and car, loads the text and begins the game; the tests
// then move the piece with Slide, a swipe or the auto-play button and step the engine until it
// rests. Directions go clockwise from 0: up (+z), right (+x), down, left. A slide puts the game in
// SLIDE, and a later step takes it to IDLE, or to END once the maze is fully painted.
constexpr float kDt = 0.02f;

class Maze {
 public:
  // The default speed of 10 cells a second moves the piece 0.2 cells in a frame.
  explicit Maze(const std::string& text, float slideSpeed = 10.0f) {
    platform::EngineOptions eo;
    eo.headless = true;
    engine_ = std::make_unique<testing_support::TestEngine>(eo);
    game = platform::GameObject::Create("Game")->AddComponent<Amaze::Game>();
    game->slideSpeed = slideSpeed;
    game->fillBlockPrefab = platform::Resources::Load<platform::Prefab>("Prefabs/Amaze/FillBlock");
    game->starPrefab = platform::Resources::Load<platform::Prefab>("Prefabs/Amaze/Star");
    // A camera straight above the maze, screen up along +z.
    platform::GameObject* camObject = platform::GameObject::Create("Camera");
    // Above the middle of kRing's grid, which is 6 by 5 cells with its walls.
    camObject->transform()->SetPosition({3, 12, 2.5f});
    camObject->transform()->SetEulerAngles({90, 0, 0});
    game->gameCamera = camObject->AddComponent<platform::Camera>();
    platform::GameObject* carObject = platform::GameObject::Create("Car");
    car = carObject->AddComponent<Amaze::Car>();
    game->car = car;
    engine_->Step(2, kDt);  // first run
    // The text lives in a member because the game is handed its address, not a copy made here.
    text_.text = text;
    text_.name = "test maze";
    // Kept for the tests to check: BeginGame runs even if the text was refused, so a refused maze
    // can be stepped as well.
    built = game->LoadData(&text_);
    game->BeginGame(false);
    engine_->Step(1, kDt);
  }
  // Slides and steps until the piece rests again (or the level is won).
  void Roll(int dir) {
    game->Slide(dir);
    // The limit of 200 frames keeps a slide that doesn't end from hanging the test. The longest
    // slide in kRing, 3 cells, takes about 15.
    for (int i = 0; i < 200 && game->state == Amaze::Game::State::SLIDE; ++i) engine_->Step(1, kDt);
  }
  void Step(int n) { engine_->Step(n, kDt); }

  // A finger pressed on the ground at `from` and dragged to `to` (world x, z), pointer `id`.
  void Swipe(platform::Vector2 from, platform::Vector2 to, int id = 0) {
    // The three events arrive without a step between them, so a slide they start is still in SLIDE
    // when the test looks at it.
    platform::PointerEventData e;
    e.pointerId = id;
    e.position = Screen(from);
    game->OnPointerDown(&e);
    e.position = Screen(to);
    game->OnDrag(&e);
    game->OnPointerUp(&e);
  }
  platform::Vector2 Screen(platform::Vector2 ground) const {
    // A ground point is given as (x, z), so its second part goes into the world's z, at height 0.
    const platform::Vector3 s = game->gameCamera->WorldToScreenPoint({ground.x, 0, ground.y});
    return {s.x, s.y};
  }
  int Stars() const { return static_cast<int>(platform::FindObjectsOfType<Amaze::Sphere>().size()); }

  Amaze::Game* game = nullptr;
  Amaze::Car* car = nullptr;
  bool built = false;

 private:
  std::unique_ptr<testing_support::TestEngine> engine_;
  platform::TextAsset text_;
};

// 4 x 3 inner cells:   row y=3  0000
//                      row y=2  0110
//                      row y=1  0000   start (1, 1) facing +x
const char* kRing = "4 3 60 0 0 0 1\n0000\n0110\n0000\n";

TEST(AmazeRoll, BuildsTheGridWithItsCounts) {
  Maze m(kRing);
  ASSERT_TRUE(m.built);
  EXPECT_EQ(m.game->width, 6);
  EXPECT_EQ(m.game->height, 5);
  // Of the 12 inner cells 2 are walls, which leaves 10 to paint.
  EXPECT_EQ(m.game->totalFillBlocks, 10);
  EXPECT_EQ(m.game->numFillBlocks, 1) << "the start cell counts as painted";
  EXPECT_NE(m.game->FillAt(1, 1), nullptr);
  EXPECT_TRUE(m.game->IsWall(2, 2));
  EXPECT_TRUE(m.game->IsWall(0, 1));
}

// A start at (1, 1) followed by slides in the order of `dirs`. `painted` includes the start cell.
struct RollCase {
  const char* what;
  std::vector<int> dirs;
  int endX, endY;
  int painted;
};

class AmazeRollTo : public testing::TestWithParam<RollCase> {};

TEST_P(AmazeRollTo, StopsAtTheNextWallAndPaintsThePassedCells) {
  Maze m(kRing);
  for (int d : GetParam().dirs) m.Roll(d);
  EXPECT_EQ(m.game->x, GetParam().endX);
  EXPECT_EQ(m.game->y, GetParam().endY);
  EXPECT_EQ(m.game->numFillBlocks, GetParam().painted);
  int tiles = 0;
  for (int y = 0; y < m.game->height; ++y)
    for (int x = 0; x < m.game->width; ++x) tiles += m.game->FillAt(x, y) ? 1 : 0;
  // Counts the tiles themselves, so a cell passed twice can't hide behind a correct counter.
  EXPECT_EQ(tiles, GetParam().painted) << "one tile per painted cell";
  const platform::Vector3 p = m.car->transform()->localPosition();
  EXPECT_FLOAT_EQ(p.x, GetParam().endX + 0.5f);
  EXPECT_FLOAT_EQ(p.z, GetParam().endY + 0.5f);
}

// Round the inner wall: up the left column paints 3 cells with the start, along the top row 3
// more, and down the right column 2 more, 8 in all. Rolling back over painted cells leaves the
// count at 4.
INSTANTIATE_TEST_SUITE_P(
    Slides, AmazeRollTo,
    testing::Values(RollCase{"right_to_the_border", {1}, 4, 1, 4},
                    RollCase{"into_an_adjacent_wall", {3}, 1, 1, 1},
                    RollCase{"down_into_the_border", {2}, 1, 1, 1},
                    RollCase{"up_the_left_column", {0}, 1, 3, 3},
                    RollCase{"back_over_painted_cells", {1, 3}, 1, 1, 4},
                    RollCase{"round_the_inner_wall", {0, 1, 2}, 4, 1, 8}),
    [](const testing::TestParamInfo<RollCase>& info) { return std::string(info.param.what); });

TEST(AmazeRoll, ASlideIntoAnAdjacentWallReturnsToIdleOnTheNextFrame) {
  Maze m(kRing);
  m.game->Slide(3);
  EXPECT_EQ(m.game->state, Amaze::Game::State::SLIDE);
  // A blocked slide still turns the piece and enters SLIDE, with no distance to cover; the next
  // frame ends it.
  EXPECT_EQ(m.game->slideDistance, 0);
  EXPECT_FLOAT_EQ(m.car->targetAngle, 270.0f);
  m.Step(1);
  EXPECT_EQ(m.game->state, Amaze::Game::State::IDLE);
}

TEST(AmazeRoll, AFastSlideCompletesSeveralCellsInOneFrame) {
  // 150 cells a second times 0.02 s is 3 cells, exactly the way from x = 1 to the border at x = 4.
  // The cells in between must be painted too, which gives 4 with the start.
  Maze m(kRing, 150.0f);  // 3 cells a frame
  m.game->Slide(1);
  m.Step(1);
  EXPECT_EQ(m.game->state, Amaze::Game::State::IDLE);
  EXPECT_EQ(m.game->x, 4);
  EXPECT_EQ(m.game->numFillBlocks, 4);
}

TEST(AmazeRoll, PaintingEveryCellWinsAfterTheCameraMove) {
  Maze m(kRing);
  // Up, right and down paint 8 of the 10 cells; (2, 1) and (3, 1) on the bottom row remain.
  for (int d : {0, 1, 2}) m.Roll(d);
  EXPECT_EQ(m.game->state, Amaze::Game::State::IDLE) << "two cells are left";
  m.Roll(3);  // the loop round the inner wall closes at the start
  ASSERT_EQ(m.game->numFillBlocks, m.game->totalFillBlocks);
  EXPECT_EQ(m.game->state, Amaze::Game::State::END);
  EXPECT_FALSE(m.game->HasWon()) << "the win waits for the camera move";
  // 30 frames are 0.6 s of game time, enough for the camera move to finish.
  m.Step(30);
  EXPECT_TRUE(m.game->HasWon());
}

TEST(AmazeRoll, AMazeOfOneCellIsWonByASlideOfLengthZero) {
  Maze m("1 1 60 0 0 0 0\n0\n");
  ASSERT_TRUE(m.built);
  EXPECT_EQ(m.game->totalFillBlocks, 1);
  // The only cell was painted at the start, so the slide adds nothing, yet its end still leads to
  // the win.
  m.Roll(2);
  EXPECT_EQ(m.game->state, Amaze::Game::State::END);
}

TEST(AmazeRoll, ARefusedTextBuildsNothingAndSlidesNothing) {
  // The start (9, 9) lies outside the 4 by 3 inner cells; the rows themselves are well formed.
  Maze m("4 3 60 0 9 9 1\n0000\n0100\n0000\n");
  EXPECT_FALSE(m.built);
  EXPECT_FALSE(m.game->IsBuilt());
  m.game->Slide(1);
  EXPECT_EQ(m.game->state, Amaze::Game::State::IDLE);
  m.Step(5);
  EXPECT_FALSE(m.game->HasEnd());
}

TEST(AmazeRoll, AutoPlayOnlyTurnsAQuarter) {
  Maze m(kRing);
  ASSERT_TRUE(m.built);
  const int paintedAtStart = m.game->numFillBlocks;
  const int startX = m.game->x, startY = m.game->y;
  m.game->OnAutoPlayClicked();  // what the level's button does
  ASSERT_TRUE(m.game->isAutoPlay);
  // Read after the click, so the first direction picked by auto-play is not counted as a turn
  // unless it changes later.
  int last = m.game->slideDir;
  int turns = 0;
  bool moved = false;
  // Runs for up to 300 frames, 6 s, and stops early if the maze is finished.
  for (int i = 0; i < 300 && !m.game->HasEnd(); ++i) {
    m.Step(1);
    moved = moved || m.game->x != startX || m.game->y != startY;
    if (m.game->slideDir != last) {
      // A quarter turn changes the direction by an odd number, a reversal by 2. Adding 4 keeps the
      // value positive: from 0 to 3 gives 7, which is odd, and from 3 to 1 gives 2, which is even
      // and fails.
      EXPECT_EQ((m.game->slideDir - last + 4) % 2, 1) << "never straight on or back";
      last = m.game->slideDir;
      ++turns;
    }
  }
  // Auto-play really slides the piece on its own: it turns again and again,
  // leaves its start cell and paints the cells it rolls over.
  EXPECT_GE(turns, 3);
  EXPECT_TRUE(moved);
  EXPECT_GT(m.game->numFillBlocks, paintedAtStart);
}

TEST(AmazeRoll, AutoPlayButtonTogglesAndStopsTheRolling) {
  Maze m(kRing);
  m.game->OnAutoPlayClicked();
  m.Step(3);
  m.game->OnAutoPlayClicked();
  EXPECT_FALSE(m.game->isAutoPlay);
  // The slide under way is allowed to finish; only after that must position and direction stay
  // put.
  for (int i = 0; i < 200 && m.game->state == Amaze::Game::State::SLIDE; ++i) m.Step(1);
  const int dir = m.game->slideDir, x = m.game->x, y = m.game->y;
  m.Step(60);
  EXPECT_EQ(m.game->slideDir, dir);
  EXPECT_EQ(m.game->x, x);
  EXPECT_EQ(m.game->y, y);
}

struct SwipeCase {
  const char* what;
  float ax, az;  // offset of the drag from the press, world units on the ground
  int id;        // pointer
  int dir;       // the slide started, -1 for none
};

class AmazeSwipe : public testing::TestWithParam<SwipeCase> {};

TEST_P(AmazeSwipe, ChoosesTheDirectionOfTheLargerOffset) {
  Maze m(kRing);
  const SwipeCase& c = GetParam();
  // Pressed at the middle of the grid, not on the piece: only the offset of the drag chooses the
  // direction.
  m.Swipe({3, 2.5f}, {3 + c.ax, 2.5f + c.az}, c.id);
  if (c.dir < 0) {
    EXPECT_EQ(m.game->state, Amaze::Game::State::IDLE);
  } else {
    EXPECT_EQ(m.game->state, Amaze::Game::State::SLIDE);
    EXPECT_EQ(m.game->slideDir, c.dir);
  }
}

// Equal offsets count as vertical, so (0.7, -0.7) rolls down, direction 2. The drag (0.3, -0.3),
// about 0.42 long, starts nothing, while (-0.2, -0.5), about 0.54 long, does. Pointers 0 and -1
// steer the piece, pointer 1 doesn't.
INSTANTIATE_TEST_SUITE_P(
    Swipes, AmazeSwipe,
    testing::Values(SwipeCase{"right", 1.0f, 0.2f, 0, 1}, SwipeCase{"left", -0.6f, 0.3f, 0, 3},
                    SwipeCase{"up", 0.1f, 0.8f, 0, 0}, SwipeCase{"down", -0.2f, -0.5f, -1, 2},
                    SwipeCase{"diagonal_counts_as_vertical", 0.7f, -0.7f, 0, 2},
                    SwipeCase{"too_short", 0.3f, -0.3f, 0, -1},
                    SwipeCase{"second_finger_ignored", 1.0f, 0, 1, -1}),
    [](const testing::TestParamInfo<SwipeCase>& info) { return std::string(info.param.what); });

TEST(AmazeRoll, StarsAreCollectedWhereThePiecePasses) {
  Maze m(kRing);
  m.Step(3);
  // The 10 open cells begin with a star each.
  EXPECT_EQ(m.Stars(), 9) << "the start cell's star goes on the first frames";
  m.Roll(1);
  // A few more frames let the last stars touched go. The roll to the right passes 3 new cells,
  // which takes 9 down to 6.
  m.Step(10);
  EXPECT_EQ(m.Stars(), 6);
}

TEST(AmazeRoll, WhatTheGameBuildsWithoutARootGoesUnderTheLevel) {
  Maze m(kRing);
  m.Roll(1);
  // These are the 4 cells painted by the roll, the start cell included, so the tile laid at the
  // start is checked as well.
  for (int x = 1; x <= 4; ++x) {
    Amaze::FillBlock* tile = m.game->FillAt(x, 1);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->transform()->parent(), m.game->transform());
  }
}

}  // namespace
