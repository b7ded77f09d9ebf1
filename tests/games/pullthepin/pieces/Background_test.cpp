// The background piece: the level's draw picks a material modulo the number
// of materials, shared or as a copy of the piece's own.
#include <gtest/gtest.h>

#include <array>

#include "PiecesTestUtil.h"
#include "games/pullthepin/pieces/MaterialRandomizeItem.h"
#include "platform/render/Material.h"

using namespace pieces_test;
using PullThePinGame::MaterialRandomizeItem;

namespace {

// Places one background piece in the pin level, then either calls SetMaterialID by hand or lets
// the level's start do it. The result is read back through the renderer and compared by pointer
// with the piece's own list, so a shared pick must be the very list entry and an unshared one must
// not.
class BackgroundTest : public PieceLevel {
 protected:
  MaterialRandomizeItem* piece = nullptr;
  void SetUp() override {
    PieceLevel::SetUp();
    piece = PlaceItem<MaterialRandomizeItem>("Background", Vector3(0.0f, 0.0f, 20.0f));
  }
  Material* Shown() const { return piece->mRenderer->sharedMaterial(); }
  Material* Variant(int i) const { return piece->materials[static_cast<size_t>(i)].get(); }
};

TEST_F(BackgroundTest, TheDrawPicksAMaterialModuloTheirNumber) {
  ASSERT_EQ(piece->GetMaxBG(), 4);
  struct Case {
    int32_t draw;
    int expected;
  };
  // Draws below 4 stand for themselves; 4 wraps to 0, 7 to 3 and 9 to 1.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{4, 0}, Case{7, 3}, Case{9, 1}}) {
    piece->SetMaterialID(c.draw, true);
    EXPECT_EQ(Shown(), Variant(c.expected)) << "draw " << c.draw;
  }
}

TEST_F(BackgroundTest, OverTheTenDrawsTheFirstVariantsComeUpMoreOften) {
  std::array<int, 4> seen{};
  for (int32_t draw = 0; draw < PullThePinGame::Game::MAX_BG; ++draw) {
    piece->SetMaterialID(draw, true);
    for (int i = 0; i < 4; ++i) seen[static_cast<size_t>(i)] += Shown() == Variant(i);
  }
  // Draws 0, 4, 8 give variant 0 and 1, 5, 9 give variant 1, while 2, 6 and 3, 7 leave two each
  // for the others.
  EXPECT_EQ(seen, (std::array<int, 4>{3, 3, 2, 2}));
}

TEST_F(BackgroundTest, ANegativeDrawLeavesTheMaterialAlone) {
  piece->SetMaterialID(2, true);
  piece->SetMaterialID(-1, true);
  // Asks for a copy, so the pointer check below also proves that a negative draw makes none.
  piece->SetMaterialID(-7, false);
  EXPECT_EQ(Shown(), Variant(2));
}

TEST_F(BackgroundTest, AnUnsharedPickIsACopyOfTheVariant) {
  piece->SetMaterialID(5, false);
  Material* copy = Shown();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, Variant(1));
  EXPECT_EQ(copy->GetColor("_Color"), Variant(1)->GetColor("_Color"));
  // Repainting the copy shows that the two share no colour: the variant must keep its own.
  copy->SetColor("_Color", Color(1, 0, 0, 1));
  EXPECT_NE(Variant(1)->GetColor("_Color"), Color(1, 0, 0, 1));
}

TEST_F(BackgroundTest, TheLevelsDrawPicksTheBackgroundWhenTheLevelBegins) {
  Begin();
  ASSERT_GE(game->randomizeBGID, 0);
  ASSERT_LT(game->randomizeBGID, PullThePinGame::Game::MAX_BG);
  EXPECT_EQ(Shown(), Variant(game->randomizeBGID % 4));
}

}  // namespace
