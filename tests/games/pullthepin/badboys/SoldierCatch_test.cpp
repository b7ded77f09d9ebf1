// The soldier with the real girl and hero: the girl he catches and punches
// loses the level at the punch; the hero he catches loses it when the soldier's
// four seconds are up, not before.
#include <gtest/gtest.h>

#include "games/pullthepin/badboys/Solider.h"
#include "games/pullthepin/heroes/HeroLevel.h"

namespace heroes_test {
namespace {

using PullThePinGame::Solider;

struct Victim {
  const char* name;
  bool girl;
};

class SoldierCatch : public ::testing::TestWithParam<Victim> {};

TEST_P(SoldierCatch, TheLevelIsLostWhenTheVictimsLossComes) {
  HeroLevel level;
  level.Floor();
  Prefab* prefab = Resources::Load<Prefab>("Prefabs/PullThePin/BadBoys/Soldier_Green");
  ASSERT_NE(prefab, nullptr);
  GameObject* go = Instantiate(prefab, {-2.5f, 0, 0}, Quaternion::identity(), level.characters);
  ASSERT_NE(go, nullptr);
  auto* soldier = go->GetComponent<Solider>();
  ASSERT_NE(soldier, nullptr);
  Character* victim = GetParam().girl ? static_cast<Character*>(level.AddGirl(1.5f)) : level.AddGuy(1.5f);
  if (!GetParam().girl) level.AddGirl(6.0f);  // the girl he walks to, far off
  level.Begin();
  level.game->TriggerPinAction();  // everyone looks round, as after a pin
  ASSERT_EQ(soldier->GetState(), STATE::CHASING);
  ASSERT_GE(level.RunUntil([&] { return soldier->GetState() == STATE::SCARE; }, 4.0f), 0.0f);
  EXPECT_EQ(victim->GetState(), STATE::APPAL);
  EXPECT_FALSE(level.game->HasEnd());

  if (GetParam().girl) {
    // The punch comes with the clip, well inside the four seconds, and ends it.
    const float lost = level.RunUntil([&] { return level.game->HasEnd(); }, 3.5f);
    ASSERT_GE(lost, 0.0f) << "a punched girl loses at once, not when the four seconds are up";
    EXPECT_TRUE(level.Lost());
  } else {
    level.Run(3.9f);
    EXPECT_FALSE(level.game->HasEnd()) << "a caught hero loses when the four seconds are up";
    level.Run(0.2f);
    EXPECT_TRUE(level.Lost());
  }
}

INSTANTIATE_TEST_SUITE_P(Victims, SoldierCatch, ::testing::Values(Victim{"Girl", true}, Victim{"Hero", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace heroes_test
