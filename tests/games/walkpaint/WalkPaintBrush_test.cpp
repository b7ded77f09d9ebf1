// The brush and the stencil that stand by the floor of every walk-and-paint
// level: they are items of the level, the brush follows where it is sent and
// goes home when the level ends, and the stencil shows the region it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "games/walkpaint/WalkPaintFixture.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {

using platform::Vector3;
using walkpaint_test::Level;

// Tells by address, not by type or name, whether this very object is registered with the game.
template <class T>
bool IsItem(const WalkPaint::Game& game, const T* item) {
  return std::any_of(game.gameItems.begin(), game.gameItems.end(),
                     [item](const auto& r) { return r.get() == item; });
}

// The parameter is the scene name, so the same checks run once for each level in the list below.
class WalkPaintTools : public ::testing::TestWithParam<std::string> {};

TEST_P(WalkPaintTools, BrushAndStencilArePlayingItemsWithTheirOwnMaterials) {
  Level level(GetParam());
  ASSERT_NE(level.game, nullptr);
  auto* brush = platform::FindObjectOfType<WalkPaint::Brush>();
  auto* stencil = platform::FindObjectOfType<WalkPaint::StencilMask>();
  ASSERT_NE(brush, nullptr) << GetParam();
  ASSERT_NE(stencil, nullptr) << GetParam();
  EXPECT_TRUE(IsItem(*level.game, brush));
  EXPECT_TRUE(IsItem(*level.game, stencil));
  ASSERT_NE(brush->material, nullptr);
  ASSERT_NE(stencil->material, nullptr);
  ASSERT_NE(stencil->animator.get(), nullptr);
  // The walker carries its bubble-pop effect and its speed.
  WalkPaint::Character* walker = level.character();
  ASSERT_NE(walker, nullptr);
  EXPECT_NE(walker->bubblePopFXPrefab.get(), nullptr);
  EXPECT_GT(walker->vel.magnitude(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, WalkPaintTools,
                         ::testing::Values("WalkPaint_1", "WalkPaint_2", "WalkPaint_3", "WalkPaint_4", "WalkPaint_5"));

TEST(WalkPaintBrush, FollowsItsDestinationAndGoesHomeWhenTheLevelEnds) {
  Level level("WalkPaint_1");
  auto* brush = platform::FindObjectOfType<WalkPaint::Brush>();
  ASSERT_NE(brush, nullptr);
  // Taken before the brush is sent anywhere; this is the place it must return to.
  const Vector3 home = brush->transform()->position();
  const Vector3 there = home + Vector3(-1.0f, 0, 0.8f);
  brush->SetPos(there);
  level.Step(1);
  // One frame has to bring the brush nearer but not necessarily there: it glides, and gets 30
  // frames to come within 0.02.
  const float afterOne = Vector3::Distance(brush->transform()->position(), there);
  EXPECT_LT(afterOne, Vector3::Distance(home, there));
  level.Step(30);
  EXPECT_LT(Vector3::Distance(brush->transform()->position(), there), 0.02f);
  level.game->EndGame(false);
  // Checked without a step in between: ending the level puts the brush home at once. The five
  // steps after it show that it no longer heads for the old destination.
  EXPECT_LT(Vector3::Distance(brush->transform()->position(), home), 1e-4f);
  level.Step(5);
  EXPECT_LT(Vector3::Distance(brush->transform()->position(), home), 1e-4f);
}

TEST(WalkPaintBrush, TiltsTenDegreesPerUnitUpToThirty) {
  Level level("WalkPaint_1");
  auto* brush = platform::FindObjectOfType<WalkPaint::Brush>();
  ASSERT_NE(brush, nullptr);
  // The resting rotation, from which every tilt is measured. Angle has no sign, so -1.5 is
  // expected as 15 degrees and the direction of the tilt is not checked.
  const platform::Quaternion level0 = brush->transform()->localRotation();
  struct Case {
    float moved, degrees;
  } cases[] = {{0.5f, 5}, {-1.5f, 15}, {2.9f, 29}, {4.0f, 30}, {-9.0f, 30}};
  // The brush is not levelled between cases, so each tilt must be set from rest and not added up:
  // 0.5 followed by -1.5 gives 15 degrees, not 10. A move of 4.0 would be 40 degrees and is held
  // at 30.
  for (const Case& c : cases) {
    brush->UpdateBrushAngle(c.moved);
    // The new angle is looked at only after a frame, which gives the brush time to take it on.
    level.Step(1);
    EXPECT_NEAR(platform::Quaternion::Angle(level0, brush->transform()->localRotation()), c.degrees, 0.05f)
        << "moved " << c.moved;
  }
  brush->BrushUp();
  level.Step(1);
  EXPECT_NEAR(platform::Quaternion::Angle(level0, brush->transform()->localRotation()), 0, 0.05f);
}

TEST(WalkPaintBrush, ColourAndDrawingOperations) {
  Level level("WalkPaint_1");
  auto* brush = platform::FindObjectOfType<WalkPaint::Brush>();
  ASSERT_NE(brush, nullptr);
  brush->SetColor(platform::Color(0.1f, 0.2f, 0.3f, 1));
  const platform::Color c = brush->material->GetColor("_Color");
  EXPECT_NEAR(c.g, 0.2f, 1e-5f);
  EXPECT_FALSE(brush->CanDrawing);
  brush->OnBrushDown();
  EXPECT_TRUE(brush->CanDrawing);
  const Vector3 home = brush->transform()->position();
  brush->SetPos(home + Vector3(1, 0, 0));
  level.Step(20);
  // Stopping sends the brush home by gliding, unlike the end of the level, so it gets 30 frames
  // and a looser tolerance.
  brush->StopDrawing();
  level.Step(30);
  EXPECT_LT(Vector3::Distance(brush->transform()->position(), home), 0.02f);
}

TEST(WalkPaintStencil, ShowsTheRegionItIsGivenAndHidesAfter) {
  Level level("WalkPaint_3");
  auto* stencil = platform::FindObjectOfType<WalkPaint::StencilMask>();
  ASSERT_NE(stencil, nullptr);
  // The mask below comes from the second layer, so a level with fewer than two must stop the test
  // here.
  ASSERT_GE(level.game->paintLayers.size(), 2u);
  platform::Texture* mask = level.game->paintLayers[1].mask.get();
  stencil->BeginDraw(mask, platform::Color(0, 1, 0, 1));
  // Compares pointers: the material must hold the layer's own mask, not a copy of it.
  EXPECT_EQ(stencil->material->GetTexture("_MaskTex"), mask);
  EXPECT_NEAR(stencil->material->GetColor("_PaintColor").g, 1.0f, 1e-5f);
  EXPECT_TRUE(stencil->meshRenderer->enabled());
  stencil->EndDraw();
  EXPECT_FALSE(stencil->meshRenderer->enabled());
  EXPECT_FALSE(stencil->isPlayingAnimation);
  stencil->PlayIn();
  EXPECT_TRUE(stencil->isPlayingAnimation);
  // Called by hand here, so the flag is seen to drop without waiting for the animation to run.
  stencil->FinishPlaying();
  EXPECT_FALSE(stencil->isPlayingAnimation);
  stencil->PlayOut();
  level.game->BeginGame(false);
  // The level is begun right after PlayOut, with no FinishPlaying between them, so the begin
  // itself must leave the flag down.
  EXPECT_FALSE(stencil->isPlayingAnimation);
}

}  // namespace
