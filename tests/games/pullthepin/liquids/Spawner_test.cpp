// Spawners: pouring once the level begins, the liquid's sound, counting the
// drops that die, and the treasure rule (all paper gone loses the level).
#include "LiquidsFixture.h"

namespace liquids_test {
namespace {

using LumaFox::ExSoundIDs;
using RunState = BaseGame::BaseGame::RunState;

class Spawners : public LiquidsFixture {};

TEST_F(Spawners, PourOneDropPerFrameOnceTheLevelBegins) {
  MakeGame();
  LiquidSpawner* spawner = Spawner(DROP_TYPE::WATER, {0.0f, 0.0f}, 3, {5.0f, 0.0f});
  Step(10);
  EXPECT_TRUE(DropsOf(spawner).empty()) << "nothing before the level begins";

  game->BeginGame(false);
  for (size_t expected : {1u, 2u, 3u, 3u, 3u}) {
    Step();
    EXPECT_EQ(DropsOf(spawner).size(), expected);
  }
  float momentum = 0.0f, expectedMomentum = 0.0f;
  for (DropItem* drop : DropsOf(spawner)) {
    EXPECT_EQ(drop->game.get(), game) << "each drop is an item of the level";
    EXPECT_EQ(drop->transform()->parent(), spawner->transform()) << "poured below the spawner";
    auto* body = drop->GetComponent<platform::Rigidbody2D>();
    momentum += body->mass() * body->velocity().x;
    expectedMomentum += 5.0f * 0.02f;  // 5 N for one physics step of 0.02 s
  }
  // The drops jostle each other where they are poured, but together they carry every push.
  EXPECT_NEAR(momentum, expectedMomentum, 0.01f * expectedMomentum + 1e-4f);
}

TEST_F(Spawners, AnEmptySpawnerPoursNothingButStartsItsSoundForGood) {
  struct Case {
    DROP_TYPE kind;
    ExSoundIDs sound;  // EMPTY: the kind is silent
  };
  const Case cases[] = {
      {DROP_TYPE::WATER, ExSoundIDs::SFX_WATER},
      {DROP_TYPE::LAVA, ExSoundIDs::AMB_LAVA_LOOP},
      {DROP_TYPE::GAS, ExSoundIDs::SFX_GAS_1},
      {DROP_TYPE::PAPER, ExSoundIDs::EMPTY},
  };
  const ExSoundIDs liquidSounds[] = {ExSoundIDs::SFX_WATER, ExSoundIDs::AMB_LAVA_LOOP, ExSoundIDs::SFX_GAS_1};
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    Restart();
    ASSERT_NE(MakeSound(), nullptr);
    MakeGame();
    LiquidSpawner* spawner = Spawner(c.kind, {0.0f, 0.0f}, 0);
    game->BeginGame(false);
    Step(2);
    EXPECT_TRUE(DropsOf(spawner).empty());
    for (ExSoundIDs id : liquidSounds)
      EXPECT_EQ(SoundPlaying(id), id == c.sound) << "sound " << static_cast<int>(id);
    EXPECT_EQ(spawner->itemDeadCount, 0);
  }
  // Nothing ever counts down an empty spawner: the gas loop keeps going.
  Restart();
  ASSERT_NE(MakeSound(), nullptr);
  MakeGame();
  Spawner(DROP_TYPE::GAS, {0.0f, 0.0f}, 0);
  game->BeginGame(false);
  Step(500);
  EXPECT_TRUE(SoundPlaying(ExSoundIDs::SFX_GAS_1));
}

TEST_F(Spawners, TheSoundStopsWhenTheLastDropHasDied) {
  ASSERT_NE(MakeSound(), nullptr);
  MakeGame();
  // Every drop dies the moment it is poured.
  DeadZone({0.0f, 0.0f}, {2.0f, 2.0f});
  LiquidSpawner* spawner = Spawner(DROP_TYPE::GAS, {0.0f, 0.0f}, 3);
  game->BeginGame(false);
  Step();
  ASSERT_TRUE(SoundPlaying(ExSoundIDs::SFX_GAS_1)) << "held from the first drop";
  for (int frame = 0; frame < 20 && spawner->itemDeadCount < 3; ++frame) {
    EXPECT_TRUE(SoundPlaying(ExSoundIDs::SFX_GAS_1)) << spawner->itemDeadCount << " of 3 drops died";
    Step();
  }
  EXPECT_EQ(spawner->itemDeadCount, 3);
  EXPECT_FALSE(SoundPlaying(ExSoundIDs::SFX_GAS_1)) << "released with the last drop";
  Step(5);
  EXPECT_EQ(spawner->itemDeadCount, 3) << "each drop counted once";
}

// Water poured from above onto a tank of paper; the paper burns drop by drop.
struct PaperTank {
  LiquidSpawner* paper = nullptr;
  float x = 0.0f;
};

class Treasure : public LiquidsFixture {
 protected:
  PaperTank MakePaperTank(float x, int paperDrops) {
    Tank(x, 0.0f, 0.7f, 4.0f);
    return {Spawner(DROP_TYPE::PAPER, {x, 0.4f}, paperDrops), x};
  }
  LiquidSpawner* PourWaterOver(const PaperTank& tank) { return Spawner(DROP_TYPE::WATER, {tank.x, 3.0f}, 40); }

  // Steps until the tank's paper is gone (or `frames` pass), checking that the
  // level runs on until then.
  void RunUntilPaperGone(const PaperTank& tank, int frames, bool lastTank) {
    for (int frame = 0; frame < frames && tank.paper->itemDeadCount < tank.paper->DropCount; ++frame) {
      ASSERT_EQ(game->runState, RunState::RUNNING) << "paper drops left: the level goes on (frame " << frame << ")";
      Step();
    }
    ASSERT_EQ(tank.paper->itemDeadCount, tank.paper->DropCount) << "the water soaked all the paper";
    Step();
    EXPECT_EQ(game->runState, lastTank ? RunState::LOSE : RunState::RUNNING);
  }
};

TEST_F(Treasure, WaterOntoPaperLosesTheLevelWithTheLastPaperDrop) {
  MakeGame();
  PaperTank tank = MakePaperTank(0.0f, 6);
  PourWaterOver(tank);
  game->BeginGame(false);
  EXPECT_EQ(game->treasureSpawnerCount, 1);
  RunUntilPaperGone(tank, 600, true);
  EXPECT_EQ(game->treasureSpawnerCount, 0);
}

TEST_F(Treasure, WithTwoPaperSpawnersBothMustBeGone) {
  MakeGame();
  PaperTank first = MakePaperTank(-3.0f, 5);
  PaperTank second = MakePaperTank(3.0f, 5);
  PourWaterOver(first);
  game->BeginGame(false);
  EXPECT_EQ(game->treasureSpawnerCount, 2);
  RunUntilPaperGone(first, 600, false);
  EXPECT_EQ(game->treasureSpawnerCount, 1);
  Step(100);
  EXPECT_EQ(game->runState, RunState::RUNNING) << "the second tank still holds its paper";

  LiquidSpawner* late = PourWaterOver(second);
  game->AddObject(late);
  RunUntilPaperGone(second, 600, true);
}

}  // namespace
}  // namespace liquids_test
