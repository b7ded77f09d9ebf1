// The level controller: targets and the win camera, the zoom camera, the
// bad-boy draw, pooled effects and figures, and the swipe cutter.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/pool/ParticleSystemLifeCheck.h"
#include "games/pullthepin/badboys/SubChar.h"
#include "games/pullthepin/core/Level.h"
#include "games/pullthepin/pieces/RopeItem.h"
#include "platform/render/Renderer.h"

namespace core_test {
namespace {

using Kind = PointerSample::Kind;
using PullThePinGame::RopeItem;
using PullThePinGame::SubChar;

// A fresh level for each test, which calls Begin itself after adding its characters, because the
// number of targets depends on them.
class LevelController : public ::testing::Test {
 protected:
  Level level;
  // Runs frames of dt until the level is won; the number of frames, or -1.
  int FramesToWin(float dt, int limit = 20) {
    // The check follows the step, so the number returned includes the winning frame. With frames
    // of 0.125 s the default limit covers 2.5 s, five times the length of the camera's move.
    for (int i = 1; i <= limit; ++i) {
      level.t.Step(1, dt);
      if (level.game->HasWon()) return i;
    }
    return -1;
  }
};

TEST_F(LevelController, LevelWithoutGirlsWinsAtTheFirstTarget) {
  // A bad boy doesn't count as a target, so maxTarget stays 0 and the first CheckTarget is enough.
  level.AddProbe({0, 0}, ROLE::BAD_BOY, false);
  level.Begin();
  EXPECT_EQ(level.game->maxTarget, 0);
  level.game->CheckTarget({1.0f, 2.0f, 0.0f});
  EXPECT_TRUE(level.game->isTriggerWinCamera);
  // The camera aims half a unit above the target and keeps its z of -10: y 2 becomes 2.5.
  EXPECT_EQ(level.game->camDest, Vector3(1.0f, 2.5f, -10.0f));
  // Four frames of 0.125 s make up the 0.5 s of the move.
  EXPECT_EQ(FramesToWin(0.125f), 4);
  EXPECT_EQ(level.cam->transform()->position(), Vector3(1.0f, 2.5f, -10.0f));
  EXPECT_FLOAT_EQ(level.cam->orthographicSize, Game::WinSize);
}

TEST_F(LevelController, WithTwoGirlsTheSecondMeetingAimsTheCamera) {
  level.AddProbe({-2, 0}, ROLE::GIRL, false);
  level.AddProbe({2, 0}, ROLE::GIRL, false);
  level.AddProbe({0, 0}, ROLE::GUY, false);
  level.Begin();
  // The two girls count; the guy doesn't.
  EXPECT_EQ(level.game->maxTarget, 2);
  level.game->CheckTarget({-2.0f, 0.0f, 0.0f});
  EXPECT_FALSE(level.game->isTriggerWinCamera);
  EXPECT_EQ(level.game->target, 1);
  // Frames pass between the two meetings to show that the first one doesn't set the camera moving.
  level.t.Step(5);
  EXPECT_EQ(level.cam->transform()->position(), Vector3(0.0f, 0.0f, -10.0f));  // at rest
  level.game->CheckTarget({2.0f, 1.0f, 0.0f});
  EXPECT_TRUE(level.game->isTriggerWinCamera);
  EXPECT_EQ(level.game->camDest, Vector3(2.0f, 1.5f, -10.0f));
  // Later targets change nothing.
  level.game->CheckTarget({-3.0f, -3.0f, 0.0f});
  // The count stops at maxTarget: the third call neither raises it nor moves the aim.
  EXPECT_EQ(level.game->target, 2);
  EXPECT_EQ(level.game->camDest, Vector3(2.0f, 1.5f, -10.0f));
}

struct WinFrameCase {
  float dt;
  // The first frame count whose total time reaches 0.5 s. With 0.3 s frames, one gives 0.3 and two
  // give 0.6, so the win comes in the second.
  int frames;
};

void PrintTo(const WinFrameCase& c, std::ostream* os) { *os << "frames of " << c.dt << " s"; }

class WinFrame : public ::testing::TestWithParam<WinFrameCase> {};

// The move lasts 0.5 s; the frame that reaches it wins, however long it is.
TEST_P(WinFrame, WinComesInTheFrameThatEndsTheMove) {
  const WinFrameCase c = GetParam();
  Level level;
  level.Begin();
  level.cam->transform()->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
  level.game->CheckTarget({3.0f, -2.0f, 0.0f});
  // Runs the frames before the last, in which the camera must still be zooming in. Cases with a
  // single frame skip this loop.
  for (int i = 1; i < c.frames; ++i) {
    level.t.Step(1, c.dt);
    ASSERT_FALSE(level.game->HasEnd()) << "frame " << i;
    EXPECT_GT(level.cam->orthographicSize, Game::WinSize);
  }
  level.t.Step(1, c.dt);
  EXPECT_TRUE(level.game->HasWon());
  // Exact even when the last frame overshoots, as with 0.6 s or 1 s in total: the move stops at
  // its end and doesn't run past it.
  EXPECT_EQ(level.cam->transform()->position(), Vector3(3.0f, -1.5f, -10.0f));
  EXPECT_FLOAT_EQ(level.cam->orthographicSize, Game::WinSize);
}

INSTANTIATE_TEST_SUITE_P(Table, WinFrame,
                         ::testing::Values(WinFrameCase{0.125f, 4}, WinFrameCase{0.25f, 2}, WinFrameCase{0.3f, 2},
                                           WinFrameCase{0.5f, 1}, WinFrameCase{1.0f, 1}),
                         [](const auto& info) {
                           // The time is given in whole milliseconds because a test name can't
                           // hold a decimal point: 0.125 becomes Frame125ms.
                           return "Frame" + std::to_string(static_cast<int>(info.param.dt * 1000)) + "ms";
                         });

TEST_F(LevelController, CameraMoveEasesOutAndLevelsTheCamera) {
  level.Begin();
  level.cam->transform()->SetLocalEulerAngles({0.0f, 0.0f, 10.0f});
  // Called once the camera is tilted; the move below then starts from those 10 degrees and brings
  // them towards 0.
  level.game->InitCameras();
  level.game->CheckTarget({4.0f, 0.0f, 0.0f});
  // The easing is t = 1 - (1 - s)^2, here 1 - 0.75^2. That puts x at 1.75, the tilt at 5.625
  // degrees and the size at about 5.59.
  level.t.Step(1, 0.125f);  // s = 0.25: t = 0.4375
  EXPECT_NEAR(level.cam->transform()->position().x, 4.0f * 0.4375f, 1e-4f);
  EXPECT_NEAR(level.cam->transform()->localEulerAngles().z, 10.0f * (1.0f - 0.4375f), 1e-3f);
  EXPECT_NEAR(level.cam->orthographicSize, 8.0f + (2.5f - 8.0f) * 0.4375f, 1e-4f);
}

TEST_F(LevelController, WinCameraTakesOverARunningZoom) {
  level.Begin();
  level.game->TriggerZoomCam({-2.0f, 0.0f, 0.0f});
  level.game->TriggerZoomCam({5.0f, 5.0f, 0.0f});  // a second zoom does not move the aim
  EXPECT_EQ(level.game->camDest, Vector3(-2.0f, 0.5f, -10.0f));
  level.t.Step(1, 0.125f);
  // A zoom uses the same camera move but doesn't end the level by itself.
  EXPECT_FALSE(level.game->HasEnd());
  // The aim changes from the zoom's point to the target while the time already spent is kept.
  // 0.125 s have passed, so three more frames reach 0.5 s.
  level.game->CheckTarget({2.0f, 0.0f, 0.0f});
  EXPECT_EQ(FramesToWin(0.125f), 3);  // from the zoom's 0.125 s on
  EXPECT_EQ(level.cam->transform()->position(), Vector3(2.0f, 0.5f, -10.0f));
}

TEST_F(LevelController, WinCameraAfterAFinishedZoomNeverWins) {
  level.Begin();
  level.game->TriggerZoomCam({-2.0f, 0.0f, 0.0f});
  // Two frames of 0.25 s use up the whole move, so no zoom is running when the target is met.
  level.t.Step(2, 0.25f);
  EXPECT_EQ(level.cam->transform()->position(), Vector3(-2.0f, 0.5f, -10.0f));
  EXPECT_FALSE(level.game->HasEnd());
  level.game->CheckTarget({2.0f, 0.0f, 0.0f});
  // -1 after 20 frames: meeting the target doesn't start the finished move again, and the camera
  // stays at the zoom's point.
  EXPECT_EQ(FramesToWin(0.125f), -1);
  EXPECT_EQ(level.cam->transform()->position(), Vector3(-2.0f, 0.5f, -10.0f));
}

TEST_F(LevelController, BadBoyIdsAreAShuffleThatComesRound) {
  level.Begin();
  std::vector<int32_t> ids;
  // Seven draws cover two full rounds of three and the start of a third.
  for (int i = 0; i < 7; ++i) ids.push_back(level.game->GetRandomBadBoyID());
  // Comparing sets ignores the order, which is random, but still demands that the first three
  // draws are all different.
  EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.begin() + 3), (std::set<int32_t>{0, 1, 2}));
  // Later rounds repeat the first in the same order; the ids aren't shuffled again between rounds.
  for (int i = 3; i < 7; ++i) EXPECT_EQ(ids[i], ids[i - 3]) << i;
  EXPECT_GE(level.game->randomizeBGID, 0);
  EXPECT_LT(level.game->randomizeBGID, Game::MAX_BG);
}

TEST_F(LevelController, PooledEffectsPlayAndComeBack) {
  level.Begin();
  ASSERT_TRUE(level.game->hitFXPool);
  level.game->GenerateHitFXAt({1.0f, 2.0f, 0.0f});
  ASSERT_EQ(level.game->hitFXPool->activeGroup.size(), 1u);
  // Kept to recognise the object later. Reading it after the effect has ended works because the
  // pool switches the object off and doesn't destroy it.
  GameObject* fx = level.game->hitFXPool->activeGroup[0].get();
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_EQ(fx->transform()->position(), Vector3(1.0f, 2.0f, 0.0f));
  // Long enough for the effect to finish. Nothing here hands it back: it leaves activeGroup by
  // itself.
  level.t.Step(60);
  EXPECT_TRUE(level.game->hitFXPool->activeGroup.empty());
  EXPECT_FALSE(fx->activeSelf());
  // The same copy serves the next effect.
  level.game->GenerateHitFXAt({0.0f, 0.0f, 0.0f});
  EXPECT_EQ(level.game->hitFXPool->activeGroup[0].get(), fx);
}

// A figure that stands for a girl loses the level once it has dissolved.
TEST_F(LevelController, FatGuyPoolIsMadeByTheFirstFigure) {
  // Set before Begin, yet Begin makes no pool from it; the pool appears with the first
  // SpawnFatGuyAt.
  level.game->fatGuyPref = Level::Template("Prefabs/PullThePin/BadBoys/FatGuy");
  level.Begin();
  EXPECT_FALSE(level.game->fatGuyPool);
  level.game->SpawnFatGuyAt({1.0f, -1.0f, 0.0f}, Quaternion::identity(), true);
  ASSERT_TRUE(level.game->fatGuyPool);
  ASSERT_EQ(level.game->fatGuyPool->activeGroup.size(), 1u);
  // Set at once by the spawn, while the loss itself comes later, within the 100 steps below.
  EXPECT_TRUE(level.game->shouldLose);
  level.t.Step(100);
  EXPECT_TRUE(level.game->HasLost());
  EXPECT_TRUE(level.game->fatGuyPool->activeGroup.empty());
}

TEST_F(LevelController, DuckWithoutItsPoolShowsNothing) {
  level.Begin();
  // The same final argument makes the fat guy lose the level, but with no pool the call ends
  // before it sets shouldLose.
  level.game->SpawnDuckAt({0, 0, 0}, Quaternion::identity(), true);
  EXPECT_FALSE(level.game->duckPool);
  EXPECT_FALSE(level.game->shouldLose);
}

// ---------------------------------------------------------------- the swipe cutter

class Cutter : public ::testing::Test {
 protected:
  Level level;
  RopeItem* rope = nullptr;

  void SetUp() override {
    // The level's touch surface: behind everything, bound to the game.
    GameObject* surface = level.Box("TouchSurface", "Ignore Raycast", {0.0f, 0.0f}, {20.0f, 30.0f}, true);
    Vector3 p = surface->transform()->position();
    // Moves the surface back in z and keeps x and y, so pieces at z 0 lie in front of it.
    surface->transform()->SetPosition({p.x, p.y, 1.0f});
    auto* trigger = surface->AddComponent<EventTrigger>();
    // Ties the three pointer events to the game's methods by name, so the swipes below reach the
    // game through the event system and not by direct calls. Renaming one of those methods means
    // changing its string here too.
    for (auto [type, method] : {std::pair{EventTriggerType::PointerDown, "OnPointerDown"},
                                std::pair{EventTriggerType::PointerUp, "OnPointerUp"},
                                std::pair{EventTriggerType::Drag, "OnDrag"}}) {
      EventTriggerEntry entry;
      entry.eventID = type;
      EventBinding binding;
      binding.target = level.game;
      binding.method = method;
      entry.callback.persistent.bindings.push_back(binding);
      trigger->triggers.push_back(std::move(entry));
    }
    // The rope is built by hand between two bare objects. It hangs straight down x 0 from y 3 to y
    // -1, so a swipe along y 1 crosses it.
    GameObject* go = GameObject::Create("Rope");
    rope = go->AddComponent<RopeItem>();
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({0.0f, 3.0f, 0.0f});
    GameObject* end = GameObject::Create("End");
    end->transform()->SetPosition({0.0f, -1.0f, 0.0f});
    rope->holder = holder->transform();
    rope->item = end->transform();
    // Comes last, when the rope has both its ends and the surface its bindings.
    level.Begin();
  }

  // Draws the finger from x -2 to x 2 in eight moves of 0.5; the fourth lands on the rope at x 0.
  // A step follows each sample, so the cutter passes through the points between and doesn't jump
  // from one side to the other.
  void Swipe(int pointerId) {
    level.Pointer(Kind::Down, {-2.0f, 1.0f, 0.0f}, pointerId);
    level.t.Step();
    for (int i = 1; i <= 8; ++i) {
      level.Pointer(Kind::Move, {-2.0f + 0.5f * i, 1.0f, 0.0f}, pointerId);
      level.t.Step();
    }
    level.Pointer(Kind::Up, {2.0f, 1.0f, 0.0f}, pointerId);
    level.t.Step();
  }
};

TEST_F(Cutter, RopeMakesTheCutterAndTheFirstFingerCuts) {
  ASSERT_TRUE(level.game->cutter);
  // The cutter exists as soon as there is a rope but stays switched off until a touch.
  EXPECT_FALSE(level.game->cutter->gameObject()->activeSelf());
  EXPECT_EQ(level.game->ropesItem.size(), 1u);
  Swipe(0);
  EXPECT_TRUE(rope->IsRopeCut());
  // Lifting the finger clears isTouchDown but leaves the cutter active, at the place of the last
  // move.
  EXPECT_TRUE(level.game->cutter->gameObject()->activeSelf());
  EXPECT_FALSE(level.game->isTouchDown);
  EXPECT_NEAR(level.game->cutter->transform()->position().x, 2.0f, 1e-3f);
}

TEST_F(Cutter, SecondFingerNeverCuts) {
  Swipe(1);
  EXPECT_FALSE(rope->IsRopeCut());
  EXPECT_FALSE(level.game->cutter->gameObject()->activeSelf());
  // The second finger doesn't even move the cutter: it is still at the game object's own position.
  EXPECT_EQ(level.game->cutter->transform()->position(), level.game->transform()->position());
}

TEST_F(Cutter, RopesRegisterOnce) {
  // The rope is already in the list once SetUp has run, so adding it again must leave the size at
  // 1.
  level.game->AddRopeItem(rope);
  EXPECT_EQ(level.game->ropesItem.size(), 1u);
}

}  // namespace
}  // namespace core_test
