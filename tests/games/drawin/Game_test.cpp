// The outline-drawing game on small outlines built in the test: the share of
// the outline a held finger covers (also when the first edge points straight
// up and no swing happens), where the line ends round the shape, the win and
// loss, the swing that ends on the frame it reaches the edge, and a touch on
// a button that is not taken as the attempt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/drawin/Game.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiTestUtil.h"
#include "support/TestEngine.h"

using DrawInGame::Game;
using platform::Vector3;

namespace {

// Steps of exact binary fractions: lengths and angles add up without rounding.
constexpr float kGrow = 0.25f;
constexpr float kFrame = 0.05f;  // 200 degrees a second: 10 degrees a frame

struct Outline {
  testing_support::TestEngine t;
  Game* game = nullptr;

  explicit Outline(const std::vector<Vector3>& corners) {
    platform::GameObject* o = platform::GameObject::Create("Outline");
    platform::GameObject* root = platform::GameObject::Create("Corners");
    root->transform()->SetParent(o->transform(), false);
    for (size_t i = 0; i < corners.size(); ++i) {
      platform::GameObject* c = platform::GameObject::Create("Corner " + std::to_string(i + 1));
      c->transform()->SetParent(root->transform(), false);
      c->transform()->SetPosition(corners[i]);
    }
    auto* outline = o->AddComponent<DrawInGame::ItemPoints>();
    outline->pointRoot = root->transform();
    platform::GameObject* g = platform::GameObject::Create("Game");
    game = g->AddComponent<Game>();
    game->itemPoints = outline;
    game->lineRenderer = g->AddComponent<platform::LineRenderer>();
    game->lineGenerateSpeed = kGrow;
    t.Step(1, kFrame);
    game->BeginGame(false);
  }

  void Press(platform::Vector2 at = {100, 100}) {
    platform::Input::InjectPointer({-1, platform::PointerSample::Kind::Down, at});
    t.Step(1, kFrame);
  }
  void Release(platform::Vector2 at = {100, 100}) {
    platform::Input::InjectPointer({-1, platform::PointerSample::Kind::Up, at});
    t.Step(1, kFrame);
  }
  // Presses, lets the line grow `frames` times, and lets go.
  void Hold(int frames) {
    Press();
    t.Step(frames - 1, kFrame);
    platform::Input::InjectPointer({-1, platform::PointerSample::Kind::Up, {100, 100}});
    t.Step(1, kFrame);
  }
  // Steps until the outcome is known (the swing takes its time).
  void Settle() {
    for (int i = 0; i < 400 && game->GetState() != Game::STATE::RESULT; ++i) t.Step(1, kFrame);
  }
};

// A 2.5-unit square (perimeter 10) from (0, 0); `upFirst` runs up its left
// side first, otherwise along its bottom to the right.
std::vector<Vector3> Square(bool upFirst) {
  if (upFirst) return {{0, 0, 0}, {0, 2.5f, 0}, {2.5f, 2.5f, 0}, {2.5f, 0, 0}};
  return {{0, 0, 0}, {2.5f, 0, 0}, {2.5f, 2.5f, 0}, {0, 2.5f, 0}};
}

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
}

}  // namespace

TEST(DrawInGame, TheShareOfTheOutlineDecidesTheAttempt) {
  struct Case {
    const char* name;
    bool upFirst;
    int frames;        // growth steps of 0.25
    float percentage;  // of the 10-unit perimeter
    bool won;
    Vector3 end;       // where the line's free end comes to rest
  };
  const Case cases[] = {
      {"within the first edge, straight up", true, 8, 0.2f, false, {0, 2.0f, 0}},
      {"within the first edge, swung right", false, 8, 0.2f, false, {2.0f, 0, 0}},
      {"exactly 80 %", true, 32, 0.8f, true, {2.0f, 0, 0}},
      {"exactly 80 %, swung first", false, 32, 0.8f, true, {0, 2.0f, 0}},
      {"90 %", true, 36, 0.9f, true, {1.0f, 0, 0}},
      {"exactly 100 %", true, 40, 1.0f, true, {0, 0, 0}},
      {"past the whole outline", true, 41, 1.025f, false, {-0.25f, 0, 0}},
      {"just short of 80 %", false, 31, 0.775f, false, {0, 2.25f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outline o(Square(c.upFirst));
    ASSERT_EQ(o.game->itemPoints->Length(), 5) << "the corners and the first one again";
    EXPECT_FLOAT_EQ(o.game->itemPoints->maxDistance, 10.0f);
    o.Hold(c.frames);
    o.Settle();
    ASSERT_EQ(o.game->GetState(), Game::STATE::RESULT);
    EXPECT_FLOAT_EQ(o.game->percentage, c.percentage) << "taken from the line as it was let go";
    EXPECT_EQ(o.game->isWin, c.won);
    EXPECT_EQ(o.game->HasLost(), !c.won);
    ExpectNear(o.game->positions.back(), c.end, "free end");
    if (c.won) {
      EXPECT_FALSE(o.game->HasEnd()) << "the win waits for the show";
      o.t.Step(static_cast<int>(Game::WIN_DELAY / kFrame) + 1, kFrame);
      EXPECT_TRUE(o.game->HasWon()) << "no show clip: the win follows after a short delay";
    }
  }
}

TEST(DrawInGame, TheSwingEndsOnTheFrameItReachesTheEdge) {
  // The first edge runs right: the upright line swings 90 degrees clockwise,
  // 10 degrees a frame, so it lies on the edge after exactly nine frames.
  Outline o(Square(false));
  o.Hold(20);  // 5 units: past the first corner
  o.t.Step(1, kFrame);  // the frame that finds the finger gone
  ASSERT_EQ(o.game->GetState(), Game::STATE::ROTATE_LINE);
  EXPECT_FLOAT_EQ(o.game->diffAngle, 90.0f);
  EXPECT_TRUE(o.game->isClockWise);
  for (int frame = 1; frame < 9; ++frame) {
    o.t.Step(1, kFrame);
    EXPECT_EQ(o.game->lastIndex, 1) << "frame " << frame;
    EXPECT_FLOAT_EQ(o.game->angle, 10.0f * static_cast<float>(frame));
  }
  o.t.Step(1, kFrame);
  EXPECT_EQ(o.game->lastIndex, 2) << "the ninth frame reaches the edge and carries over the corner";
  ASSERT_EQ(o.game->positions.size(), 3u);
  ExpectNear(o.game->positions[1], {2.5f, 0, 0}, "the first corner");
  ExpectNear(o.game->positions[2], {5.0f, 0, 0}, "the overflow, still along the first edge");
  EXPECT_FLOAT_EQ(o.game->diffAngle, 90.0f) << "the next swing, up the right side";
  EXPECT_FALSE(o.game->isClockWise);
}

TEST(DrawInGame, NothingStartsWithoutATouch) {
  Outline o(Square(true));
  o.t.Step(30, kFrame);
  EXPECT_EQ(o.game->GetState(), Game::STATE::IDLE);
  EXPECT_TRUE(o.game->positions.empty());
  o.Press();
  EXPECT_EQ(o.game->GetState(), Game::STATE::GENERATE_LINE);
  ASSERT_EQ(o.game->positions.size(), 2u);
  ExpectNear(o.game->positions[0], {0, 0, 0}, "the line starts at the first corner");
}

TEST(DrawInGame, ATouchOnAButtonIsNotTheAttempt) {
  // A panel on an overlay canvas covers the top half of the screen, as the
  // HUD's buttons do.
  struct Case {
    const char* name;
    platform::Vector2 at;
    bool starts;
  };
  const Case cases[] = {{"on the panel", {270, 700}, false}, {"below it, on the level", {270, 100}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outline o(Square(true));
    platform::Canvas* canvas = ui_test::MakeCanvas();
    ui_test::MakeImage("Panel", canvas->transform(), {0, 480, 540, 480});
    o.t.Step(1, kFrame);
    o.Press(c.at);
    o.t.Step(5, kFrame);
    o.Release(c.at);
    EXPECT_EQ(o.game->GetState() != Game::STATE::IDLE, c.starts);
    EXPECT_EQ(o.game->positions.empty(), !c.starts);
  }
}
