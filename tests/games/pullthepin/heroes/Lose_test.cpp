// How the hero and the girl lose the level.
#include <gtest/gtest.h>

#include "games/pullthepin/heroes/HeroLevel.h"

namespace heroes_test {
namespace {

// No frame runs between the trigger and the checks, so both the loss and the move to the Ghost
// layer have to happen inside TriggerDead itself.
TEST(Lose, TheGirlsDeathLosesInTheSameFrame) {
  HeroLevel level;
  level.AddGuy(-3.0f);
  Girl* girl = level.AddGirl(3.0f);
  level.Begin();
  girl->TriggerDead();
  EXPECT_TRUE(level.Lost());
  EXPECT_EQ(girl->gameObject()->layer, HeroLevel::Layer("Ghost"));
}

TEST(Lose, TheHerosDeathLosesWhenHisDeathAnimationEnds) {
  HeroLevel level;
  Guy* hero = level.AddGuy(-3.0f);
  level.AddGirl(3.0f);
  level.Begin();

  hero->TriggerDead();
  EXPECT_EQ(hero->GetState(), STATE::DEAD);
  EXPECT_FALSE(level.game->HasEnd());
  // The hero's death only starts here; the level stays open until the clip's end event arrives.
  // RunUntil returns -1 on a timeout, so the check for a non-negative time has to come before the
  // range checks.
  const float waited = level.RunUntil([&] { return level.game->HasEnd(); }, 3.0f);
  ASSERT_GE(waited, 0.0f) << "the death animation never ended";
  EXPECT_TRUE(level.Lost());
  // The death clip lasts 1.2 seconds (plus the short blend into it).
  EXPECT_GE(waited, 1.1f);
  EXPECT_LE(waited, 1.5f);
}

TEST(Lose, AfterTheLevelEndsTheHeroNoLongerListensForHisDeath) {
  HeroLevel level;
  Guy* hero = level.AddGuy(-3.0f);
  level.AddGirl(3.0f);
  level.Begin();
  ASSERT_NE(hero->catcher, nullptr);
  // The count is compared with itself rather than with a fixed number, because the hero need not
  // be the event's only listener. EndGame must remove exactly one.
  const size_t listening = hero->catcher->DeadEndEvent.Count();
  EXPECT_GE(listening, 1u);
  hero->EndGame();
  EXPECT_EQ(hero->catcher->DeadEndEvent.Count(), listening - 1);
  EXPECT_EQ(hero->catcher->PickItemEvent.Count(), 0u);
}

struct TimedCase {
  const char* name;
  bool hero;
  STATE state;
  float limit;
};

class TimedLose : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedLose, LosesWhenTheTimerRunsOut) {
  const TimedCase c = GetParam();
  HeroLevel level;
  Guy* hero = level.AddGuy(-3.0f);
  Girl* girl = level.AddGirl(3.0f);
  level.Begin();
  // Casting one arm to Character* gives the conditional a common type, as Guy* and Girl* do not
  // convert to each other.
  Character* who = c.hero ? static_cast<Character*>(hero) : girl;
  // Any state other than PANIC takes the balloon branch, so a row with a new state needs its own
  // branch; the assertion below stops a mismatched row.
  if (c.state == STATE::PANIC) who->TriggerPanic();
  else who->TriggerHitBalloon();
  ASSERT_EQ(who->GetState(), c.state);

  // The limit is bracketed by a tenth of a second on each side: with 2.0 the level is still open
  // after 95 frames (1.9 s) and lost by frame 105 (2.1 s).
  level.Run(c.limit - 0.1f);
  EXPECT_FALSE(level.game->HasEnd());
  level.Run(0.2f);
  EXPECT_TRUE(level.Lost());
}

INSTANTIATE_TEST_SUITE_P(States, TimedLose,
                         ::testing::Values(TimedCase{"GirlUnderABalloon", false, STATE::HIT_BALLOON, 2.0f},
                                           TimedCase{"HeroUnderABalloon", true, STATE::HIT_BALLOON, 2.0f},
                                           TimedCase{"HeroInPanic", true, STATE::PANIC, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lose, DeadZonesLoseForBoth) {
  // Each pass builds a fresh level, since a game already lost by the hero would let the girl's
  // check pass by itself.
  for (bool hero : {true, false}) {
    HeroLevel level;
    Guy* guy = level.AddGuy(-3.0f);
    Girl* girl = level.AddGirl(3.0f);
    level.Begin();
    (hero ? static_cast<Character*>(guy) : girl)->TriggerHitDeadZone();
    EXPECT_TRUE(level.Lost()) << (hero ? "hero" : "girl");
  }
}

}  // namespace
}  // namespace heroes_test
