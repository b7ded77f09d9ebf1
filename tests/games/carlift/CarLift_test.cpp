// The car lift on level 1's track (one bar at z = 12): taps start the car and
// move the cabin; the bar met head-on bounces the car back, a raised cabin
// passes it; the end point starts the win move.
#include <gtest/gtest.h>

#include <cmath>

#include "app/GameApplication.h"
#include "games/carlift/CarLift.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/PhysicsTypes.h"
#include "support/SteppedLevel.h"

namespace {

using State = CarLift::Character::STATE;
constexpr float kDt = 1.0f / 60.0f;

class LiftLevel : public testing_support::SceneLevel<CarLift::Game> {
 public:
  explicit LiftLevel(const char* scene = "CarLift_1") : SceneLevel(scene, kDt) {
    Step();
    car = game->player.get();
  }
  void Tap() {
    platform::Camera* cam = platform::Camera::main();
    const platform::Vector2 c(cam->pixelWidth() * 0.5f, cam->pixelHeight() * 0.5f);
    for (auto kind : {platform::PointerSample::Kind::Down, platform::PointerSample::Kind::Up}) {
      testing_support::InjectPointer(kind, c, 0);
      Step();
    }
  }
  float CabinZ() const { return car->cabin->localPosition().z; }

  CarLift::Player* car = nullptr;
};

TEST(CarLift, TheFirstTapStartsTheCarAndTheSecondRaisesTheCabin) {
  LiftLevel level;
  ASSERT_NE(level.car, nullptr);
  const float down = level.CabinZ();
  EXPECT_EQ(level.car->GetState(), State::IDLE);
  level.Tap();
  EXPECT_EQ(level.car->GetState(), State::RUN);
  EXPECT_FALSE(level.car->isBodyUp);
  level.Step(10);
  EXPECT_FLOAT_EQ(level.CabinZ(), down);
  EXPECT_GT(level.car->GetPosition().z, 0.3f);
  level.Tap();
  level.Step(9);  // 0.1 s move, then the wobble starts upwards
  EXPECT_TRUE(level.car->isBodyUp);
  EXPECT_GE(level.CabinZ(), down + 2.0f - 1e-3f);
  EXPECT_FLOAT_EQ(level.car->speed, level.car->upSpeed);
}

// Which cabin height meets the bar how: lowered it is stopped head-on and the
// car backs off; raised it passes.
TEST(CarLift, TheBarBouncesALoweredCabinBackAndLetsARaisedOnePass) {
  struct Case {
    bool raise;
    bool passes;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.raise ? "raised" : "lowered");
    LiftLevel level;
    level.Tap();
    if (c.raise) level.Tap();
    float furthest = 0;
    bool backedOff = false, wentIdle = false;
    for (int i = 0; i < 60 * 6; ++i) {
      level.Step(1);
      const float z = level.car->GetPosition().z;
      if (z < furthest - 0.5f) backedOff = true;
      if (level.car->GetState() == State::IDLE) wentIdle = true;
      furthest = std::max(furthest, z);
    }
    EXPECT_EQ(furthest > 13.5f, c.passes);
    EXPECT_EQ(backedOff, !c.passes);
    EXPECT_EQ(wentIdle, !c.passes);
  }
}

TEST(CarLift, ATapDuringACabinMoveTurnsItBackFromWhereItIs) {
  LiftLevel level;
  level.Tap();
  const float down = level.CabinZ();
  level.Tap();  // raise: the 0.1 s move has run one frame (the tap's release frame)
  const float part = level.CabinZ();
  ASSERT_GT(part, down);
  ASSERT_LT(part, down + 2.0f);
  level.Tap();  // lower again from part way up
  EXPECT_FALSE(level.car->isBodyUp);
  EXPECT_GE(level.car->cabinBasePosition.z, part);
  level.Step(10);
  EXPECT_LE(level.CabinZ(), down + 1e-3f);
  EXPECT_FLOAT_EQ(level.car->speed, level.car->downSpeed);
}

// A raised cabin lowered onto the bar it is crossing (the bar below it) goes
// back up instead of bouncing the car.
TEST(CarLift, ACabinLoweredOntoTheBarBelowItGoesBackUp) {
  LiftLevel level;
  level.Tap();
  level.Tap();  // raised before the bar
  while (level.car->GetPosition().z < 12.0f) level.Step(1);  // right over the bar
  level.Tap();  // lower onto it
  int frames = 0;
  while (!level.car->isBodyUp && frames++ < 30) level.Step(1);
  EXPECT_TRUE(level.car->isBodyUp) << "the bar below should have sent the cabin back up";
  EXPECT_FALSE(level.car->IsBouncingBack());
  level.Step(60 * 2);
  EXPECT_GT(level.car->GetPosition().z, 14.0f) << "the car drives on over the bar";
}

// Every head-on hit bounces the car back, also one while it still backs off
// from the last: it then backs off about twice as far, and drives on after.
TEST(CarLift, ASecondHeadOnHitWhileBouncingBackBouncesItAgain) {
  auto firstBounce = [](LiftLevel& level) {
    level.Tap();
    while (!level.car->IsBouncingBack() && level.car->GetPosition().z < 14) level.Step(1);
  };
  // One bounce alone: how far it backs off.
  float oneBounce = 0;
  {
    LiftLevel single;
    firstBounce(single);
    ASSERT_TRUE(single.car->IsBouncingBack());
    const float singleStart = single.car->GetPosition().z;
    float singleLowest = singleStart;
    for (int i = 0; i < 30; ++i, single.Step(1)) singleLowest = std::min(singleLowest, single.car->GetPosition().z);
    oneBounce = singleStart - singleLowest;
  }
  ASSERT_GT(oneBounce, 0.5f);

  LiftLevel level;
  firstBounce(level);
  ASSERT_TRUE(level.car->IsBouncingBack());
  const float at = level.car->GetPosition().z;
  level.Step(3);
  ASSERT_TRUE(level.car->IsBouncingBack()) << "still backing off";
  // The bar (the level's one obstacle) met head-on again while the first bounce runs.
  auto* bar = platform::FindObjectOfType<CarLift::Obstacle>();
  ASSERT_NE(bar, nullptr);
  platform::Collision hit;
  hit.collider = bar->GetComponentInChildren<platform::Collider>();
  ASSERT_NE(hit.collider, nullptr);
  hit.gameObject = hit.collider->gameObject();
  hit.transform = hit.collider->transform();
  level.car->OnCollisionEnter(hit);
  int most = 0;
  float lowest = at;
  for (int i = 0; i < 40; ++i, level.Step(1)) {
    most = std::max(most, level.car->BouncesRunning());
    lowest = std::min(lowest, level.car->GetPosition().z);
  }
  EXPECT_EQ(most, 2) << "the second hit starts a second bounce";
  EXPECT_LT(lowest, at - 1.5f * oneBounce) << "both bounces move the car back";
  // Both end and the car drives on (into the bar again, its cabin being down).
  int frames = 0;
  while (level.car->GetState() != State::RUN && frames++ < 60) level.Step(1);
  EXPECT_EQ(level.car->GetState(), State::RUN);
  EXPECT_EQ(level.car->BouncesRunning(), 0);
}

// Level 5 ends over a 10 degree hump: the car noses up the slope, level on
// the top, down the far side.
TEST(CarLift, TheCarTiltsWithTheGround) {
  LiftLevel level("CarLift_5");
  level.Tap();
  struct Spot {
    float z;
    float pitch;  // degrees, nose up positive
  };
  for (const Spot s : {Spot{42.5f, 10}, Spot{47.0f, 0}, Spot{51.5f, -10}, Spot{38.0f, 0}}) {
    const float height = s.z < 40 || s.z > 54 ? 0.0f : (s.z < 45 ? (s.z - 40) : (s.z < 49 ? 5 : (54 - s.z))) * std::tan(10 * platform::Mathf::Deg2Rad);
    level.car->SetPosition(platform::Vector3(0, height + 0.05f, s.z));
    level.car->speed = 0.01f;
    level.Step(40);
    const platform::Vector3 f = level.car->transform()->forward();
    EXPECT_NEAR(std::atan2(f.y, f.z) * platform::Mathf::Rad2Deg, s.pitch, 1.5f) << "at z = " << s.z;
  }
}

TEST(CarLift, ReachingTheEndPointStartsTheWinMove) {
  LiftLevel level;
  level.Tap();
  level.Tap();
  int frames = 0;
  while (!level.game->isTriggerWinCamera && frames++ < 60 * 15) level.Step(1);
  ASSERT_TRUE(level.game->isTriggerWinCamera);
  EXPECT_FALSE(level.game->HasEnd());
  const float speedBefore = level.car->speed;
  level.Step(20);
  EXPECT_LT(level.car->speed, speedBefore);
  EXPECT_GT(level.car->speed, 0.5f);
  level.Step(15);
  EXPECT_TRUE(level.game->HasWon());
  EXPECT_TRUE(level.game->HasSupportedTargets());
}

// The win move heads for the part of the car that touched the end point,
// nine units beyond it.
TEST(CarLift, TheWinMoveHeadsForThePartThatReachedTheEndPoint) {
  for (int part = 0; part < 2; ++part) {
    SCOPED_TRACE(part == 0 ? "the cabin" : "the body");
    LiftLevel level;
    auto* end = platform::FindObjectOfType<CarLift::EndPoint>();
    ASSERT_NE(end, nullptr);
    platform::Collider* touching =
        part == 0 ? level.car->cabinCollider.get() : level.car->GetComponent<platform::Collider>();
    ASSERT_NE(touching, nullptr);
    end->OnTriggerEnter(touching);
    ASSERT_TRUE(level.game->isTriggerWinCamera);
    const platform::Vector3 expected = touching->transform()->position() + platform::Vector3(0, 0, 9);
    EXPECT_LT(platform::Vector3::Distance(level.game->camDestPos, expected), 1e-4f);
  }
  // The cabin sits above the car's origin, so the two differ.
  LiftLevel level;
  EXPECT_GT(std::abs(level.car->cabinCollider->transform()->position().y - level.car->GetPosition().y), 0.1f);
}

// Levels count one end point: each lift level asks for at most one target
// and has exactly one end point on its track.
TEST(CarLiftContent, EveryLevelHasOneEndPointAndAsksForOneTarget) {
  for (const char* scene : {"CarLift_1", "CarLift_2", "CarLift_3", "CarLift_4", "CarLift_5"}) {
    LiftLevel level(scene);
    ASSERT_NE(level.game, nullptr) << scene;
    EXPECT_TRUE(level.game->HasSupportedTargets()) << scene;
    EXPECT_EQ(platform::FindObjectsOfType<CarLift::EndPoint>().size(), 1u) << scene;
    EXPECT_NE(level.car, nullptr) << scene;
    EXPECT_FALSE(platform::FindObjectsOfType<CarLift::Obstacle>().empty()) << scene;
  }
}

}  // namespace
