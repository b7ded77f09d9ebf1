// The duck figure: shown for a second, dissolved over half a second, handed
// back to its pool; a copy taken from the pool again runs the same cycle.
#include <gtest/gtest.h>

#include "games/pullthepin/badboys/HazardLevel.h"
#include "games/pullthepin/badboys/SubChar.h"

namespace hazard_tests {
namespace {

using PullThePinGame::SubChar;

// ASSERT macros need a void function, so an empty list is reported with EXPECT and answered with
// -1, which fails each comparison made below.
float Amount(const SubChar* figure) {
  EXPECT_FALSE(figure->materials.empty());
  return figure->materials.empty() ? -1.0f : figure->materials[0]->GetFloat("_Amount");
}

TEST(Figure, APooledDuckRunsTheFullCycleEachTime) {
  HazardLevel level;
  level.Begin();
  level.game->InitializeDuckPool();
  SubChar* first = nullptr;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    level.game->SpawnDuckAt({1, 2, 0}, Quaternion::identity(), false);
    // Stops the test before the index below could read an empty group.
    ASSERT_EQ(level.game->duckPool->activeGroup.size(), 1u);
    auto* duck = level.game->duckPool->activeGroup[0]->GetComponent<SubChar>();
    if (round == 0) {
      first = duck;
    } else {
      EXPECT_EQ(duck, first);  // the same copy, reused
    }
    EXPECT_TRUE(duck->gameObject()->activeSelf());
    EXPECT_EQ(duck->transform()->position(), Vector3(1, 2, 0));

    level.Run(0.9f);
    EXPECT_EQ(duck->state, SubChar::STATE::DISPLAY);
    // In the second round this also shows that the amount went back to 0 after the first round
    // left it at 1.
    EXPECT_FLOAT_EQ(Amount(duck), 0.0f);
    level.Run(0.36f);  // 0.24 s into the dissolve
    EXPECT_EQ(duck->state, SubChar::STATE::DISSOLVE);
    // 0.24 s of the 0.5 s dissolve gives 0.48; the tolerance of 0.05 equals 0.025 s, just over one
    // 0.02 s frame.
    EXPECT_NEAR(Amount(duck), 0.48f, 0.05f);
    // Brings the round to 1.56 s, just past the 1.5 s cycle.
    level.Run(0.3f);
    EXPECT_EQ(duck->state, SubChar::STATE::DISABLE);
    EXPECT_FLOAT_EQ(Amount(duck), 1.0f);
    EXPECT_FALSE(duck->gameObject()->activeSelf());
    EXPECT_TRUE(level.game->duckPool->activeGroup.empty());
  }
  EXPECT_FALSE(level.game->HasEnd());
}

TEST(Figure, TheDissolveKeywordAndTextureAreSetOnTheModel) {
  HazardLevel level;
  level.Begin();
  level.game->InitializeDuckPool();
  level.game->SpawnDuckAt({0, 0, 0}, Quaternion::identity(), false);
  auto* duck = level.game->duckPool->activeGroup[0]->GetComponent<SubChar>();
  ASSERT_EQ(duck->materials.size(), 1u);
  Material* m = duck->materials[0].get();
  EXPECT_TRUE(m->IsKeywordEnabled("ENABLE_DISSOLVE"));
  EXPECT_EQ(m->GetTexture("_DissolveTex"), duck->dissolveTexture.get());
  // Two null pointers would also pass the comparison above, so the texture must be shown to exist.
  EXPECT_NE(m->GetTexture("_DissolveTex"), nullptr);
}

}  // namespace
}  // namespace hazard_tests
