// What the hero counts: end points when he reaches them, paper drops when the
// pick animation has them in hand.
#include <gtest/gtest.h>

#include "games/pullthepin/heroes/HeroLevel.h"

namespace heroes_test {
namespace {

// Two girls, so that one counted target does not yet start the win camera.
struct TwoGirlLevel : HeroLevel {
  Guy* hero = AddGuy(0.0f);
  TwoGirlLevel() {
    AddGirl(-4.0f);
    AddGirl(4.0f);
    Begin();
  }
};

TEST(EndPoint, ReachingOneDancesAndCountsOnce) {
  TwoGirlLevel level;
  GameObject* endPoint = level.EndPoint({0.3f, 0.5f}, false);

  level.hero->TriggerHitEndPoint(endPoint->transform());
  EXPECT_EQ(level.hero->GetState(), STATE::DANCE);
  EXPECT_EQ(level.game->target, 1);

  level.hero->TriggerHitEndPoint(endPoint->transform());
  level.Run(0.5f);
  EXPECT_EQ(level.game->target, 1);
  EXPECT_EQ(level.hero->GetState(), STATE::DANCE);
}

TEST(EndPoint, ADeadHeroReachesNothing) {
  TwoGirlLevel level;
  GameObject* endPoint = level.EndPoint({0.3f, 0.5f}, false);
  level.hero->TriggerDead();
  level.hero->TriggerHitEndPoint(endPoint->transform());
  EXPECT_EQ(level.game->target, 0);
  EXPECT_EQ(level.hero->GetState(), STATE::DEAD);
}

TEST(PaperDrop, CountsOnlyWhenThePickAnimationTakesIt) {
  TwoGirlLevel level;
  GameObject* paper = level.EndPoint({0.3f, 0.5f}, true);
  level.Run(0.04f);

  level.hero->TriggerHitEndPoint(paper->transform());
  EXPECT_EQ(level.hero->GetState(), STATE::PICK_UP);
  EXPECT_EQ(level.game->target, 0);
  level.Run(0.3f);
  EXPECT_EQ(level.game->target, 0) << "counted before the pick event";

  const float waited = level.RunUntil([&] { return level.game->target == 1; }, 1.5f);
  ASSERT_GE(waited, 0.0f) << "the pick event never came";

  // The paper now rides in the right hand, out of the physics.
  ASSERT_NE(level.hero->characterHandler, nullptr);
  EXPECT_EQ(paper->transform()->parent(), level.hero->characterHandler->rightHandPoint.get());
  EXPECT_EQ(paper->transform()->localPosition(), Vector3::zero());
  EXPECT_TRUE(paper->GetComponent<Rigidbody2D>()->isKinematic());
  EXPECT_FALSE(paper->GetComponent<CircleCollider2D>()->enabled());

  level.Run(1.0f);
  EXPECT_EQ(level.game->target, 1);
}

}  // namespace
}  // namespace heroes_test
