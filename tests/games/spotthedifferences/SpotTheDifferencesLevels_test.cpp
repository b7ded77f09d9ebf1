// The shipped spot-the-differences levels: easy to hard, every difference
// inside its picture, no two differences under one tap, and both pictures
// clear of the header and the banner.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/spotthedifferences/SpotTheDifferences.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/render/Renderer.h"
#include "support/TestEngine.h"

namespace {

struct LevelCase {
  int number;
  size_t differences;
};

TEST(SpotTheDifferencesLevels, GrowHarderAndKeepEveryDifferenceInsideItsPicture) {
  for (const LevelCase c : {LevelCase{1, 3}, LevelCase{2, 4}, LevelCase{3, 5}, LevelCase{4, 6}, LevelCase{5, 7}}) {
    const std::string name = "SpotTheDifferences_" + std::to_string(c.number);
    SCOPED_TRACE(name);
    platform::EngineOptions eo;
    eo.headless = true;
    eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
    testing_support::TestEngine engine(eo);
    engine->scenes().LoadNow(name, platform::LoadSceneMode::Single);
    engine.Step(1);
    auto* game = platform::FindObjectOfType<SpotTheDifferences::Game>(true);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->pickPoints.size(), c.differences);
    ASSERT_NE(game->hud.get(), nullptr);
    ASSERT_NE(game->wrongPickPoint.get(), nullptr);
    EXPECT_FALSE(game->wrongPickPoint->isRightPick);
    ASSERT_NE(game->rootPairPick.get(), nullptr);
    ASSERT_NE(game->trailFXPrefab.get(), nullptr);
    platform::Transform* first = game->pickPoints[0]->transform()->parent();
    ASSERT_NE(first, nullptr);
    auto* picture = first->gameObject()->GetComponent<platform::SpriteRenderer>();
    auto* second = game->rootPairPick->gameObject()->GetComponent<platform::SpriteRenderer>();
    ASSERT_TRUE(picture && picture->GetSprite()) << "the first picture is drawn";
    ASSERT_TRUE(second && second->GetSprite()) << "the second picture is drawn";
    const platform::Bounds box = picture->bounds();
    // Both pictures lie between the header with the start bubble (the top 255 px
    // of the 960 px screen) and the banner (the bottom 85 px); the camera shows
    // 9.6 units about 0, 100 px a unit. The found-difference ticks sit between them.
    constexpr float kTop = 4.8f - 2.55f, kBottom = -4.8f + 0.85f;
    const platform::Bounds lower = second->bounds();
    EXPECT_LE(box.max().y, kTop) << "the first picture clears the header";
    EXPECT_GE(lower.min().y, kBottom) << "the second picture clears the banner";
    ASSERT_NE(game->hud->ticksParent.get(), nullptr);
    const float ticks = game->hud->ticksParent->position().y;
    EXPECT_LT(ticks, box.min().y);
    EXPECT_GT(ticks, lower.max().y);
    for (size_t i = 0; i < game->pickPoints.size(); ++i) {
      SpotTheDifferences::PickPoint* p = game->pickPoints[i].get();
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(p->isRightPick);
      ASSERT_NE(p->display.get(), nullptr) << i;
      EXPECT_EQ(p->transform()->parent(), first) << "every difference lies on the first picture";
      auto* circle = p->GetComponent<platform::CircleCollider2D>();
      ASSERT_NE(circle, nullptr) << i;
      const platform::Vector3 at = p->transform()->position();
      EXPECT_GT(at.x, box.min().x);
      EXPECT_LT(at.x, box.max().x);
      EXPECT_GT(at.y, box.min().y);
      EXPECT_LT(at.y, box.max().y);
      // Centres apart: a tap on one difference's centre never lands on another first.
      for (size_t j = 0; j < i; ++j) {
        const platform::Vector3 other = game->pickPoints[j]->transform()->position();
        const float r = game->pickPoints[j]->GetComponent<platform::CircleCollider2D>()->radius();
        EXPECT_GT((at - other).magnitude(), std::max(r, circle->radius())) << i << " and " << j;
      }
    }
  }
}

}  // namespace
