// Stars: one every 20 control points of the first road, from point 20 up to
// 20 points before the end; a star is drawn toward the ship within 0.5 and
// picked up within 0.2. The finish effect stands 5 points before the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/shiproad/ShipRoadFixture.h"
#include "platform/core/Resources.h"

namespace {

using platform::Vector3;
using shiproad_test::Road;
using shiproad_test::RoadSpec;

platform::Prefab* StarTemplate() { return platform::Resources::Load<platform::Prefab>("Prefabs/ShipRoad/Star"); }

TEST(ShipRoadStar, StarsStandEveryTwentyPointsClearOfBothEnds) {
  struct Case {
    int points;
    std::vector<int> at;  // control points with a star
  };
  // A star at point p needs p + 20 <= points. With 59 points the star at 40 would need 60, so only
  // 20 is left; with 60 it fits. With 101 points 80 fits, and 100 would need 120.
  const std::vector<Case> cases = {
      {39, {}}, {40, {20}}, {59, {20}}, {60, {20, 40}}, {101, {20, 40, 60, 80}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.points);
    testing_support::TestEngine engine(shiproad_test::Options());
    ShipRoadGame::DrawCurve* road = shiproad_test::MakeRoad("Road", k.points);
    platform::Transform* parent = platform::GameObject::Create("Stars")->transform();
    std::vector<ShipRoadGame::Sphere*> stars = road->SpawnStar(StarTemplate(), parent);
    ASSERT_EQ(stars.size(), k.at.size());
    for (size_t i = 0; i < stars.size(); ++i) {
      EXPECT_LT((stars[i]->transform()->position() - road->cpPositions[static_cast<size_t>(k.at[i])]).magnitude(), 1e-4f);
      EXPECT_EQ(stars[i]->transform()->parent(), parent);
    }
    EXPECT_TRUE(road->SpawnStar(nullptr, parent).empty()) << "no template, no stars";
  }
}

TEST(ShipRoadStar, StarsLineOnlyTheFirstRoad) {
  RoadSpec spec;
  // Each road is long enough for four stars (20, 40, 60 and 80), so a total of 4 rather than 8
  // shows that the second road got none.
  spec.points = {100, 100};
  Road road(spec);
  road.game->starPrefab = StarTemplate();
  road.Begin();
  const auto stars = platform::FindObjectsOfType<ShipRoadGame::Sphere>();
  ASSERT_EQ(stars.size(), 4u);
  for (auto* star : stars) EXPECT_LT(star->transform()->position().z, road.shapes[0]->cpPositions.back().z);
}

TEST(ShipRoadStar, ANearStarIsDrawnInAndACloseOneIsPickedUp) {
  struct Case {
    float distance;  // from the ship, beside the road
    bool picked;
    float after;     // distance a frame later (picked: unused)
  };
  // The distance a star covers in one frame. The 0.35 case is inside the pull range but outside
  // the pick-up range, so it ends one step nearer; 0.7 is out of range and must not move.
  const float step = shiproad_test::kDt * ShipRoadGame::Sphere::speed;
  for (const Case& k : {Case{0.15f, true, 0}, Case{0.35f, false, 0.35f - step}, Case{0.7f, false, 0.7f}}) {
    SCOPED_TRACE(k.distance);
    Road road;
    // The template has to be set before Begin, which lines the road with its stars.
    road.game->starPrefab = StarTemplate();
    road.Begin();
    platform::GameObject* go = platform::Instantiate(StarTemplate(), nullptr);
    auto* star = go->GetComponent<ShipRoadGame::Sphere>();
    ASSERT_NE(star, nullptr);
    // This star is made by hand, not by the road, so it has to be handed to the game to take part
    // in the level.
    road.game->AddObject(star);
    // Saved before the frame runs: the distance afterwards is measured from this point, not from
    // wherever the ship has moved to.
    const Vector3 ship = road.pencil->transform()->position();
    star->transform()->SetPosition(ship + Vector3(k.distance, 0, 0));
    road.Step();
    if (k.picked) {
      EXPECT_TRUE(star->IsDeleted());
      // The first frame only has to mark the star as deleted; the count is taken after one more
      // frame, when the object itself must be gone. Nine is what the spacing rule gives for a
      // first road of 200 to 219 points.
      road.Step();
      EXPECT_EQ(platform::FindObjectsOfType<ShipRoadGame::Sphere>().size(), 9u) << "the road's own stars stay";
      continue;
    }
    EXPECT_FALSE(star->IsDeleted());
    EXPECT_NEAR((star->transform()->position() - ship).magnitude(), k.after, 1e-4f);
  }
}

TEST(ShipRoadStar, TheFinishEffectStandsFivePointsBeforeTheEnd) {
  struct Case {
    const char* name;
    int points;
    std::vector<int> still;  // points without a direction
    int at;                  // the point it stands on; -1: left where it was
  };
  // The search starts at points - 5 and walks back while the direction is zero: 30 gives 25, and
  // with 25 and 24 still it gives 23. From 8 points it starts at 3 and stops at 1 even though 1
  // has no direction either. With 5 points it stands on 0; with 4 the start would be -1, so the
  // effect is not moved.
  const std::vector<Case> cases = {
      {"a road", 30, {}, 25},
      {"points without a direction are passed over", 30, {25, 24}, 23},
      {"never before point 1", 8, {3, 2, 1}, 1},
      {"exactly 5 points", 5, {}, 0},
      {"too short a road", 4, {}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testing_support::TestEngine engine(shiproad_test::Options());
    ShipRoadGame::DrawCurve* road = shiproad_test::MakeRoad("Road", k.points, Vector3(2, 0, 1));
    for (int i : k.still) road->cpForwards[static_cast<size_t>(i)] = Vector3::zero();
    platform::Transform* fx = platform::GameObject::Create("Finish")->transform();
    const Vector3 home(-5, 1, -5);
    fx->SetPosition(home);
    road->SetEndingFXPosition(fx);
    if (k.at < 0) {
      EXPECT_EQ(fx->position(), home);
      continue;
    }
    EXPECT_LT((fx->localPosition() - road->cpPositions[static_cast<size_t>(k.at)]).magnitude(), 1e-4f);
    const Vector3 forward = road->cpForwards[static_cast<size_t>(k.at)];
    // The effect's right axis follows the road's direction. In the case that stops at point 1 the
    // direction is zero, so there is no heading to compare with.
    if (!(forward == Vector3::zero())) {
      EXPECT_LT((fx->right() - forward).magnitude(), 1e-4f);
    }
  }
}

}  // namespace
