// Obstacles: a trigger volume on the "Obstacle" layer blows the ship up and
// throws it back a stretch of road; anything else on the road is driven
// through. A knock-back cannot be interrupted by a second hit, and a ship
// thrown back past the road's start stays at the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/shiproad/ShipRoadFixture.h"

namespace {

using platform::Vector3;
using shiproad_test::Road;
using shiproad_test::RoadSpec;
using State = ShipRoadGame::Game::State;

TEST(ShipRoadObstacle, OnlyTheObstacleLayerKnocksTheShipBack) {
  struct Case {
    const char* layer;
    bool hits;
  };
  for (const Case& k : {Case{"Obstacle", true}, Case{"Default", false}, Case{"Item", false}}) {
    SCOPED_TRACE(k.layer);
    Road road;
    road.PutBlock(3.0f, k.layer);
    road.Begin();
    road.Press();
    bool hit = false;
    float reached = 0;
    for (int i = 0; i < 400 && !hit; ++i) {
      road.Step();
      reached = std::max(reached, road.Distance());
      hit = road.game->state == State::BACK;
    }
    EXPECT_EQ(hit, k.hits);
    if (!k.hits) {
      EXPECT_GT(road.Distance(), 4.0f) << "driven through";
      continue;
    }
    EXPECT_LT(reached, 3.0f) << "stopped at the block";
    EXPECT_FALSE(road.game->canDraw);
    EXPECT_EQ(road.game->velocity, 0.0f);
    EXPECT_FALSE(road.pencil->display->activeSelf()) << "the ship is hidden while it blows up";
    EXPECT_TRUE(road.explosion->IsPlaying());
    // The blast stands where the ship was (the hidden ship settles onto the road meanwhile).
    const Vector3 blast = road.explosion->transform()->position(), ship = road.pencil->transform()->position();
    EXPECT_LT(Vector3(blast.x - ship.x, 0, blast.z - ship.z).magnitude(), 1e-3f);
    // A pause, then the throw back, then driving again while the finger stays down.
    const float at = road.Distance();
    road.Step(8);
    EXPECT_FLOAT_EQ(road.Distance(), at) << "the first 0.15 s is a pause";
    road.StepUntil([&] { return road.game->canDraw; }, 120);
    EXPECT_LT(road.Distance(), at - 0.8f);
    EXPECT_TRUE(road.pencil->display->activeSelf());
    EXPECT_EQ(road.game->state, State::DOWN);
  }
}

TEST(ShipRoadObstacle, ASecondHitDuringTheKnockBackIsIgnored) {
  Road road;
  road.Begin();
  road.Press();
  road.Step(60);
  road.game->TriggerHitBadBoy();
  ASSERT_EQ(road.game->state, State::BACK);
  road.Step(20);
  const float clock = road.game->ticker;
  road.game->TriggerHitBadBoy();
  road.game->SetState(State::UP);
  EXPECT_EQ(road.game->ticker, clock);
  EXPECT_EQ(road.game->state, State::BACK);
}

TEST(ShipRoadObstacle, AThrowBackPastTheStartStaysAtTheStart) {
  RoadSpec spec;
  spec.backSpeed = 6.0f;
  Road road(spec);
  road.Begin();
  road.Press();
  road.StepUntil([&] { return road.Distance() > 0.3f; }, 120);
  road.game->TriggerHitBadBoy();
  road.StepUntil([&] { return road.game->canDraw; }, 120);
  EXPECT_EQ(road.Distance(), 0.0f);
  EXPECT_LT((road.pencil->position - road.shapes[0]->cpPositions[0]).magnitude(), 1e-4f);
  // Driving on from there covers the road from its start.
  road.Step(30);
  EXPECT_GT(road.Distance(), 0.0f);
}

TEST(ShipRoadObstacle, AShipStillSettlingWhenTheKnockBackEndsDrivesOffWhenHeld) {
  // The ship settles so slowly that it is still going down when the
  // knock-back ends with the finger held: it must rise and drive on, not wait.
  RoadSpec spec;
  spec.downSpeed = 0.05f;
  spec.upMaxDistance = 0.1f;
  Road road(spec);
  road.Begin();
  road.Press();
  road.Step(60);
  road.game->TriggerHitBadBoy();
  road.StepUntil([&] { return road.game->canDraw; }, 120);
  ASSERT_EQ(road.game->state, State::DOWN);
  ASSERT_EQ(road.pencil->GetState(), ShipRoadGame::Pencil::State::MOVE_BACK);
  const float at = road.Distance();
  road.Step(240);
  EXPECT_TRUE(road.pencil->IsDown());
  EXPECT_GT(road.Distance(), at + 1.0f);
}

}  // namespace
