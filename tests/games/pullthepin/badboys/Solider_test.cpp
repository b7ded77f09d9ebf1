// The soldier: who it catches, how the catch is staged, and the lost level
// four seconds later.
#include <gtest/gtest.h>

#include <cmath>

#include "games/pullthepin/badboys/HazardLevel.h"
#include "games/pullthepin/badboys/Solider.h"

namespace hazard_tests {
namespace {

using PullThePinGame::Solider;

constexpr const char* kSoldier = "Prefabs/PullThePin/BadBoys/Soldier_Green";

// Walks at a standing girl, sees her, runs, catches her; four seconds later
// the level is lost, and in between the clip's events hold and punch her.
TEST(Soldier, CatchesTheGirlItSeesAndLosesTheLevelFourSecondsLater) {
  HazardLevel level;
  level.Floor();
  auto* soldier = level.Place<Solider>(kSoldier, {-2.5f, 0, 0});
  ASSERT_NE(soldier, nullptr);
  Character* girl = level.MakeCharacter("Girl", {1.5f, 0, 0});
  Character* hero = level.MakeCharacter<TestHero>("Hero", {4.5f, 0, 0}, 0.5f);
  level.Begin();
  level.game->TriggerPinAction();  // everyone looks round, as after a pin
  EXPECT_EQ(soldier->GetState(), STATE::CHASING);
  EXPECT_FLOAT_EQ(soldier->Speed(), 4.0f * soldier->startSpeed);

  ASSERT_TRUE(level.RunUntil([&] { return soldier->GetState() == STATE::SCARE; }, 4.0f));
  EXPECT_EQ(girl->GetState(), STATE::APPAL);
  EXPECT_GE(std::fabs(soldier->transform()->position().x - girl->transform()->position().x), 0.7f - 1e-4f);
  EXPECT_TRUE(level.game->isTriggerZoomCamera);
  EXPECT_FALSE(level.game->HasEnd());

  level.Run(3.9f);
  EXPECT_FALSE(level.game->HasEnd());
  EXPECT_FLOAT_EQ(hero->Speed(), 0.0f);  // everyone stands still during the catch
  // The clip's catch event put her model in the soldier's hands, its punch killed her.
  ASSERT_NE(girl->display->parent(), nullptr);
  EXPECT_EQ(girl->display->parent(), soldier->dummyParents.get());
  EXPECT_EQ(girl->gameObject()->layer, LayerMask::NameToLayer("Ghost"));

  level.Run(0.2f);
  EXPECT_TRUE(level.game->HasLost());
}

struct IgnoredContact {
  const char* name;
  bool otherIsBadBoy;
  bool otherHasWon;
};

class SoldierIgnores : public ::testing::TestWithParam<IgnoredContact> {};

TEST_P(SoldierIgnores, TheContactChangesNothing) {
  HazardLevel level;
  level.Floor();
  auto* soldier = level.Place<Solider>(kSoldier, {-0.5f, 0, 0});
  Character* other = GetParam().otherIsBadBoy ? level.Place<Solider>(kSoldier, {0.5f, 0, 0})
                                              : level.MakeCharacter("Girl", {0.5f, 0, 0});
  level.Begin();
  if (GetParam().otherHasWon) other->TriggerWin();
  const STATE before = other->GetState();

  soldier->TriggerHitOtherCharacter(other);

  EXPECT_EQ(soldier->GetState(), STATE::WALK);
  EXPECT_EQ(other->GetState(), before);
  EXPECT_FALSE(soldier->target);
  EXPECT_FALSE(level.game->isTriggerZoomCamera);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoldierIgnores,
                         ::testing::Values(IgnoredContact{"AnotherBadBoy", true, false},
                                           IgnoredContact{"AGirlWhoHasWon", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CatchSide {
  const char* name;
  float soldierX;
  float expectedSoldierX;  // kept at least 0.7 away
  float expectedScaleX;    // the caught model is mirrored when caught from the left
};

class SoldierCatchSide : public ::testing::TestWithParam<CatchSide> {};

TEST_P(SoldierCatchSide, StagesTheCatchFacingEachOther) {
  HazardLevel level;
  level.Floor();
  auto* soldier = level.Place<Solider>(kSoldier, {-3, 0, 0});
  Character* girl = level.MakeCharacter("Girl", {0, 0, 0});
  level.Begin();
  // Where the contact finds it (the bodies may overlap by then).
  soldier->transform()->SetPosition({GetParam().soldierX, 0, 0});

  soldier->TriggerHitOtherCharacter(girl);

  EXPECT_EQ(soldier->GetState(), STATE::SCARE);
  EXPECT_EQ(girl->GetState(), STATE::APPAL);
  EXPECT_NEAR(soldier->transform()->position().x, GetParam().expectedSoldierX, 1e-4f);
  EXPECT_FLOAT_EQ(girl->transform()->localScale().x, GetParam().expectedScaleX);
  // They face each other.
  const bool soldierLooksRight = soldier->direction.x > 0;
  EXPECT_EQ(soldierLooksRight, GetParam().soldierX < 0);
  EXPECT_EQ(girl->direction.x > 0, !soldierLooksRight);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoldierCatchSide,
                         ::testing::Values(CatchSide{"CloseFromTheLeft", -0.3f, -0.7f, -1.0f},
                                           CatchSide{"CloseFromTheRight", 0.2f, 0.7f, 1.0f},
                                           CatchSide{"FarFromTheLeft", -1.5f, -1.5f, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Disappearance {
  const char* name;
  const char* path;
};

class DeadBadBoy : public ::testing::TestWithParam<Disappearance> {};

// Killed, a bad boy stays two seconds (a scientist dissolving in the second)
// and then leaves the level.
TEST_P(DeadBadBoy, LeavesTheLevelTwoSecondsLater) {
  HazardLevel level;
  level.Floor();
  auto* badBoy = level.Place<Character>(GetParam().path, {0, 0, 0});
  ASSERT_NE(badBoy, nullptr);
  level.Begin();
  badBoy->TriggerDead();
  Ref<Character> ref(badBoy);

  level.Run(1.9f);
  ASSERT_TRUE(ref);
  EXPECT_FALSE(badBoy->IsDeleted());
  level.Run(0.2f);
  EXPECT_FALSE(ref);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeadBadBoy,
                         ::testing::Values(Disappearance{"Soldier", "Prefabs/PullThePin/BadBoys/Soldier_Desert"},
                                           Disappearance{"Scientist", "Prefabs/PullThePin/BadBoys/MadScientist"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hazard_tests
