// The spawner: the drawn id picks a variant from its list (clamped), an empty
// list is a fault of the level's data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "games/pullthepin/badboys/BadBoySpawner.h"
#include "games/pullthepin/badboys/HazardLevel.h"
#include "platform/core/Log.h"

namespace hazard_tests {
namespace {

using PullThePinGame::BadBoySpawner;

// The id is the number the game has drawn, and expected is the start of the spawned object's name,
// since the instance's name may go on after the template's.
struct Draw {
  const char* name;
  int id;
  const char* expected;
};

class Spawner : public ::testing::TestWithParam<Draw> {};

TEST_P(Spawner, TheDrawnIdPicksTheVariantClampedToTheList) {
  HazardLevel level;
  level.Floor();
  level.Begin();
  // The spawner is created after Begin, so the level does not know it yet; the AddObject call
  // below is what makes it spawn.
  auto* spawner = GameObject::Create("Spawner")->AddComponent<BadBoySpawner>();
  spawner->transform()->SetParent(level.characters);
  spawner->badBoyPref = {HazardLevel::Template("Prefabs/PullThePin/BadBoys/Soldier_Green"),
                         HazardLevel::Template("Prefabs/PullThePin/BadBoys/Soldier_Desert")};
  spawner->speed = 0.75f;
  // With the index at 0 the spawner takes the first entry, the id under test. The list of variants
  // has two entries, so id 2 is clamped to index 1, Soldier_Desert.
  level.game->badBoyIDArray = {GetParam().id, 0, 1};
  level.game->badBoyArrayIndex = 0;

  level.game->AddObject(spawner);

  ASSERT_TRUE(spawner->badBoy);
  Character* badBoy = spawner->badBoy.get();
  EXPECT_THAT(badBoy->gameObject()->name, ::testing::StartsWith(GetParam().expected));
  EXPECT_EQ(badBoy->transform()->parent(), spawner->transform());
  // The speed is set on the spawner and must reach the character it spawns.
  EXPECT_FLOAT_EQ(badBoy->Speed(), 0.75f);
  EXPECT_EQ(badBoy->GetState(), STATE::WALK);  // begun by the game
  EXPECT_EQ(badBoy->game.get(), level.game);
}

INSTANTIATE_TEST_SUITE_P(Cases, Spawner,
                         ::testing::Values(Draw{"First", 0, "Soldier_Green"}, Draw{"Second", 1, "Soldier_Desert"},
                                           Draw{"PastTheEnd", 2, "Soldier_Desert"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Spawner, AnEmptyListSpawnsNothingAndReportsTheLevel) {
  HazardLevel level;
  // Here the spawner is in the level before Begin, with badBoyPref left empty, so Begin itself
  // runs into the fault. Its object name is what the error message must quote.
  auto* spawner = GameObject::Create("SoldierSpot")->AddComponent<BadBoySpawner>();
  spawner->transform()->SetParent(level.characters);
  // The capture has to exist before Begin, as that is when the error is logged.
  LogCapture log;

  level.Begin();

  EXPECT_FALSE(spawner->badBoy);
  EXPECT_EQ(spawner->transform()->childCount(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Level data is faulty"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"SoldierSpot\""));
  // The other spawners keep their draws: this one used up the first id.
  EXPECT_EQ(level.game->badBoyArrayIndex, 1);
}

}  // namespace
}  // namespace hazard_tests
