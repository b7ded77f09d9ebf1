// Pins in a small level: locks, taps, drags, contacts between pins, the
// elevator's turn and the reach of the obstruction test.
#include <gtest/gtest.h>

#include "games/pullthepin/core/Level.h"
#include "ui/sound/HapticFeedback.h"

namespace core_test {
namespace {

using STATE = Pin::STATE;
using Kind = PointerSample::Kind;

// A still bar on the pins' layer, in the way of anything pulled through it.
GameObject* Bar(Level& level, Vector2 center, Vector2 size = {1.0f, 0.28f}) {
  return level.Box("Bar", "PinBody", center, size);
}

int Cues(LumaFox::UIFeedbackType type) {
  int n = 0;
  for (auto c : LumaFox::HapticFeedback::LastCues()) n += c == type;
  return n;
}

class Pins : public ::testing::Test {
 protected:
  Level level;
};

// A pin at (0, -2) pulled up: head at y -2, bar down to y -5, target 3.5 above.
constexpr Vector2 kPinAt{0.0f, -2.0f};
constexpr Vector3 kOnBar{0.0f, -4.0f, 0.0f};

TEST_F(Pins, AnotherPinAcrossThePathLocksUntilItIsPulledOut) {
  Pin* a = level.AddPin(kPin, kPinAt);
  // Across a's path above its head, pulled out to the left.
  Pin* b = level.AddPin(kPin, {-1.5f, 2.0f}, 90.0f);
  level.Begin();
  EXPECT_EQ(a->GetState(), STATE::LOCKED);
  EXPECT_EQ(b->GetState(), STATE::ACTIVE);
  EXPECT_FLOAT_EQ(a->RaycastLength, 3.5f);

  level.Tap({-3.0f, 2.0f, 0.0f});  // b's handle side, outside a's touch area
  EXPECT_EQ(b->GetState(), STATE::RUNNING);
  EXPECT_EQ(a->GetState(), STATE::LOCKED);
  level.t.Step(30);
  EXPECT_EQ(b->GetState(), STATE::DONE);
  EXPECT_NEAR(b->transform()->position().x, -5.0f, 1e-3f);
  // b's arrival re-evaluated every pin.
  EXPECT_EQ(a->GetState(), STATE::ACTIVE);
}

struct UnlockCase {
  STATE before;
  bool obstructed;
  STATE after;
};

std::string UnlockName(const ::testing::TestParamInfo<UnlockCase>& info) {
  const char* names[] = {"Active", "Locked", "Done"};
  return std::string(names[static_cast<int>(info.param.before)]) + (info.param.obstructed ? "Obstructed" : "Free");
}
void PrintTo(const UnlockCase& c, std::ostream* os) {
  *os << "state " << static_cast<int>(c.before) << (c.obstructed ? ", obstructed" : ", free");
}

class PinUnlock : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(PinUnlock, TriggerUnlockedFollowsThePath) {
  const UnlockCase c = GetParam();
  Level level;
  Pin* pin = level.AddPin(kPin, kPinAt);
  GameObject* bar = Bar(level, {0.0f, 0.5f});
  bar->SetActive(false);
  level.Begin();
  pin->SetState(c.before);
  bar->SetActive(c.obstructed);
  level.t.Step();
  level.game->TriggerUnlockedPins();
  EXPECT_EQ(pin->GetState(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, PinUnlock,
                         ::testing::Values(UnlockCase{STATE::ACTIVE, true, STATE::LOCKED},
                                           UnlockCase{STATE::LOCKED, false, STATE::ACTIVE},
                                           UnlockCase{STATE::ACTIVE, false, STATE::ACTIVE},
                                           UnlockCase{STATE::LOCKED, true, STATE::LOCKED},
                                           UnlockCase{STATE::DONE, true, STATE::DONE},
                                           UnlockCase{STATE::DONE, false, STATE::DONE}),
                         UnlockName);

TEST_F(Pins, LockedPinPressedTwiceClanksTwiceAndShakesOnce) {
  Pin* pin = level.AddPin(kPin, kPinAt);
  Bar(level, {0.0f, 0.5f});
  level.Begin();
  ASSERT_EQ(pin->GetState(), STATE::LOCKED);
  LumaFox::HapticFeedback::ClearCues();
  const Vector3 rest = pin->knot->localPosition();

  level.Tap(kOnBar);
  const RoutineHandle first = pin->shakingCoroutine;
  EXPECT_TRUE(first.IsRunning());
  level.t.Step(2);
  EXPECT_NE(pin->knot->localPosition(), rest);  // shaking
  level.Tap(kOnBar);
  EXPECT_EQ(Cues(LumaFox::UIFeedbackType::Error), 2);
  EXPECT_EQ(pin->shakingCoroutine.id, first.id);

  level.t.Step(15);
  EXPECT_FALSE(pin->shakingCoroutine);
  EXPECT_EQ(pin->knot->localPosition(), rest);
  EXPECT_EQ(pin->GetState(), STATE::LOCKED);
  EXPECT_EQ(pin->transform()->position(), Vector3(kPinAt.x, kPinAt.y, 0));
}

TEST_F(Pins, TapWithAnObstructedPathJumpsAndEasesBack) {
  Pin* pin = level.AddPin(kPin, kPinAt);
  GameObject* bar = Bar(level, {0.0f, 0.5f});
  bar->SetActive(false);
  level.Begin();
  ASSERT_EQ(pin->GetState(), STATE::ACTIVE);
  bar->SetActive(true);  // nothing has told the pin yet
  level.t.Step();

  level.Tap(kOnBar);
  EXPECT_EQ(pin->GetState(), STATE::GO_BACK);
  EXPECT_NEAR(pin->transform()->position().y, kPinAt.y + pin->blockedDistance, 1e-4f);
  level.t.Step(6);
  const float y = pin->transform()->position().y;
  EXPECT_LT(y, kPinAt.y + pin->blockedDistance);
  EXPECT_GT(y, kPinAt.y);
  level.t.Step(10);
  EXPECT_EQ(pin->GetState(), STATE::ACTIVE);
  EXPECT_NEAR(pin->transform()->position().y, kPinAt.y, 1e-4f);
}

TEST_F(Pins, TapWithAFreePathSlidesToTheTarget) {
  Pin* pin = level.AddPin(kPin, kPinAt);
  level.Begin();
  level.Tap(kOnBar);
  EXPECT_EQ(pin->GetState(), STATE::RUNNING);
  level.t.Step(12);
  const float mid = pin->transform()->position().y;
  EXPECT_GT(mid, kPinAt.y + 1.0f);  // eased out: most of the way after half the time
  level.t.Step(20);
  EXPECT_EQ(pin->GetState(), STATE::DONE);
  EXPECT_NEAR(pin->transform()->position().y, kPinAt.y + 3.5f, 1e-4f);
}

TEST_F(Pins, DragPastHalfAUnitLaunchesThePin) {
  Pin* pin = level.AddPin(kPin, kPinAt);
  level.Begin();
  level.Pointer(Kind::Down, kOnBar);
  level.t.Step();
  for (int i = 1; i <= 8; ++i) {
    level.Pointer(Kind::Move, kOnBar + Vector3(0.0f, 0.15f * i, 0.0f));
    level.t.Step();
  }
  EXPECT_EQ(pin->GetState(), STATE::RUNNING);
  EXPECT_FALSE(pin->isTouchDown);
  level.Pointer(Kind::Up, kOnBar + Vector3(0.0f, 1.2f, 0.0f));
  level.t.Step(30);
  EXPECT_EQ(pin->GetState(), STATE::DONE);
}

TEST_F(Pins, RunningPinTouchedByAnotherPinGoesBackToRest) {
  Pin* a = level.AddPin(kPin, kPinAt);
  Pin* b = level.AddPin(kPin, {6.0f, 6.0f}, 90.0f);  // out of the way
  level.Begin();
  level.Tap(kOnBar);
  ASSERT_EQ(a->GetState(), STATE::RUNNING);
  level.t.Step(3);
  // b is put across a's bar.
  b->transform()->SetPosition({-1.5f, -3.0f, 0.0f});
  level.t.Step(2);
  EXPECT_EQ(a->GetState(), STATE::GO_BACK);
  level.t.Step(20);
  EXPECT_EQ(a->GetState(), STATE::ACTIVE);
  EXPECT_NEAR(a->transform()->position().y, kPinAt.y, 1e-4f);
}

TEST_F(Pins, ElevatorPinTurnsRoundAndComesBack) {
  Pin* pin = level.AddPin(kElevatorPin, kPinAt);
  level.Begin();
  level.Tap(kOnBar);
  level.t.Step(30);
  EXPECT_EQ(pin->GetState(), STATE::ACTIVE);
  EXPECT_NEAR(pin->transform()->position().y, kPinAt.y + 3.5f, 1e-4f);
  EXPECT_NEAR(pin->direction.y, -1.0f, 1e-5f);
  EXPECT_NEAR(pin->destinationPos.y, kPinAt.y, 1e-5f);

  level.Tap(kOnBar + Vector3(0.0f, 3.5f, 0.0f));
  EXPECT_EQ(pin->GetState(), STATE::RUNNING);
  level.t.Step(30);
  EXPECT_EQ(pin->GetState(), STATE::ACTIVE);
  EXPECT_NEAR(pin->transform()->position().y, kPinAt.y, 1e-4f);
  EXPECT_NEAR(pin->direction.y, 1.0f, 1e-5f);
}

struct ReachCase {
  float targetDistance;
  float obstacleAbove;  // above the pin's origin
  float reach;
  STATE state;
};

void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << "target " << c.targetDistance << ", bar " << c.obstacleAbove;
}

class PinReach : public ::testing::TestWithParam<ReachCase> {};

// The head's ray starts 0.6 above the origin and reaches `RaycastLength` further.
TEST_P(PinReach, ObstructionIsLookedForUpToTheTarget) {
  const ReachCase c = GetParam();
  Level level;
  Pin* pin = level.AddPin(kPin, {0.0f, -4.0f});
  pin->targetPoint->SetLocalPosition({0.0f, c.targetDistance, 0.0f});
  Bar(level, {0.0f, -4.0f + c.obstacleAbove}, {1.0f, 0.2f});
  level.Begin();
  EXPECT_FLOAT_EQ(pin->RaycastLength, c.reach);
  EXPECT_EQ(pin->GetState(), c.state);
}

INSTANTIATE_TEST_SUITE_P(Table, PinReach,
                         ::testing::Values(ReachCase{3.0f, 4.5f, 3.0f, STATE::ACTIVE},
                                           ReachCase{6.0f, 4.5f, 5.0f, STATE::LOCKED},
                                           ReachCase{3.0f, 2.5f, 3.0f, STATE::LOCKED},
                                           ReachCase{8.0f, 6.5f, 5.0f, STATE::ACTIVE}),
                         [](const auto& info) {
                           return "Target" + std::to_string(static_cast<int>(info.param.targetDistance * 10)) + "Bar" +
                                  std::to_string(static_cast<int>(info.param.obstacleAbove * 10));
                         });


// At 60 frames a second the 0.02 s physics step runs in five frames of six.
constexpr float kFrame60 = 1.0f / 60.0f;

struct PhaseCase {
  int phase;  // frames stepped before the tap
};
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << "phase " << c.phase; }
std::string PhaseName(const ::testing::TestParamInfo<PhaseCase>& info) {
  return "Phase" + std::to_string(info.param.phase);
}

class PinArrivalPhase : public ::testing::TestWithParam<PhaseCase> {};

// b lies across a's path and is pulled out to the left, so that its tip ends
// 0.1 past a's path: the two eased poses before the last (0.04 and 0.17 short
// of it) still lie across it. Whichever frame of the physics step's six the tap
// falls in, b's arrival frees a, and b stands at its target when it does.
TEST_P(PinArrivalPhase, ArrivalFreesThePathItLeftInEveryFramePhase) {
  Level level;
  Pin* a = level.AddPin(kPin, kPinAt);
  // b's bar runs from its head at x 0.26 to its tip at x 3.26 (radius 0.14).
  Pin* b = level.AddPin(kPin, {0.26f, 2.0f}, 90.0f);
  b->MOVE_TIMER = 0.15f;
  level.Begin();
  ASSERT_EQ(a->GetState(), STATE::LOCKED);
  ASSERT_EQ(b->GetState(), STATE::ACTIVE);
  level.t.Step(GetParam().phase, kFrame60);

  level.Pointer(Kind::Down, {2.5f, 2.5f, 0.0f});
  level.Pointer(Kind::Up, {2.5f, 2.5f, 0.0f});
  level.t.Step(1, kFrame60);
  ASSERT_EQ(b->GetState(), STATE::RUNNING);
  int frames = 0;
  while (b->GetState() == STATE::RUNNING && frames < 20) {
    EXPECT_EQ(a->GetState(), STATE::LOCKED) << "frame " << frames;
    level.t.Step(1, kFrame60);
    ++frames;
  }
  ASSERT_EQ(b->GetState(), STATE::DONE);
  EXPECT_NEAR(b->transform()->position().x, 0.26f - 3.5f, 1e-4f) << "b is where its arrival says";
  EXPECT_EQ(a->GetState(), STATE::ACTIVE) << "b's arrival looked at the path where b stood before";
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, PinArrivalPhase,
                         ::testing::Values(PhaseCase{0}, PhaseCase{1}, PhaseCase{2}, PhaseCase{3}, PhaseCase{4},
                                           PhaseCase{5}),
                         PhaseName);


struct HeldTapCase {
  const char* name;
  bool secondBar;  // a still bar that keeps a locked after b has gone
  bool bAcross;    // b starts across a's path (else far from it)
};
void PrintTo(const HeldTapCase& c, std::ostream* os) { *os << c.name; }

class PinHeldTap : public ::testing::TestWithParam<HeldTapCase> {};

// a is tapped while b slides: the tap waits for b's arrival and is judged
// then, as a tap a moment later would be: it pulls a when b has left a's path
// or was never in it. When a's way is still closed, the tap is forgotten:
// freeing a later moves nothing.
TEST_P(PinHeldTap, ATapWhileAnotherPinSlidesWaitsForItsArrival) {
  Level level;
  Pin* a = level.AddPin(kPin, kPinAt);
  const Vector2 bAt = GetParam().bAcross ? Vector2{0.26f, 2.0f} : Vector2{0.26f, 6.0f};
  Pin* b = level.AddPin(kPin, bAt, 90.0f);
  b->MOVE_TIMER = 0.15f;
  GameObject* bar = Bar(level, {0.0f, 1.0f});
  bar->SetActive(GetParam().secondBar);
  level.Begin();
  ASSERT_EQ(a->GetState(), GetParam().bAcross || GetParam().secondBar ? STATE::LOCKED : STATE::ACTIVE);

  level.Tap({2.5f, bAt.y + 0.5f, 0.0f});
  ASSERT_EQ(b->GetState(), STATE::RUNNING);
  level.Tap(kOnBar);
  EXPECT_NE(a->GetState(), STATE::RUNNING) << "b is still sliding";
  level.t.Step(12);
  ASSERT_EQ(b->GetState(), STATE::DONE);
  if (GetParam().secondBar) {
    EXPECT_EQ(a->GetState(), STATE::LOCKED);
    bar->SetActive(false);
    level.t.Step();
    level.game->TriggerPinAction();
    EXPECT_EQ(a->GetState(), STATE::ACTIVE) << "free now, and the old tap does not pull it";
  } else {
    EXPECT_NE(a->GetState(), STATE::LOCKED);
    level.t.Step(40);
    EXPECT_EQ(a->GetState(), STATE::DONE);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PinHeldTap,
                         ::testing::Values(HeldTapCase{"FreedByTheSlide", false, true},
                                           HeldTapCase{"NeverInTheWay", false, false},
                                           HeldTapCase{"StillLocked", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class ElevatorTapWhileSliding : public ::testing::TestWithParam<PhaseCase> {};

// The elevator pin tapped again while it still slides out, at every frame of
// the slide (its last, whose move the next physics step carries out, too) and
// with the first tap in every phase of the physics step: the tap waits for the
// arrival, where the pin turns round, and then sends it back to its start.
TEST_P(ElevatorTapWhileSliding, TheTapSendsItBackOnceItHasTurnedRound) {
  int lags = 0;
  for (int lag = 1; lag < 40; ++lag) {
    Level level;
    Pin* pin = level.AddPin(kElevatorPin, kPinAt);
    pin->MOVE_TIMER = 0.15f;
    level.Begin();
    level.t.Step(GetParam().phase, kFrame60);
    level.Pointer(Kind::Down, kOnBar);
    level.Pointer(Kind::Up, kOnBar);
    level.t.Step(1, kFrame60);
    ASSERT_EQ(pin->GetState(), STATE::RUNNING);
    level.t.Step(lag - 1, kFrame60);
    if (pin->GetState() != STATE::RUNNING) break;
    ++lags;
    // On the bar a unit below the head, where the bar stands now.
    const Vector3 onBar = pin->transform()->position() - Vector3(0.0f, 1.0f, 0.0f);
    level.Pointer(Kind::Down, onBar);
    level.Pointer(Kind::Up, onBar);
    level.t.Step(60, kFrame60);
    EXPECT_EQ(pin->GetState(), STATE::ACTIVE) << "second tap " << lag << " frames after the first";
    EXPECT_NEAR(pin->transform()->position().y, kPinAt.y, 1e-4f) << "second tap " << lag << " frames after the first";
    EXPECT_NEAR(pin->direction.y, 1.0f, 1e-5f) << "second tap " << lag << " frames after the first";
  }
  EXPECT_GE(lags, 9) << "a 0.15 s slide lasts nine frames or more";
}

// The way back closes while the elevator pin slides out: at its arrival the
// tap is judged as a tap then would be, finds the way shut and is forgotten,
// so opening the way later moves nothing.
TEST(ElevatorTapWhileSlidingBlocked, AShutWayBackForgetsTheTap) {
  Level level;
  Pin* pin = level.AddPin(kElevatorPin, kPinAt);
  pin->MOVE_TIMER = 0.15f;
  level.Begin();
  level.Tap(kOnBar);
  ASSERT_EQ(pin->GetState(), STATE::RUNNING);
  level.t.Step(2);
  const Vector3 onBar = pin->transform()->position() - Vector3(0.0f, 1.0f, 0.0f);
  level.Tap(onBar);
  ASSERT_EQ(pin->GetState(), STATE::RUNNING);
  // A bar across the way back, below the bar's tail where it will stand.
  GameObject* bar = Bar(level, {0.0f, -3.0f});
  level.t.Step(20);
  EXPECT_EQ(pin->GetState(), STATE::ACTIVE);
  EXPECT_NEAR(pin->transform()->position().y, kPinAt.y + 3.5f, 1e-4f) << "it stays out";
  bar->SetActive(false);
  level.t.Step();
  level.game->TriggerPinAction();
  level.t.Step(20);
  EXPECT_EQ(pin->GetState(), STATE::ACTIVE);
  EXPECT_NEAR(pin->transform()->position().y, kPinAt.y + 3.5f, 1e-4f) << "the old tap does not pull it back";
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, ElevatorTapWhileSliding,
                         ::testing::Values(PhaseCase{0}, PhaseCase{1}, PhaseCase{2}, PhaseCase{3}, PhaseCase{4},
                                           PhaseCase{5}),
                         PhaseName);

}  // namespace
}  // namespace core_test
