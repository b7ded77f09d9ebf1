// Obstacles: the toilet flushes one figure and is then occupied for good and
// hidden once; anvils and rolling rocks harm only when they come fast; a
// rolling rock leaves the level through a dead zone.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "PiecesTestUtil.h"
#include "games/pullthepin/pieces/ObstacleItem.h"
#include "platform/anim/Animator.h"

using namespace pieces_test;
using PullThePinGame::OBSTACLE_TYPE;
using PullThePinGame::ObstacleItem;
using PullThePinGame::RollingRock;
using PullThePinGame::Toilet;

namespace {

TEST_F(PieceLevel, TheToiletFlushesTheFirstFigureAndIsHiddenWhenTheFlushEnds) {
  Floor(0.0f);
  Toilet* toilet = PlaceItem<Toilet>("Toilet", Vector3(1.0f, 0.0f, 0.0f));
  Figure* first = MakeFigure(Vector2(-1.0f, 0.0f), 1.5f);
  Begin();
  Ref<GameObject> firstObject = first->gameObject();
  int frames = 0;
  while (first->GetState() != STATE::FLUSHING && frames++ < 100) Step();
  ASSERT_EQ(first->GetState(), STATE::FLUSHING);
  EXPECT_TRUE(toilet->IsOccupied());
  EXPECT_FALSE(toilet->isHidden);
  EXPECT_NEAR(first->transform()->position().x, toilet->flushPoint->position().x, 1e-4f);

  Step(30);  // the flush takes 0.5 s
  EXPECT_FALSE(firstObject->activeSelf());
  EXPECT_TRUE(toilet->isHidden);
  Step(30);
  EXPECT_EQ(toilet->animator->GetCurrentAnimatorStateInfo(0).name, "Hide");

  // A second figure walks into the used toilet: nothing happens to it.
  Figure* second = MakeFigure(Vector2(-1.0f, 0.0f), 1.5f);
  Step(80);
  EXPECT_NE(second->GetState(), STATE::FLUSHING);
  EXPECT_TRUE(second->gameObject()->activeSelf());
}

TEST_F(PieceLevel, TheToiletIsOccupiedForGoodAndHiddenOnce) {
  Toilet* toilet = PlaceItem<Toilet>("Toilet", Vector3(1.0f, 0.0f, 0.0f));
  Begin();
  EXPECT_EQ(toilet->Type, OBSTACLE_TYPE::TOILET);
  toilet->SetOccupied(false);
  EXPECT_FALSE(toilet->IsOccupied());
  toilet->SetOccupied(true);
  toilet->SetOccupied(false);
  EXPECT_TRUE(toilet->IsOccupied());

  toilet->Hide();
  Step(5);
  ASSERT_EQ(toilet->animator->GetCurrentAnimatorStateInfo(0).name, "Hide");
  EXPECT_FALSE(toilet->animator->GetBool(Toilet::HIDE_TRIGGER));  // taken by the transition
  toilet->Hide();
  EXPECT_FALSE(toilet->animator->GetBool(Toilet::HIDE_TRIGGER));  // not fired again
}

struct HitCase {
  const char* name;
  const char* piece;
  float dropHeight;  // anvil: gap between its hit zone and the figure's head
  float rollSpeed;   // rock: speed it rolls at towards the figure
  bool kills;
};
// Cases print as their names.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class HeavyHit : public PieceLevel, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HeavyHit, KillsOnlyWhenFasterThanTwoAndAHalfUnitsPerSecond) {
  const HitCase& c = GetParam();
  Floor(0.0f);
  Figure* figure = MakeFigure(Vector2(0.0f, 0.0f));
  ObstacleItem* obstacle = nullptr;
  if (std::string(c.piece) == "Anvil") {
    // The hit zone reaches 0.42 below the anvil's origin.
    obstacle = PlaceItem<ObstacleItem>("Anvil", Vector3(0.0f, 1.2f + 0.42f + c.dropHeight, 0.0f));
  } else {
    obstacle = PlaceItem<ObstacleItem>("RollingRock", Vector3(-2.0f, 0.5f, 0.0f));
    obstacle->body->SetVelocity(Vector2(c.rollSpeed, 0.0f));
    obstacle->body->SetAngularVelocity(-c.rollSpeed / 0.5f * 57.29578f);  // already rolling
  }
  Begin();
  Step(100);
  EXPECT_EQ(figure->IsDead(), c.kills) << "state " << static_cast<int>(figure->GetState());
  EXPECT_EQ(obstacle->Type, std::string(c.piece) == "Anvil" ? OBSTACLE_TYPE::ANVIL : OBSTACLE_TYPE::ROLLING_ROCK);
}

INSTANTIATE_TEST_SUITE_P(Hits, HeavyHit,
                         ::testing::Values(HitCase{"AnvilSettlingGently", "Anvil", 0.1f, 0, false},
                                           HitCase{"AnvilFalling", "Anvil", 1.5f, 0, true},
                                           HitCase{"RockRollingSlowly", "RollingRock", 0, 1.5f, false},
                                           HitCase{"RockRollingFast", "RollingRock", 0, 5.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PieceLevel, ARollingRockThatFallsIntoADeadZoneLeavesTheLevel) {
  Place("Blocks/DeadZone", Vector3(0.0f, -3.0f, 0.0f));
  RollingRock* rock = PlaceItem<RollingRock>("RollingRock", Vector3(0.0f, 0.0f, 0.0f));
  Ref<GameObject> rockObject = rock->gameObject();
  Begin();
  Step(60);
  EXPECT_FALSE(rockObject);
}

}  // namespace
