// Water balloons and bananas: what bursts a balloon, what a burst leaves
// behind, and what a banana does to figures and balloons.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "PiecesTestUtil.h"
#include "games/pullthepin/pieces/Banana.h"
#include "games/pullthepin/pieces/Bomb.h"
#include "ui/sound/HapticFeedback.h"

using namespace pieces_test;
using PullThePinGame::Banana;
using PullThePinGame::Bomb;

namespace {

// Drops a water balloon onto each kind of target and checks the balloon, its splash, the target
// and the number of haptic cues. One parameterized test builds the scene from a table row, begins
// the level, puts the figure into its state and lets the balloon fall. Separate tests cover
// repeated bursts, a level that never began, and a figure walking into a banana.
enum class Below { Nothing, LivingFigure, PanickedFigure, DeadFigure, Balloon, Banana };

struct DropCase {
  const char* name;
  Below below;
  bool bursts;          // the dropped balloon
  bool belowBursts;     // the balloon underneath, when there is one
  bool bananaLeaves;    // the banana underneath, when there is one
};
// Cases print as their names.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class BalloonDrop : public PieceLevel, public ::testing::WithParamInterface<DropCase> {};

// A balloon dropped from 3 units onto what lies on the floor.
TEST_P(BalloonDrop, BurstsOnlyOnWhatShouldBurstIt) {
  const DropCase& c = GetParam();
  Floor(0.0f);
  Figure* figure = nullptr;
  Bomb* lower = nullptr;
  // Held as a Ref rather than a raw pointer, because the banana may be destroyed during the drop
  // and the check below has to see that it is gone.
  Ref<GameObject> banana;
  switch (c.below) {
    case Below::Nothing: break;
    case Below::LivingFigure:
    case Below::PanickedFigure:
    case Below::DeadFigure: figure = MakeFigure(Vector2(0.0f, 0.0f)); break;
    case Below::Balloon: lower = PlaceItem<Bomb>("WaterBalloon", Vector3(0.0f, 0.4f, 0.0f)); break;
    case Below::Banana: banana = Place("Banana", Vector3(0.0f, 0.15f, 0.0f)); break;
  }
  Bomb* balloon = PlaceItem<Bomb>("WaterBalloon", Vector3(0.0f, 3.0f, 0.0f));
  // Fetched before the drop, while the balloon still holds it; the checks after the burst then
  // need not find it through the balloon.
  Ref<GameObject> splash = balloon->objExp;
  Begin();
  if (c.below == Below::PanickedFigure) {
    figure->TriggerPanic();
    // Without speed the panicked figure stays under the falling balloon, so a missing burst cannot
    // come from a miss.
    figure->SetSpeed(0.0f);
  }
  if (c.below == Below::DeadFigure) figure->TriggerDead();
  // Drops cues left from setting up, so that the count at the end covers the fall alone.
  LumaFox::HapticFeedback::ClearCues();
  // 75 frames of 0.02 s are 1.5 s for the fall and whatever follows it.
  Step(75);

  EXPECT_EQ(balloon->isExplode, c.bursts);
  // A burst balloon is switched off, not destroyed, which is why its fields can still be read
  // here.
  EXPECT_EQ(balloon->gameObject()->activeSelf(), !c.bursts);
  EXPECT_EQ(splash->activeSelf(), c.bursts);
  if (c.bursts) {
    // The splash stays behind where the balloon burst, no longer under it.
    EXPECT_NE(splash->transform()->parent(), balloon->transform());
    EXPECT_NEAR(splash->transform()->position().x, 0.0f, 0.3f);
  }
  if (lower) { EXPECT_EQ(lower->isExplode, c.belowBursts); }
  if (c.below == Below::Banana) { EXPECT_EQ(!banana, c.bananaLeaves); }
  if (c.below == Below::LivingFigure) { EXPECT_EQ(figure->GetState(), STATE::HIT_BALLOON); }
  if (c.below == Below::PanickedFigure) { EXPECT_EQ(figure->GetState(), STATE::PANIC); }
  // Each burst gives one cue: balloon on balloon expects 1 + 1 = 2, a living figure 1, the bare
  // floor 0.
  const int bursts = (c.bursts ? 1 : 0) + (lower && c.belowBursts ? 1 : 0);
  EXPECT_EQ(static_cast<int>(LumaFox::HapticFeedback::LastCues().size()), bursts);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, BalloonDrop,
    ::testing::Values(DropCase{"OntoTheFloor", Below::Nothing, false, false, false},
                      DropCase{"OntoALivingFigure", Below::LivingFigure, true, false, false},
                      DropCase{"OntoAPanickedFigure", Below::PanickedFigure, false, false, false},
                      DropCase{"OntoADeadFigure", Below::DeadFigure, false, false, false},
                      DropCase{"OntoAnotherBalloon", Below::Balloon, true, true, false},
                      DropCase{"OntoABanana", Below::Banana, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PieceLevel, ABalloonBurstsOnceHoweverOftenItIsTold) {
  Bomb* balloon = PlaceItem<Bomb>("WaterBalloon", Vector3(0.0f, 3.0f, 0.0f));
  Begin();
  LumaFox::HapticFeedback::ClearCues();
  balloon->Explode();
  balloon->Explode();
  EXPECT_TRUE(balloon->isExplode);
  // The flag alone could not tell one burst from two; the single cue does.
  EXPECT_EQ(LumaFox::HapticFeedback::LastCues().size(), 1u);
}

TEST_F(PieceLevel, ABalloonOutsideARunningLevelDoesNotBurst) {
  Floor(0.0f);
  Figure* figure = MakeFigure(Vector2(0.0f, 0.0f));
  Bomb* balloon = PlaceItem<Bomb>("WaterBalloon", Vector3(0.0f, 3.0f, 0.0f));
  Step(75);  // the level never began
  EXPECT_FALSE(balloon->isExplode);
  EXPECT_NE(figure->GetState(), STATE::HIT_BALLOON);
}

TEST_F(PieceLevel, AFigureWalkingIntoABananaDiesAndTheBananaStays) {
  Floor(0.0f);
  Figure* figure = MakeFigure(Vector2(-2.0f, 0.0f), 2.0f);
  Banana* banana = PlaceItem<Banana>("Banana", Vector3(0.0f, 0.15f, 0.0f));
  Begin();
  // 60 frames are 1.2 s, enough at 2 units per second to cover the 2 units to the banana.
  Step(60);
  EXPECT_EQ(figure->GetState(), STATE::DEAD);
  EXPECT_FALSE(banana->IsDeleted());
}

}  // namespace
