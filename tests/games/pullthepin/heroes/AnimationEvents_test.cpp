// The girl's and the hero's clip events reach them through the model's relay,
// which can outlive them (the model stays while the character is removed): an
// event that comes after the character is gone reaches nobody.
#include <gtest/gtest.h>

#include "games/pullthepin/heroes/HeroLevel.h"
#include "minigame/helpers/HumanAnimationCatcher.h"

namespace heroes_test {
namespace {

TEST(AnimationEvents, ComeToNobodyOnceTheGirlAndTheHeroAreGone) {
  HeroLevel level;
  level.Floor();
  Girl* girl = level.AddGirl(3.0f);
  Guy* hero = level.AddGuy(-3.0f);
  level.Begin();
  Ref<HumanAnimationCatcher> girlRelay = girl->catcher;
  Ref<HumanAnimationCatcher> heroRelay = hero->catcher;
  ASSERT_TRUE(girlRelay);
  ASSERT_TRUE(heroRelay);
  // The characters go, their models' relays stay.
  Destroy(girl);
  Destroy(hero);
  level.Run(0.1f);
  ASSERT_TRUE(girlRelay);
  ASSERT_TRUE(heroRelay);

  girlRelay->OnSlappingHit();
  girlRelay->OnWinEndEvent();
  heroRelay->OnDeadEndEvent();
  heroRelay->OnPickItemEvent();
  heroRelay->OnWinEndEvent();
  EXPECT_FALSE(level.game->HasEnd()) << "a removed hero's death clip ended the level";
}

}  // namespace
}  // namespace heroes_test
