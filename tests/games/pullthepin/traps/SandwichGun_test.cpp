// The sandwich gun: it sees like the other guns, but its shot is a sandwich
// that flies along its line and turns the first character it meets into a fat
// guy (the girl's loses the level once the figure has dissolved, a bad boy's
// does not); a balloon in the line takes the shot, and the sandwich that flies
// on bursts harmlessly on the wall behind.
#include <gtest/gtest.h>

#include "games/pullthepin/badboys/Bullet.h"
#include "games/pullthepin/badboys/HazardLevel.h"
#include "games/pullthepin/pieces/Bomb.h"
#include "games/pullthepin/traps/SandwichGun.h"
#include "platform/physics2d/CircleCollider2D.h"

namespace hazard_tests {
namespace {

using PullThePinGame::SandwichGun;
using PullThePinGame::SandWich;

constexpr const char* kGun = "Prefabs/PullThePin/Traps/SandwichGun";

size_t FatGuysShowing(const HazardLevel& level) {
  return level.game->fatGuyPool ? level.game->fatGuyPool->activeGroup.size() : 0;
}
bool Turned(const Ref<Character>& c) { return !c || (!c->gameObject()->activeSelf() && c->IsDeleted()); }

struct Victim {
  const char* name;
  bool isGirl;
  bool loses;
};

class SandwichShot : public ::testing::TestWithParam<Victim> {};

TEST_P(SandwichShot, TheSandwichTurnsTheFirstCharacterInLineIntoAFatGuy) {
  HazardLevel level;
  level.Floor();
  // The gun at the left, looking right along y = 0.6.
  Ref<SandwichGun> gun = level.Place<SandwichGun>(kGun, {-3.5f, 0.6f, 0});
  ASSERT_TRUE(gun);
  Ref<Character> victim = GetParam().isGirl
                          ? level.MakeCharacter("Girl", {0, 0, 0})
                          : level.Place<Character>("Prefabs/PullThePin/BadBoys/Soldier_Green", {0, 0, 0});
  if (!GetParam().isGirl) victim->speed = 0;
  Ref<Character> behind = level.MakeCharacter("Behind", {2, 0, 0});
  platform::GameObject* sandwichObj = gun->objSandwich.get();
  ASSERT_NE(sandwichObj, nullptr);
  level.Begin();
  // The level that launches sandwiches has its fat guys ready.
  EXPECT_NE(level.game->fatGuyPool, nullptr);
  EXPECT_FALSE(sandwichObj->activeSelf());

  level.Run(0.02f);
  EXPECT_TRUE(gun->isHitSomeThing);
  EXPECT_TRUE(sandwichObj->activeSelf());
  // The shot itself harms nobody: the sandwich is on its way.
  EXPECT_FALSE(Turned(victim));

  ASSERT_TRUE(level.RunUntil([&] { return Turned(victim); }, 1.0f));
  EXPECT_EQ(FatGuysShowing(level), 1u);
  EXPECT_FALSE(sandwichObj->activeSelf());  // spent
  EXPECT_FALSE(Turned(behind));

  level.Run(1.4f);
  EXPECT_FALSE(gun);  // the gun left after its shot
  EXPECT_FALSE(level.game->HasEnd());
  level.Run(0.2f);
  EXPECT_EQ(FatGuysShowing(level), 0u);
  EXPECT_EQ(level.game->HasLost(), GetParam().loses);
  EXPECT_FALSE(Turned(behind));
}

INSTANTIATE_TEST_SUITE_P(Cases, SandwichShot,
                         ::testing::Values(Victim{"Girl", true, true}, Victim{"BadBoy", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SandwichGun, ABalloonTakesTheShotAndTheSandwichBurstsOnTheWall) {
  HazardLevel level;
  level.Floor();
  Ref<SandwichGun> gun = level.Place<SandwichGun>(kGun, {-3.5f, 0.6f, 0});
  GameObject* balloonObj = GameObject::Create("Balloon");
  balloonObj->layer = LayerMask::NameToLayer("Obstacle");
  balloonObj->transform()->SetPosition({-1.5f, 0.6f, 0});
  balloonObj->AddComponent<platform::CircleCollider2D>()->SetRadius(0.3f);
  auto* balloon = balloonObj->AddComponent<PullThePinGame::Bomb>();
  level.Block("Wall", {1.0f, 1.0f}, {0.4f, 2.0f});
  Ref<Character> behind = level.MakeCharacter("Behind", {2.0f, 0, 0});
  platform::GameObject* sandwichObj = gun->objSandwich.get();
  level.Begin();

  level.Run(0.02f);
  EXPECT_TRUE(balloon->isExplode);
  ASSERT_TRUE(level.RunUntil([&] { return !sandwichObj->activeSelf(); }, 1.0f));
  EXPECT_TRUE(sandwichObj->GetComponent<SandWich>()->isExplode);
  level.Run(2.0f);
  EXPECT_FALSE(Turned(behind));
  EXPECT_EQ(FatGuysShowing(level), 0u);
  EXPECT_FALSE(level.game->HasEnd());
}

}  // namespace
}  // namespace hazard_tests
