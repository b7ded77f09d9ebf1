// The maze levels as shipped: a tap on the level's play button sets the piece
// rolling by itself and a second tap stops it; the piece carries its star
// sparkle and the emoji it shows when the maze is painted.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/GameApplication.h"
#include "games/amaze/Amaze.h"
#include "minigame/helpers/EmojiHandler.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/SteppedLevel.h"

namespace {

// Plays the real scenes in steps of a sixtieth of a second. MazeLevel loads a scene and lets it
// build its grid, and its Tap presses a button through injected pointer samples, so the click
// travels through the canvas as a player's would. The play button is tried on five levels, while
// the sparkle and the emoji are triggered directly on the car of Amaze_1.
constexpr float kDt = 1.0f / 60;

class MazeLevel : public testing_support::SceneLevel<Amaze::Game> {
 public:
  explicit MazeLevel(const std::string& scene) : SceneLevel(scene, kDt) {
    Step(3);  // the first run builds the grid
  }
  platform::GameObject* Find(const std::string& name) const { return platform::GameObject::Find(name); }
  void Tap(platform::GameObject* go) {
    std::array<platform::Vector3, 4> corners;
    // The cast requires `go` to be a UI object whose transform is a RectTransform.
    static_cast<platform::RectTransform*>(go->transform())->GetWorldCorners(corners);
    platform::Canvas* canvas = go->GetComponentInParent<platform::Canvas>()->rootCanvas();
    const platform::Vector3 a = canvas->WorldToScreen(corners[0]), b = canvas->WorldToScreen(corners[2]);
    // Corners 0 and 2 lie diagonally opposite each other, so their midpoint is the centre of the
    // button.
    const platform::Vector2 at((a.x + b.x) / 2, (a.y + b.y) / 2);
    testing_support::InjectPointer(platform::PointerSample::Kind::Down, at, 0);
    // Press and release each get a step of their own, so they are handled in different frames.
    Step();
    testing_support::InjectPointer(platform::PointerSample::Kind::Up, at, 0);
    Step();
  }
};

class AmazeLevels : public testing::TestWithParam<std::string> {};

TEST_P(AmazeLevels, ThePlayButtonRollsThePieceByItselfUntilTappedAgain) {
  MazeLevel level(GetParam());
  ASSERT_NE(level.game, nullptr);
  ASSERT_TRUE(level.game->IsBuilt());
  platform::GameObject* button = level.Find("AutoPlay");
  ASSERT_NE(button, nullptr) << GetParam() << " has no auto-play button";
  const int painted = level.game->numFillBlocks;
  level.Step(30);
  EXPECT_EQ(level.game->numFillBlocks, painted) << "nothing rolls before the tap";

  level.Tap(button);
  EXPECT_TRUE(level.game->isAutoPlay);
  // Stops at three more cells or at the end of the game, and gives up after 600 steps, ten seconds
  // of game time.
  level.StepUntil([&] { return level.game->numFillBlocks > painted + 2 || level.game->HasEnd(); }, 600);
  EXPECT_GT(level.game->numFillBlocks, painted) << "auto-play paints cells on its own";

  level.Tap(button);
  EXPECT_FALSE(level.game->isAutoPlay);
  // Switching auto-play off doesn't cut a slide short, so the position is noted only once the
  // piece has come to rest.
  level.StepUntil([&] { return level.game->state != Amaze::Game::State::SLIDE; }, 200);
  const int x = level.game->x, y = level.game->y;
  level.Step(60);
  EXPECT_EQ(level.game->x, x);
  EXPECT_EQ(level.game->y, y);
}

INSTANTIATE_TEST_SUITE_P(Levels, AmazeLevels,
                         testing::Values("Amaze_1", "Amaze_2", "Amaze_3", "Amaze_4", "Amaze_5"));

TEST(AmazeLevel, ThePieceSparklesOnAStarAndShowsItsLoveOnTheWin) {
  MazeLevel level("Amaze_1");
  Amaze::Car* car = level.game->car.get();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(car->starHit.get(), nullptr);
  ASSERT_NE(car->emojiHandler.get(), nullptr);
  // Stopped first, so that if it plays afterwards it is PickUpStar that started it.
  car->starHit->Stop();
  ASSERT_FALSE(car->starHit->isPlaying());
  car->PickUpStar();
  EXPECT_TRUE(car->starHit->isPlaying());

  EmojiHandler* emoji = car->emojiHandler.get();
  platform::GameObject* bubble = emoji->transform()->Find("Bubble")->gameObject();
  EXPECT_FALSE(bubble->activeSelf());
  car->TriggerWin();
  level.Step(2);
  EXPECT_TRUE(bubble->activeSelf()) << "the win shows the emoji";
}

}  // namespace
