// The fire and freeze guns: one shot at the first living character in line
// (or the balloon there), nothing through walls, pins or the sealed, and the
// gun leaves after its shot.
#include <gtest/gtest.h>

#include "games/pullthepin/badboys/HazardLevel.h"
#include "games/pullthepin/pieces/Bomb.h"
#include "games/pullthepin/traps/FireGun.h"
#include "games/pullthepin/traps/FreezeGun.h"
#include "platform/physics2d/CircleCollider2D.h"

namespace hazard_tests {
namespace {

using PullThePinGame::Gun;

struct Kind {
  const char* name;
  const char* path;
  bool fire;  // else ice
};

// What the shot did to its victim.
bool Shot(const Kind& k, Character* c) { return k.fire ? c->isOnFire : c->isOnFreeze; }
platform::GameObject* Effect(const Kind& k, Gun* gun) {
  return k.fire ? static_cast<PullThePinGame::FireGun*>(gun)->objFire.get()
                : static_cast<PullThePinGame::FreezeGun*>(gun)->objFreeze.get();
}

const Kind kKinds[] = {{"Fire", "Prefabs/PullThePin/Traps/FireGun", true},
                       {"Freeze", "Prefabs/PullThePin/Traps/FreezeGun", false}};

class GunShot : public ::testing::TestWithParam<Kind> {
 protected:
  // The gun at the left, looking right along y = 0.6.
  Gun* PlaceGun(HazardLevel& level) { return level.Place<Gun>(GetParam().path, {-3.5f, 0.6f, 0}); }
};

TEST_P(GunShot, FiresOnceAtTheFirstLivingCharacterAndLeaves) {
  HazardLevel level;
  level.Floor();
  Ref<Gun> gun = PlaceGun(level);
  ASSERT_TRUE(gun);
  Character* first = level.MakeCharacter("First", {0, 0, 0});
  Character* behind = level.MakeCharacter("Behind", {2, 0, 0});
  level.Begin();
  platform::Transform* gunParent = gun->transform()->parent();
  platform::GameObject* effect = Effect(GetParam(), gun.get());
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(effect->activeSelf());

  level.Run(0.02f);
  EXPECT_TRUE(gun->isHitSomeThing);
  EXPECT_TRUE(Shot(GetParam(), first));
  EXPECT_TRUE(effect->activeSelf());
  EXPECT_EQ(effect->transform()->parent(), gunParent);  // it outlives the gun

  level.Run(0.7f);
  EXPECT_FALSE(gun);
  EXPECT_EQ(first->GetState(), STATE::DEAD);
  EXPECT_FALSE(Shot(GetParam(), behind));
  EXPECT_FALSE(behind->IsDead());
  EXPECT_TRUE(effect->activeSelf());
}

TEST_P(GunShot, ABalloonInLineBurstsAndTheCharacterBehindIsSpared) {
  HazardLevel level;
  level.Floor();
  Ref<Gun> gun = PlaceGun(level);
  GameObject* balloonObj = GameObject::Create("Balloon");
  balloonObj->layer = LayerMask::NameToLayer("Obstacle");
  balloonObj->transform()->SetPosition({-1.5f, 0.6f, 0});
  balloonObj->AddComponent<platform::CircleCollider2D>()->SetRadius(0.3f);
  auto* balloon = balloonObj->AddComponent<PullThePinGame::Bomb>();
  Character* behind = level.MakeCharacter("Behind", {0, 0, 0});
  level.Begin();

  level.Run(0.02f);
  EXPECT_TRUE(balloon->isExplode);
  EXPECT_TRUE(gun->isHitSomeThing);
  level.Run(1.0f);
  EXPECT_FALSE(gun);
  EXPECT_FALSE(Shot(GetParam(), behind));
  EXPECT_FALSE(behind->IsDead());
}

INSTANTIATE_TEST_SUITE_P(Kinds, GunShot, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

struct Blocker {
  const char* name;
  const char* layer;  // a block on this layer; none: a sealed character
};

class GunBlocked : public ::testing::TestWithParam<std::tuple<Kind, Blocker>> {};

// Walls, pins and characters whose fate is sealed only block the view; the
// gun fires once the line is clear.
TEST_P(GunBlocked, WaitsUntilTheLineClears) {
  const auto& [kind, blocker] = GetParam();
  HazardLevel level;
  level.Floor();
  Ref<Gun> gun = level.Place<Gun>(kind.path, {-3.5f, 0.6f, 0});
  GameObject* block = nullptr;
  Character* sealed = nullptr;
  if (blocker.layer) {
    block = level.Block("Block", {-2.0f, 0.6f}, {0.3f, 1.2f}, blocker.layer);
  } else {
    sealed = level.MakeCharacter("Sealed", {-2.0f, 0, 0});
  }
  Character* girl = level.MakeCharacter("Girl", {0, 0, 0});
  level.Begin();
  if (sealed) sealed->TriggerAppal();

  level.Run(0.5f);
  EXPECT_FALSE(gun->isHitSomeThing);
  EXPECT_FALSE(Shot(kind, girl));

  if (block) platform::Destroy(block);
  if (sealed) sealed->gameObject()->SetActive(false);
  level.Run(0.06f);
  EXPECT_TRUE(gun->isHitSomeThing);
  EXPECT_TRUE(Shot(kind, girl));
}

INSTANTIATE_TEST_SUITE_P(Cases, GunBlocked,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::Values(Blocker{"Wall", "Ground"}, Blocker{"Pin", "PinBody"},
                                                              Blocker{"SealedCharacter", nullptr})),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace hazard_tests
