// A hero whose loss is under way (ballooned, caught, dead, or turned into
// something else) counts no target at an end point, and a level whose win camera
// is already moving is not won when he starts losing on the way.
#include <gtest/gtest.h>

#include <functional>

#include "games/pullthepin/heroes/HeroLevel.h"

namespace heroes_test {
namespace {

struct Loss {
  const char* name;
  std::function<void(Game*, Guy*)> start;
};

const Loss kLosses[] = {
    {"ballooned", [](Game*, Guy* g) { g->TriggerHitBalloon(); }},
    {"caught", [](Game*, Guy* g) { g->TriggerDetected(); }},
    {"dead", [](Game*, Guy* g) { g->TriggerDead(); }},
    // As a poison bottle does it: the hero leaves, a duck stands in his place.
    {"transformed",
     [](Game* game, Guy* g) {
       g->TurnIntoOtherThing();
       game->SpawnDuckAt(g->transform()->position(), g->transform()->rotation(), true);
     }},
};

// One girl far away: one counted target starts the win camera.
struct OneGirlLevel : HeroLevel {
  Guy* hero = AddGuy(0.0f);
  OneGirlLevel() {
    game->duckPref = Resources::Load<Prefab>("Prefabs/PullThePin/BadBoys/Duck");
    game->InitializeDuckPool();
    AddGirl(5.0f);
    Floor();
    Begin();
  }
};

TEST(LosingHero, CountsNoTargetAtAnEndPointAndTheLevelIsNotWon) {
  for (const Loss& loss : kLosses) {
    SCOPED_TRACE(loss.name);
    OneGirlLevel level;
    GameObject* endPoint = level.EndPoint({0.3f, 0.5f}, false);
    loss.start(level.game, level.hero);
    level.hero->TriggerHitEndPoint(endPoint->transform());
    EXPECT_EQ(level.game->target, 0);
    EXPECT_NE(level.hero->GetState(), STATE::DANCE);
    level.Run(2.0f);
    EXPECT_EQ(level.game->target, 0);
    EXPECT_FALSE(level.game->HasWon());
  }
}

TEST(LosingHero, TheWinCameraUnderWayEndsWithoutAWin) {
  // Reference: nobody loses, the camera's move ends in the win.
  {
    OneGirlLevel level;
    GameObject* endPoint = level.EndPoint({0.3f, 0.5f}, false);
    level.hero->TriggerHitEndPoint(endPoint->transform());
    ASSERT_EQ(level.game->target, 1);
    EXPECT_GE(level.RunUntil([&] { return level.game->HasWon(); }, 2.0f), 0.0f);
  }
  for (const Loss& loss : kLosses) {
    SCOPED_TRACE(loss.name);
    OneGirlLevel level;
    GameObject* endPoint = level.EndPoint({0.3f, 0.5f}, false);
    level.hero->TriggerHitEndPoint(endPoint->transform());
    ASSERT_EQ(level.game->target, 1);
    level.Run(0.1f);
    loss.start(level.game, level.hero);
    level.Run(2.0f);
    EXPECT_FALSE(level.game->HasWon());
  }
}

}  // namespace
}  // namespace heroes_test
