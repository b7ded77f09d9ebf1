// The easter egg: who collects it, what collecting it records, and the egg
// staying out of the level when the configuration hides eggs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "PiecesTestUtil.h"
#include "app/GameApplication.h"
#include "games/pullthepin/pieces/EasterEgg.h"
#include "shop/models/AssignModel.h"

using namespace pieces_test;
using PullThePinGame::EasterEgg;

namespace {

// Checks who can collect an easter egg and what that leaves in the application object. The table
// test drops an egg onto a figure of a given role and compares the egg, its burst effect, the gift
// view flag and the current egg id. The last test turns eggs off before placing one and sends a
// hero through its spot.
struct EggCase {
  const char* name;
  ROLE role;
  bool panicked;
  bool collects;
};
// Cases print as their names.
void PrintTo(const EggCase& c, std::ostream* os) { *os << c.name; }

class EggCatch : public PieceLevel, public ::testing::WithParamInterface<EggCase> {
 protected:
  GameApplication* app = nullptr;
  void SetUp() override {
    PieceLevel::SetUp();
    app = GameApplication::Instance();
    app->showEasterEgg = true;
    // The application object is reached through Instance(), so its state is set afresh here; -1 is
    // the value that must survive when nobody collects the egg.
    app->SetCurrentEggId(-1);
    app->SetShowGiftView(false);
  }
};

// The egg drops onto a figure's head.
TEST_P(EggCatch, OnlyALivingHeroOrGirlCollectsIt) {
  const EggCase& c = GetParam();
  Floor(0.0f);
  Figure* figure = MakeFigure(Vector2(0.0f, 0.0f), 0.0f, c.role);
  EasterEgg* egg = PlaceItem<EasterEgg>("EasterEgg", Vector3(0.0f, 2.5f, 0.0f));
  Ref<GameObject> burst = egg->objExp;
  Begin();
  if (c.panicked) {
    figure->TriggerPanic();
    // Keeps the panicked figure under the egg, so the two do meet.
    figure->SetSpeed(0.0f);
  }
  Step(60);

  EXPECT_TRUE(egg->show);
  EXPECT_EQ(egg->isExplode, c.collects);
  EXPECT_EQ(egg->gameObject()->activeSelf(), !c.collects);
  EXPECT_EQ(burst->activeSelf(), c.collects);
  EXPECT_EQ(app->IsShowGiftView(), c.collects);
  // The id is read from the egg's own model, so the test holds whichever egg is shown.
  const int32_t shown = egg->GetComponent<AssignModel>()->eggId;
  EXPECT_EQ(app->CurEggId(), c.collects ? shown : -1);
}

INSTANTIATE_TEST_SUITE_P(Catchers, EggCatch,
                         ::testing::Values(EggCase{"Hero", ROLE::GUY, false, true},
                                           EggCase{"Girl", ROLE::GIRL, false, true},
                                           EggCase{"BadBoy", ROLE::BAD_BOY, false, false},
                                           EggCase{"PanickedHero", ROLE::GUY, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PieceLevel, EggsHiddenByTheConfigurationStayOutOfTheLevel) {
  GameApplication* app = GameApplication::Instance();
  // Must be set before the egg is placed: the egg is expected to be inactive even before the level
  // begins.
  app->showEasterEgg = false;
  app->SetShowGiftView(false);
  Floor(0.0f);
  EasterEgg* egg = PlaceItem<EasterEgg>("EasterEgg", Vector3(0.0f, 0.3f, 0.0f));
  Figure* hero = MakeFigure(Vector2(-2.0f, 0.0f), 2.0f, ROLE::GUY);
  EXPECT_FALSE(egg->show);
  EXPECT_FALSE(egg->gameObject()->activeSelf());
  Begin();
  Step(100);  // the hero walks through where the egg would be
  // Proves the hero really passed the egg's place at x = 0; at 2 units per second, 2 s allow up to
  // 4 units from -2.
  EXPECT_GT(hero->transform()->position().x, 0.5f);
  EXPECT_FALSE(egg->isExplode);
  EXPECT_FALSE(app->IsShowGiftView());
}

}  // namespace
