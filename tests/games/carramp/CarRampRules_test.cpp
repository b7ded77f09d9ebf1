// The car's rules on level 1's track: it settles on flat ground, a downed car
// rests only below both speed limits (the turn rate in degrees a second), the
// flag and the win follow the rest, and the flight keeps to its limits.
#include <cmath>

#include "CarRampFixture.h"
#include "ui/sound/HapticFeedback.h"

namespace carramp_test {
namespace {

using State = CarRamp::Car::State;

// The fixture's constructor has already begun the game and run two frames, and no finger is
// pressed here, so the car stays free of player input while it drops and settles.
TEST(CarRampRest, TheCarSettlesOnFlatGround) {
  Level level("CarRamp_1");
  ASSERT_NE(level.car(), nullptr);
  CarRamp::Car* car = level.car();
  // Dropped from a little height, it comes to a stop on its springs (the
  // downward push of the run keeps them a little more compressed).
  car->body->SetPosition(Vector3(0, 0.8f, 2));
  // Four simulated seconds at 60 frames each, enough for the springs to stop moving before the
  // speeds are read.
  level.Step(60 * 4);
  EXPECT_TRUE(car->IsAtRest());
  EXPECT_LT(car->body->velocity().magnitude(), 0.05f);
  EXPECT_LT(car->body->angularVelocity().magnitude() * platform::Mathf::Rad2Deg, 0.5f);
  EXPECT_GT(car->GetPosition().y, 0.0f);
  EXPECT_LT(car->GetPosition().y, 0.1f);
  // The height bounds alone would accept a car lying on its side or roof, so the tilt is held
  // within one degree as well.
  EXPECT_LT(Vector3::Angle(car->transform()->up(), Vector3::up()), 1.0f);
}

// Velocities are written straight to the body and IsAtRest is read with no Step in between, so
// each row is judged on exactly its own numbers, before gravity, drag or contacts can change them.
TEST(CarRampRest, RestNeedsBothLimitsWithTheTurnRateInDegrees) {
  Level level("CarRamp_1");
  CarRamp::Car* car = level.car();
  ASSERT_NE(car, nullptr);
  struct Case {
    float speed, turnDegrees;
    bool rest;
  };
  const Case cases[] = {
      {0.5f, 4.0f, true},   // slow and hardly turning
      {0.5f, 6.0f, false},  // 6 degrees a second is about 0.1 radians: still turning
      {1.2f, 0.0f, false},  // too fast
      {0.0f, 0.0f, true},
  };
  car->body->SetIsKinematic(false);
  car->body->SetUseGravity(false);
  for (const Case& c : cases) {
    car->body->SetVelocity(Vector3(0, 0, c.speed));
    // The body takes radians a second while the table is in degrees: 4 becomes about 0.07 and 6
    // about 0.105. A rest check that compared raw radians with a limit of several degrees would
    // wrongly pass the second row.
    car->body->SetAngularVelocity(Vector3(0, c.turnDegrees * platform::Mathf::Deg2Rad, 0));
    EXPECT_EQ(car->IsAtRest(), c.rest) << c.speed << " m/s, " << c.turnDegrees << " deg/s";
  }
}

TEST(CarRampEnd, ADownedCarRestsThenTheFlagStandsAndTheWinFollowsTwoSecondsLater) {
  Level level("CarRamp_1");
  CarRamp::Car* car = level.car();
  ASSERT_NE(car, nullptr);
  // Fly it in low over the field: it comes down, slides and stops.
  car->body->SetPosition(Vector3(0, 1.5f, 60));
  car->body->SetVelocity(Vector3(0, 0, 15));
  car->NotifyFly();
  ASSERT_EQ(car->state, State::FLY);
  // The cap of 600 frames is ten seconds, so a car that fails to come down ends the wait and fails
  // the assertion below instead of hanging the test.
  const int down = level.StepUntil([&] { return car->state == State::HIT; }, 600);
  ASSERT_EQ(car->state, State::HIT) << "after " << down << " frames";
  // While it still moves it does not end.
  level.StepUntil([&] { return car->state != State::HIT || car->IsAtRest(); }, 60 * 12);
  // The wait above can end on IsAtRest while the state is still HIT, so one more frame is given
  // for the move to END.
  level.Step();
  ASSERT_EQ(car->state, State::END);
  EXPECT_TRUE(level.game->isEnded);
  EXPECT_FALSE(level.game->HasRestFault());
  const Vector3 p = car->GetPosition();
  CarRamp::Game* game = level.game;
  bool flag = false;
  // The flag is looked for among the game's direct children by name prefix, so a suffix after
  // "Flag" does not matter. It must stand 2 to the side of the car and 4 ahead, at height 0
  // whatever the car's own height.
  for (platform::Transform* child : game->transform()->children())
    if (child->gameObject()->name.rfind("Flag", 0) == 0) {
      flag = true;
      EXPECT_NEAR(child->position().x, p.x + 2, 0.3f);
      EXPECT_NEAR(child->position().z, p.z + 4, 0.3f);
      EXPECT_FLOAT_EQ(child->position().y, 0.0f);
    }
  EXPECT_TRUE(flag) << "no flag beside the car";
  // 110 frames are about 1.83 seconds and the 15 after them make 125, about 2.08, so the two
  // checks bracket the two-second mark at frame 120.
  level.Step(110);
  EXPECT_FALSE(game->HasEnd()) << "won before two seconds had passed";
  level.Step(15);
  EXPECT_TRUE(game->HasWon());
}

TEST(CarRampEnd, ACarThatNeverRestsIsReportedAsAFaultOfTheLevel) {
  Level level("CarRamp_1");
  CarRamp::Car* car = level.car();
  ASSERT_NE(car, nullptr);
  // Shortened to one second so that the 70 frames stepped after touchdown, about 1.17 seconds, run
  // past it. The entry speed of 22, against 15 in the test above, keeps the car sliding that long.
  level.game->maxRestTime = 1.0f;
  car->body->SetPosition(Vector3(0, 1.5f, 60));
  car->body->SetVelocity(Vector3(0, 0, 22));
  car->NotifyFly();
  level.StepUntil([&] { return car->state == State::HIT; }, 600);
  ASSERT_EQ(car->state, State::HIT);
  level.Step(70);  // still sliding after a second
  EXPECT_TRUE(level.game->HasRestFault());
  // The fault is only reported: the level is neither won nor otherwise ended by it.
  EXPECT_FALSE(level.game->HasEnd());
}

TEST(CarRampDistance, TheDistanceShownNeverDecreases) {
  Level level("CarRamp_1");
  CarRamp::Car* car = level.car();
  ASSERT_NE(car, nullptr);
  car->body->SetPosition(Vector3(0, 0.3f, 30.7f));
  level.Step(5);
  // Whole units, rounded down: 30.7 counts as 30.
  EXPECT_EQ(level.game->curDistance, 30);
  car->body->SetPosition(Vector3(0, 0.3f, 12.2f));  // rolled back
  level.Step(5);
  EXPECT_EQ(level.game->curDistance, 30);
  ASSERT_NE(level.game->hud, nullptr);
  EXPECT_EQ(level.game->hud->distanceText->text(), "30m");
  EXPECT_TRUE(level.game->hud->distanceText->gameObject()->activeSelf());
}

TEST(CarRampFlight, SidewaysDragMovesTheFlyingCarWithinTheLimitAndReleaseStopsIt) {
  Level level("CarRamp_1");
  CarRamp::Car* car = level.car();
  ASSERT_NE(car, nullptr);
  // Starting at x = 95 puts the car close to the sideways limit, so one second of dragging is
  // enough to reach it.
  car->body->SetPosition(Vector3(95, 30, 40));
  car->body->SetVelocity(Vector3(0, 0, 10));
  car->NotifyFly();
  level.Press();
  // The press gets a frame of its own, so the drag arrives as movement of a finger that is already
  // down.
  level.Step();
  level.DragBy(400);
  level.Step();
  EXPECT_GT(car->xThrow, 1.0f);
  float maxX = 0;
  for (int i = 0; i < 60; ++i) {
    level.Step();
    maxX = std::max(maxX, car->GetPosition().x);
  }
  EXPECT_LE(maxX, CarRamp::Car::LIMIT_RANGE + 1e-3f);
  // The lower bound shows the car really was carried at least 4 units sideways; the upper bound
  // alone would also hold for one that ignored the drag.
  EXPECT_GT(maxX, 99.0f);
  level.Release();
  level.Step();
  EXPECT_EQ(car->xThrow, 0.0f);
  EXPECT_FALSE(level.game->isPressing);
}

TEST(CarRampFlight, ThrustersBurnOnlyWhilePressingWithBoostLeft) {
  Level level("CarRamp_1");
  CarRamp::Car* car = level.car();
  ASSERT_NE(car, nullptr);
  // Half a second of boost is 30 frames. The first press uses about 6 of them, which leaves some
  // for the second press, and the 63 frames of that press outlast the rest.
  car->SetBoostTime(0.5f);
  car->body->SetPosition(Vector3(0, 40, 40));
  car->body->SetVelocity(Vector3(0, 0, 10));
  car->NotifyFly();
  level.Press();
  level.Step(6);
  EXPECT_TRUE(car->hasThruster);
  level.Release();
  level.Step(2);
  EXPECT_FALSE(car->hasThruster) << "lifting the finger stops the thrusters";
  const float left = car->boostTime;
  EXPECT_GT(left, 0.0f);
  level.Press();
  level.Step(3);
  EXPECT_TRUE(car->hasThruster) << "they burn again while boost time is left";
  // The finger stays down throughout, so only the spent boost time can stop the thrusters here.
  level.Step(60);
  EXPECT_LE(car->boostTime, 0.0f);
  EXPECT_FALSE(car->hasThruster) << "they stop when the boost time runs out";
}

TEST(CarRampFlight, AnEnergyPadBouncesTheCarWithoutDowningIt) {
  Level level("CarRamp_3");
  CarRamp::Car* car = level.car();
  ASSERT_NE(car, nullptr);
  // Straight down onto the pad at x = -5, z = 110.
  car->body->SetPosition(Vector3(-5, 3.0f, 110));
  car->body->SetVelocity(Vector3(0, -6, 0));
  car->NotifyFly();
  // The peak is kept because the push may come on any of the 20 frames and gravity wears it down
  // afterwards. The start value lies far below the entry speed of -6, so the first frame replaces
  // it.
  float maxUp = -100;
  for (int i = 0; i < 20; ++i) {
    level.Step();
    maxUp = std::max(maxUp, car->body->velocity().y);
  }
  EXPECT_GT(maxUp, 2.0f) << "the pad did not push the car up";
  EXPECT_EQ(car->state, State::FLY);
  EXPECT_NE(LumaFox::HapticFeedback::LastCues().size(), 0u);
}

// What a collision does, by the car's state and what it hits.
TEST(CarRampFlight, CollisionsDownAFlyingCarUnlessItIsAnEnergyPad) {
  using Cue = LumaFox::UIFeedbackType;
  struct Case {
    State before;
    bool energyPad;
    State after;
    Cue cue;  // NONE: no cue at all
  };
  const Case cases[] = {
      {State::RUN, false, State::RUN, Cue::NONE},
      {State::FLY, false, State::HIT, Cue::ImpactHeavy},
      {State::FLY, true, State::FLY, Cue::ImpactHeavy},
      {State::HIT, false, State::HIT, Cue::ImpactMedium},
      {State::END, false, State::END, Cue::ImpactMedium},
  };
  Level level("CarRamp_3");
  CarRamp::Car* car = level.car();
  ASSERT_NE(car, nullptr);
  auto* pad = platform::FindObjectOfType<CarRamp::EnergyPad>();
  platform::GameObject* ground = platform::GameObject::Find("Ground");
  ASSERT_TRUE(pad && ground);
  for (const Case& c : cases) {
    // The state is set by hand and the handler called directly, with no Step, so one car serves
    // every row and no real contact interferes.
    car->state = c.before;
    platform::Collision hit;
    // Only the object that was hit is filled in; the handler has to tell pad from ground by that
    // alone.
    hit.gameObject = c.energyPad ? pad->gameObject() : ground;
    // Without clearing, a cue left by an earlier row could satisfy this one or break the row that
    // expects none.
    LumaFox::HapticFeedback::ClearCues();
    car->OnCollisionEnter(hit);
    EXPECT_EQ(car->state, c.after) << static_cast<int>(c.before) << (c.energyPad ? " on a pad" : "");
    const auto& cues = LumaFox::HapticFeedback::LastCues();
    if (c.cue == Cue::NONE)
      EXPECT_TRUE(cues.empty());
    else
      EXPECT_TRUE(!cues.empty() && cues.back() == c.cue) << static_cast<int>(c.before);
  }
}

TEST(CarRampTouch, TouchesBeforeTheBeginAreNotProcessed) {
  // The last argument holds back BeginGame, leaving the level loaded but not begun.
  Level level("CarRamp_1", false, false);
  ASSERT_NE(level.game, nullptr);
  level.Press();
  level.Step(3);
  EXPECT_FALSE(level.game->isPressing);
  // The early finger is lifted before the level begins, so the press that follows is a fresh one
  // and not a held touch carried over.
  level.Release();
  level.Step();
  level.Begin();
  level.Press();
  level.Step(2);
  EXPECT_TRUE(level.game->isPressing);
}

TEST(CarRampPickup, TheEggOnAPadReplacesTheStarAndOpensTheGift) {
  for (bool egg : {false, true}) {
    Level level("CarRamp_2", egg);
    CarRamp::Car* car = level.car();
    ASSERT_NE(car, nullptr);
    auto* pad = platform::FindObjectOfType<CarRamp::DoubleCashPad>();
    ASSERT_TRUE(pad && pad->starPrefabs.size() == 2);
    platform::GameObject* star = pad->starPrefabs[0].get();
    platform::GameObject* eggObj = pad->starPrefabs[1].get();
    ASSERT_TRUE(star && eggObj);
    EXPECT_EQ(star->activeSelf(), !egg);
    EXPECT_EQ(eggObj->activeSelf(), egg);
    // Collecting a pickup destroys its object, and these references then test false, which the raw
    // pointers could not show.
    platform::Ref<platform::GameObject> starRef(star), eggRef(eggObj);
    // Drive the car over the pad.
    car->body->SetPosition(Vector3(0, 0.3f, 146));
    car->body->SetVelocity(Vector3(0, 0, 8));
    level.Step(90);
    EXPECT_EQ(level.game->bonusMutiplier, 2);
    // Both pickups double the bonus, but only the egg opens the gift view. The fixture closes that
    // view when it is built, so a pass cannot inherit it from an earlier one.
    EXPECT_EQ(GameApplication::Instance()->IsShowGiftView(), egg);
    // The shown pickup was collected; the hidden one is still there.
    EXPECT_EQ(static_cast<bool>(starRef), egg);
    EXPECT_EQ(static_cast<bool>(eggRef), !egg);
  }
}

}  // namespace
}  // namespace carramp_test
