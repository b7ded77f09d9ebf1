// Projectiles: the poison bottle's reach to each side of its impact, its
// thrower it never hits, and the duck that stands in for a turned character.
#include <gtest/gtest.h>

#include "games/pullthepin/badboys/Bullet.h"
#include "games/pullthepin/badboys/HazardLevel.h"
#include "games/pullthepin/badboys/MadScientist.h"
#include "games/pullthepin/badboys/Solider.h"
#include "games/pullthepin/badboys/SubChar.h"

namespace hazard_tests {
namespace {

using PullThePinGame::MadScientist;
using PullThePinGame::PoisonBottle;
using PullThePinGame::Solider;
using PullThePinGame::SubChar;

constexpr const char* kBottle = "Prefabs/PullThePin/BadBoys/PoisonBottle";

// The ducks showing now.
size_t DucksShowing(const HazardLevel& level) {
  return level.game->duckPool ? level.game->duckPool->activeGroup.size() : 0;
}

// Turned characters vanish at once and leave the level in the next frame.
bool Turned(const Ref<Character>& c) { return !c || (!c->gameObject()->activeSelf() && c->IsDeleted()); }

PoisonBottle* ReadyBottle(HazardLevel& level, Vector3 at) {
  auto* bottle = level.Place<PoisonBottle>(kBottle, at);
  level.game->AddObject(bottle);
  return bottle;
}

struct Reach {
  const char* name;
  float side;      // -1 left of the impact, +1 right
  float gap;       // from the impact to the character's near edge
  float blockGap;  // a block between them this far from the impact; < 0: none
  const char* blockLayer;
  bool turned;
};

class PoisonReach : public ::testing::TestWithParam<Reach> {};

TEST_P(PoisonReach, TurnsTheCharactersWithinHalfAUnitUnlessAWallIsNearer) {
  const Reach& r = GetParam();
  HazardLevel level;
  level.Floor();
  constexpr float kHalfWidth = 0.4f;  // the sensor's
  Ref<Character> girl = level.MakeCharacter("Girl", {r.side * (r.gap + kHalfWidth), 0, 0});
  if (r.blockGap >= 0) level.Block("Block", {r.side * (r.blockGap + 0.025f), 0.6f}, {0.05f, 1.0f}, r.blockLayer);
  level.Begin();
  level.game->InitializeDuckPool();
  PoisonBottle* bottle = ReadyBottle(level, {0, 0.6f, 0});

  bottle->Explode(nullptr);

  EXPECT_TRUE(bottle->isExplode);
  EXPECT_EQ(Turned(girl), r.turned);
  EXPECT_EQ(DucksShowing(level), r.turned ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoisonReach,
    ::testing::Values(Reach{"NearOnTheLeft", -1, 0.3f, -1, "Ground", true},
                      Reach{"NearOnTheRight", 1, 0.3f, -1, "Ground", true},
                      Reach{"JustWithinReach", 1, 0.48f, -1, "Ground", true},
                      Reach{"TooFarOnTheLeft", -1, 0.6f, -1, "Ground", false},
                      Reach{"TooFarOnTheRight", 1, 0.6f, -1, "Ground", false},
                      Reach{"BehindAWall", -1, 0.3f, 0.1f, "Ground", false},
                      Reach{"BehindAPin", 1, 0.3f, 0.1f, "PinBody", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Crowd {
  const char* name;
  std::vector<float> girlsAt;  // feet x; the bottle bursts at x = 0
  size_t ducks;
};

class PoisonCrowd : public ::testing::TestWithParam<Crowd> {};

// Both rays may cross the same character (the bottle bursts inside her): she
// turns once.
TEST_P(PoisonCrowd, EachCharacterTurnsOnce) {
  HazardLevel level;
  level.Floor();
  std::vector<Ref<Character>> girls;
  for (float x : GetParam().girlsAt) girls.push_back(level.MakeCharacter("Girl", {x, 0, 0}));
  level.Begin();
  level.game->InitializeDuckPool();

  ReadyBottle(level, {0, 0.6f, 0})->Explode(nullptr);

  EXPECT_EQ(DucksShowing(level), GetParam().ducks);
  for (const auto& g : girls) EXPECT_TRUE(Turned(g));
}

INSTANTIATE_TEST_SUITE_P(Cases, PoisonCrowd,
                         ::testing::Values(Crowd{"OneAroundTheImpact", {0.0f}, 1},
                                           Crowd{"OneOnEachSide", {-0.6f, 0.6f}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Flight {
  const char* name;
  bool ownedBySoldier;
  bool soldierTurned;
};

class BottleFlight : public ::testing::TestWithParam<Flight> {};

// A bottle flies through a soldier towards a wall: it passes its own thrower
// and bursts at the wall, but bursts on anyone else.
TEST_P(BottleFlight, PassesItsThrowerOnly) {
  HazardLevel level;
  level.Floor();
  Ref<Solider> soldier = level.Place<Solider>("Prefabs/PullThePin/BadBoys/Soldier_Green", {0, 0, 0});
  soldier->speed = 0;
  level.Block("Wall", {3.0f, 1.0f}, {0.4f, 2.0f});
  level.Begin();
  level.game->InitializeDuckPool();
  level.game->InitializePoisonPool();
  level.game->ThrowPoison({-2.0f, 0.6f, 0}, {1, 0, 0}, GetParam().ownedBySoldier ? soldier->gameObject() : nullptr);
  ASSERT_EQ(level.game->poisonPool->activeGroup.size(), 1u);
  auto* bottle = level.game->poisonPool->activeGroup[0]->GetComponent<PoisonBottle>();

  ASSERT_TRUE(level.RunUntil([&] { return bottle->isExplode; }, 2.0f));
  EXPECT_EQ(Turned(soldier.As<Character>()), GetParam().soldierTurned);
  const float burstX = bottle->transform()->position().x;
  if (GetParam().ownedBySoldier) {
    EXPECT_GT(burstX, 2.5f);  // at the wall
  } else {
    EXPECT_LT(burstX, 0.0f);  // on the soldier
  }
  EXPECT_FALSE(bottle->gameObject()->activeSelf());  // back in its pool
}

INSTANTIATE_TEST_SUITE_P(Cases, BottleFlight,
                         ::testing::Values(Flight{"OwnThrower", true, false}, Flight{"SomeoneElse", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scientist sees the girl, throws at the frame of its clip's throw event;
// the bottle leaves from inside the scientist and turns the girl into a duck,
// and the level is lost once the duck has dissolved (1 s shown, 0.5 s dissolving).
TEST(Scientist, ThrowsOnceAtTheGirlItSees) {
  HazardLevel level;
  level.Floor();
  auto* scientist = level.Place<MadScientist>("Prefabs/PullThePin/BadBoys/MadScientist", {-2.0f, 0, 0});
  Ref<Character> girl = level.MakeCharacter("Girl", {1.5f, 0, 0});
  level.Begin();
  level.game->TriggerPinAction();
  EXPECT_EQ(scientist->GetState(), STATE::ATTACK);
  EXPECT_GT(scientist->throwDirection.x, 0.99f);
  EXPECT_TRUE(scientist->IsDead());  // sealed in its attack pose

  ASSERT_TRUE(level.RunUntil([&] { return Turned(girl); }, 3.0f));
  EXPECT_TRUE(scientist->gameObject()->activeSelf());
  EXPECT_EQ(DucksShowing(level), 1u);
  level.Run(1.4f);
  EXPECT_FALSE(level.game->HasEnd());
  level.Run(0.2f);
  EXPECT_TRUE(level.game->HasLost());
  // It threw once.
  EXPECT_EQ(level.game->poisonPool->activeGroup.size(), 0u);
  EXPECT_EQ(scientist->GetState(), STATE::ATTACK);
}

struct Victim {
  const char* name;
  bool isGirl;
  bool loses;
};

class DuckFate : public ::testing::TestWithParam<Victim> {};

TEST_P(DuckFate, ADuckForTheGirlLosesOnceItHasDissolved) {
  HazardLevel level;
  level.Floor();
  Ref<Character> victim = GetParam().isGirl
                          ? level.MakeCharacter("Girl", {0, 0, 0})
                          : level.Place<Character>("Prefabs/PullThePin/BadBoys/Soldier_Green", {0, 0, 0});
  if (!GetParam().isGirl) victim->speed = 0;
  level.Begin();
  level.game->InitializeDuckPool();
  ReadyBottle(level, {0, 0.6f, 0})->Explode(nullptr);
  ASSERT_TRUE(Turned(victim));

  level.Run(1.4f);
  EXPECT_FALSE(level.game->HasEnd());
  level.Run(0.2f);
  EXPECT_EQ(DucksShowing(level), 0u);  // dissolved and back in the pool
  EXPECT_EQ(level.game->HasLost(), GetParam().loses);
  level.Run(2.0f);
  EXPECT_EQ(level.game->HasLost(), GetParam().loses);
}

INSTANTIATE_TEST_SUITE_P(Cases, DuckFate,
                         ::testing::Values(Victim{"Girl", true, true}, Victim{"BadBoy", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hazard_tests
