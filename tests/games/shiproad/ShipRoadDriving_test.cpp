// Driving: held, the ship gains a fixed step of speed per frame up to the top
// speed; let go, it loses a larger step per frame, stops, and settles on the
// road. Between roads it glides to the next start; only the last road ends in
// the automatic finish.
#include <gtest/gtest.h>

#include <vector>

#include "games/shiproad/ShipRoadFixture.h"

namespace {

using shiproad_test::Road;
using shiproad_test::RoadSpec;
using State = ShipRoadGame::Game::State;
using PencilState = ShipRoadGame::Pencil::State;

TEST(ShipRoadDriving, HoldingReachesTopSpeedOnTheFrameTheStepsAddUpTo) {
  struct Case {
    float drawSpeed;
    int frames;  // frames of driving, once the ship has risen, until top speed
  };
  for (const Case& k : {Case{1.0f, 29}, Case{0.5f, 15}, Case{0.035f, 1}}) {
    SCOPED_TRACE(k.drawSpeed);
    RoadSpec spec;
    spec.drawSpeed = k.drawSpeed;
    Road road(spec);
    road.Begin();
    road.Press();
    // The first step comes on the frame the ship has risen off the road.
    road.StepUntil([&] { return road.game->velocity > 0; }, 120);
    ASSERT_EQ(road.game->state, State::DOWN);
    ASSERT_TRUE(road.pencil->IsDown());
    int frames = 1;
    while (road.game->velocity < k.drawSpeed && frames < 100) {
      road.Step();
      ++frames;
    }
    EXPECT_EQ(frames, k.frames);
    road.Step(5);
    EXPECT_FLOAT_EQ(road.game->velocity, k.drawSpeed) << "never above the top speed";
  }
}

TEST(ShipRoadDriving, ReleasedTheShipCoastsBrakesAndSettles) {
  struct Case {
    float speed;                    // when the finger lets go
    std::vector<float> speeds;      // after each following frame
  };
  const std::vector<Case> cases = {
      {0.1f, {0.025f, 0.0f}},
      {0.2f, {0.125f, 0.05f, 0.0f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.speed);
    Road road;
    road.Begin();
    road.Press();
    road.StepUntil([&] { return road.pencil->IsDown(); }, 120);
    road.Release();
    road.game->velocity = k.speed;
    road.Step();  // the release arrives; this frame already coasts
    std::vector<float> seen = {road.game->velocity};
    float moved = road.Distance();
    for (size_t i = 1; i < k.speeds.size(); ++i) {
      road.Step();
      seen.push_back(road.game->velocity);
    }
    ASSERT_EQ(seen.size(), k.speeds.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], k.speeds[i], 1e-5f) << "frame " << i;
    // The frame that brakes to 0 does not move, and the ship is still driving.
    EXPECT_FLOAT_EQ(road.Distance(), moved + (k.speeds.size() > 2 ? k.speeds[1] * shiproad_test::kDt : 0.0f));
    EXPECT_EQ(road.game->state, State::DOWN);
    road.Step();
    EXPECT_EQ(road.game->state, State::UP);
    EXPECT_EQ(road.pencil->GetState(), PencilState::MOVE_UP) << "the ship settles back onto the road";
    road.StepUntil([&] { return road.pencil->IsUp(); }, 60);
    EXPECT_EQ(road.pencil->upDistance, 0.0f);
  }
}

TEST(ShipRoadDriving, EarlierRoadsEndInAGlideAndOnlyTheLastInTheFinish) {
  RoadSpec spec;
  spec.points = {60, 60};
  spec.drawSpeed = 3.0f;
  Road road(spec);
  road.game->finishDistance = 1.0f;
  road.Begin();
  road.Press();
  road.StepUntil([&] { return road.game->state == State::MOVE; }, 600);
  ASSERT_EQ(road.game->state, State::MOVE);
  EXPECT_EQ(road.game->shapeId, 1);
  // The first road's last stretch is never driven.
  EXPECT_LT(road.shapes[0]->curDistance, road.shapes[0]->totalDistance - 0.9f);
  EXPECT_FALSE(road.shapes[0]->HasFinished());
  // Still held: the glide ends on the next road's start and driving goes on.
  road.StepUntil([&] { return road.game->state == State::DOWN; }, 600);
  ASSERT_EQ(road.game->state, State::DOWN);
  EXPECT_LT((road.pencil->position - road.shapes[1]->cpPositions[0]).magnitude(), 0.3f);
  road.StepUntil([&] { return road.game->state == State::OUTRO; }, 600);
  ASSERT_EQ(road.game->state, State::OUTRO);
  // The finish drives itself: the finger may let go.
  road.Release();
  road.StepUntil([&] { return road.game->HasEnd(); }, 600);
  EXPECT_TRUE(road.game->HasWon());
  EXPECT_TRUE(road.shapes[1]->HasFinished());
}

}  // namespace
