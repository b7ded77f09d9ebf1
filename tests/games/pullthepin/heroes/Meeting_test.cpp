// The hero meeting a girl, and what each does when a side ray finds the other.
#include <gtest/gtest.h>

#include "games/pullthepin/heroes/HeroLevel.h"

namespace heroes_test {
namespace {

struct MeetCase {
  float heroX, girlX, expectedHeroX;
};

class Meeting : public ::testing::TestWithParam<MeetCase> {};

// Closer than 0.7 the hero is pushed 0.7 from the girl on his own side (to
// her right when they stand at the same x); further apart nobody moves.
TEST_P(Meeting, BothWinAndTheHeroStandsClearOfTheGirl) {
  const MeetCase c = GetParam();
  HeroLevel level;
  Guy* hero = level.AddGuy(c.heroX);
  Girl* girl = level.AddGirl(c.girlX);
  level.Begin();
  const int heroLayer = hero->gameObject()->layer;
  // Where they stand when they touch (the solver may have nudged them apart since).
  hero->transform()->SetLocalPosition({c.heroX, 0, 0});
  girl->transform()->SetLocalPosition({c.girlX, 0, 0});

  hero->TriggerHitOtherCharacter(girl);

  EXPECT_EQ(hero->GetState(), STATE::WIN);
  EXPECT_EQ(girl->GetState(), STATE::WIN);
  EXPECT_NEAR(hero->transform()->localPosition().x, c.expectedHeroX, 1e-5f);
  EXPECT_FLOAT_EQ(girl->transform()->localPosition().x, c.girlX);
  EXPECT_EQ(level.game->target, 1);
  EXPECT_TRUE(level.game->isTriggerWinCamera);
  EXPECT_EQ(girl->gameObject()->layer, HeroLevel::Layer("Ghost"));
  EXPECT_EQ(hero->gameObject()->layer, heroLayer);
}

INSTANTIATE_TEST_SUITE_P(Positions, Meeting,
                         ::testing::Values(MeetCase{0.3f, 0.0f, 0.7f}, MeetCase{-0.2f, 0.0f, -0.7f},
                                           MeetCase{0.0f, 0.0f, 0.7f}, MeetCase{1.5f, 0.4f, 1.5f},
                                           MeetCase{-1.0f, 0.0f, -1.0f}));

TEST(MeetingRules, BothTurnTowardsEachOtherFromTheCamera) {
  HeroLevel level;
  Guy* hero = level.AddGuy(-0.3f);
  Girl* girl = level.AddGirl(0.3f);
  level.Begin();
  hero->TriggerHitOtherCharacter(girl);
  // Facing the camera (-z), the hero turned a little to his right (+x), the girl to her left.
  const Vector3 heroLook = hero->nextRotation * Vector3::forward();
  const Vector3 girlLook = girl->nextRotation * Vector3::forward();
  EXPECT_LT(heroLook.z, -0.9f);
  EXPECT_GT(heroLook.x, 0.1f);
  EXPECT_LT(girlLook.x, -0.1f);
  EXPECT_NEAR(heroLook.x, -girlLook.x, 1e-5f);
}

TEST(MeetingRules, NobodyWinsWhileEitherIsAppalled) {
  for (bool heroAppalled : {true, false}) {
    SCOPED_TRACE(heroAppalled ? "hero appalled" : "girl appalled");
    HeroLevel level;
    Guy* hero = level.AddGuy(0.5f);
    Girl* girl = level.AddGirl(0.0f);
    level.Begin();
    (heroAppalled ? static_cast<Character*>(hero) : girl)->TriggerAppal();
    hero->transform()->SetLocalPosition({0.5f, 0, 0});

    hero->TriggerHitOtherCharacter(girl);

    EXPECT_NE(hero->GetState(), STATE::WIN);
    EXPECT_NE(girl->GetState(), STATE::WIN);
    EXPECT_EQ(level.game->target, 0);
    EXPECT_FLOAT_EQ(hero->transform()->localPosition().x, 0.5f);
  }
}

TEST(MeetingRules, OnlyAGirlIsMet) {
  HeroLevel level;
  Guy* hero = level.AddGuy(0.0f);
  Guy* other = level.AddGuy(0.3f);
  level.Begin();
  hero->TriggerHitOtherCharacter(other);
  EXPECT_EQ(hero->GetState(), STATE::IDLE);
  EXPECT_EQ(level.game->target, 0);
}

// The side rays: a standing hero only turns to the girl he sees; a standing
// girl who sees the hero walks to him.
TEST(Looking, StandingHeroTurnsToAGirlAndStandingGirlWalksToTheHero) {
  HeroLevel level;
  level.Floor();
  Guy* hero = level.AddGuy(-2.0f);
  Girl* girl = level.AddGirl(2.0f);
  hero->direction = {-1, 0};
  girl->direction = {1, 0};
  level.Begin();
  level.Run(0.2f);
  ASSERT_EQ(hero->GetState(), STATE::IDLE);
  ASSERT_EQ(girl->GetState(), STATE::IDLE);

  hero->ForceRayCastBothSide();
  EXPECT_EQ(hero->GetState(), STATE::IDLE);
  EXPECT_FLOAT_EQ(hero->Speed(), 1.5f);
  EXPECT_EQ(hero->direction, Vector2(1, 0));

  girl->ForceRayCastBothSide();
  EXPECT_EQ(girl->GetState(), STATE::WALK);
  EXPECT_FLOAT_EQ(girl->Speed(), 1.5f);
  EXPECT_EQ(girl->direction, Vector2(-1, 0));

  const float heroX = hero->transform()->position().x;
  const float girlX = girl->transform()->position().x;
  level.Run(0.5f);
  EXPECT_NEAR(hero->transform()->position().x, heroX, 0.01f);
  EXPECT_LT(girl->transform()->position().x, girlX - 0.5f);
}

TEST(Looking, TheHeroTakesAnEndPointOrAGirlAsTarget) {
  HeroLevel level;
  Guy* hero = level.AddGuy(0.0f);
  GameObject* endPoint = level.EndPoint({-3, 0.5f}, false);
  GameObject* wall = GameObject::Create("Wall");
  level.Begin();

  EXPECT_FALSE(hero->CheckHitTarget(wall));
  EXPECT_FLOAT_EQ(hero->Speed(), 0.0f);
  EXPECT_TRUE(hero->CheckHitTarget(endPoint));
  EXPECT_FLOAT_EQ(hero->Speed(), 1.5f);
  EXPECT_EQ(hero->direction, Vector2(-1, 0));
}

TEST(Looking, TheGirlLooksOnlyForTheHero) {
  HeroLevel level;
  Girl* girl = level.AddGirl(0.0f);
  Girl* other = level.AddGirl(2.0f);
  level.Begin();
  EXPECT_FALSE(girl->CheckHitTarget(other->gameObject()));
  EXPECT_EQ(girl->GetState(), STATE::IDLE);
  EXPECT_FLOAT_EQ(girl->Speed(), 0.0f);
}

}  // namespace
}  // namespace heroes_test
