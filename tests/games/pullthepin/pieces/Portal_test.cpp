// Portals: a figure walking into one portal comes out of the other, is not
// sent straight back, and goes back the other way when it walks in there.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PiecesTestUtil.h"
#include "games/pullthepin/pieces/Portal.h"

using namespace pieces_test;
using PullThePinGame::PortalLinker;

namespace {

class PortalTest : public PieceLevel {
 protected:
  PortalLinker* linker = nullptr;

  // A room 7 wide: portal A at x = -2, portal B at x = 2, both standing on
  // the floor, walls at x = -3.8 and 3.8.
  void SetUp() override {
    PieceLevel::SetUp();
    Floor(0.0f);
    Place("Blocks/Wall_2", Vector3(-3.8f, 1.0f, 0.0f));
    Place("Blocks/Wall_2", Vector3(3.8f, 1.0f, 0.0f));
    linker = PlaceItem<PortalLinker>("PortalPair", Vector3(0.0f, 0.0f, 0.0f));
  }

  // The x a figure lands on each time it jumps further than a walk could take it.
  static std::vector<float> Jumps(const std::vector<float>& xs) {
    std::vector<float> out;
    for (size_t i = 1; i < xs.size(); ++i)
      if (std::fabs(xs[i] - xs[i - 1]) > 1.0f) out.push_back(xs[i]);
    return out;
  }
};

TEST_F(PortalTest, TheLinkerHandsItselfToBothPortals) {
  Begin();
  EXPECT_EQ(linker->portalA->linker.get(), linker);
  EXPECT_EQ(linker->portalB->linker.get(), linker);
}

TEST_F(PortalTest, AFigureGoesThroughAndBackWithoutBeingSentStraightBack) {
  Figure* figure = MakeFigure(Vector2(-3.2f, 0.0f), 2.0f);
  Begin();
  std::vector<float> xs;
  for (int i = 0; i < 130; ++i) {  // 2.6 s
    Step();
    xs.push_back(figure->transform()->position().x);
  }
  const std::vector<float> jumps = Jumps(xs);
  // In at A, out at B; on to the right wall and back; in at B, out at A.
  ASSERT_EQ(jumps.size(), 2u);
  EXPECT_NEAR(jumps[0], 2.0f, 0.1f);
  EXPECT_NEAR(jumps[1], -2.0f, 0.1f);
  EXPECT_LT(xs.back(), -2.2f);  // walked on out of A to the left
  // Nobody is on the way any more.
  EXPECT_TRUE(linker->APortalHit.empty());
  EXPECT_TRUE(linker->BPortalHit.empty());
}

// The level's character templates carry a body capsule and a wider contact
// sensor: the arrival puts both inside the other portal at once, and that
// must not send the character back.
TEST_F(PortalTest, ATemplateCharacterGoesThroughOnceEachWay) {
  Prefab* prefab = Resources::Load<Prefab>("Prefabs/PullThePin/Core/CharacterBase");
  ASSERT_NE(prefab, nullptr);
  GameObject* go = Instantiate(prefab, Vector3(-3.2f, 0.0f, 0.0f), Quaternion::identity(), characters);
  Character* character = go->GetComponent<Character>();
  ASSERT_NE(character, nullptr);
  character->speed = 2.0f;
  Begin();
  std::vector<float> xs;
  for (int i = 0; i < 100; ++i) {  // 2 s: in at A, back from the right wall, in at B
    Step();
    xs.push_back(character->transform()->position().x);
  }
  const std::vector<float> jumps = Jumps(xs);
  ASSERT_EQ(jumps.size(), 2u);
  EXPECT_NEAR(jumps[0], 2.0f, 0.1f);
  EXPECT_NEAR(jumps[1], -2.0f, 0.1f);
  EXPECT_LT(xs.back(), -2.2f);
  EXPECT_TRUE(linker->APortalHit.empty());
  EXPECT_TRUE(linker->BPortalHit.empty());
}

TEST_F(PortalTest, WhileOnTheWayTheFigureIsListedUnderItsEntryPortal) {
  Figure* figure = MakeFigure(Vector2(-3.2f, 0.0f), 2.0f);
  Begin();
  linker->StartTransportCharacter(figure, linker->portalA);
  EXPECT_EQ(figure->transform()->position().x, 2.0f);
  ASSERT_EQ(linker->APortalHit.size(), 1u);
  EXPECT_TRUE(linker->IsCharacterTransportFromOtherSide(figure, linker->portalB));
  EXPECT_FALSE(linker->IsCharacterTransportFromOtherSide(figure, linker->portalA));
  // Entering A again before arriving does not list it twice.
  linker->StartTransportCharacter(figure, linker->portalA);
  EXPECT_EQ(linker->APortalHit.size(), 1u);
  linker->RemoveTransportCharacter(figure, linker->portalB);
  EXPECT_TRUE(linker->APortalHit.empty());
}

TEST_F(PortalTest, FiguresOnOtherLayersAreNotCarried) {
  Figure* figure = MakeFigure(Vector2(-3.2f, 0.0f), 2.0f, ROLE::GIRL, "Item");
  Begin();
  float maxX = -10;
  for (int i = 0; i < 60; ++i) {
    Step();
    maxX = std::max(maxX, figure->transform()->position().x);
  }
  EXPECT_LT(maxX, 1.0f);  // walked past A without being carried to B
  EXPECT_GT(maxX, -1.0f);
}

}  // namespace
