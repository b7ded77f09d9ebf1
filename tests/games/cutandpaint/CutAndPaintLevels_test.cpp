// Every shipped cut-and-paint level loads without a content error, and each
// of its paint layers has a region the canvas can count and a cover.
#include <gtest/gtest.h>

#include <string>

#include "games/cutandpaint/CutAndPaintFixture.h"
#include "minigame/helpers/HandTutorialPath.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace {

TEST(CutAndPaintLevels, LoadCleanlyWithCountableLayers) {
  const int layers[] = {1, 2, 3, 2, 3};
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "CutAndPaint_" + std::to_string(n);
    SCOPED_TRACE(name);
    platform::LogCapture log;
    cutandpaint_test::Level level(name);
    ASSERT_NE(level.game, nullptr);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0u) << (log.entries().empty() ? "" : log.entries()[0].message);
    EXPECT_EQ(level.game->numPaintSteps, layers[n - 1]) << "every layer is kept";
    EXPECT_TRUE(level.game->drawCanvas && level.game->drawCanvas->coverage.IsReady());
    EXPECT_GE(level.game->numShapes, 1);
    EXPECT_TRUE(level.game->sprayer && level.game->touchZone);
  }
}

// The spray can waits where the player sees it once the paint shot is up.
TEST(CutAndPaintLevels, TheCanRestsInViewOfThePaintShot) {
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "CutAndPaint_" + std::to_string(n);
    SCOPED_TRACE(name);
    cutandpaint_test::Level level(name);
    ASSERT_TRUE(level.CutAndWaitForPaint());
    level.Step(90);  // the camera has moved to the paint shot
    platform::Camera* cam = platform::Camera::main();
    ASSERT_NE(cam, nullptr);
    const platform::Vector3 can = level.game->sprayer->sprayerMesh->transform()->position();
    const platform::Vector3 s = cam->WorldToScreenPoint(can);
    EXPECT_GT(s.z, 0);
    EXPECT_GT(s.x, 0.05f * cam->pixelWidth());
    EXPECT_LT(s.x, 0.95f * cam->pixelWidth());
    EXPECT_GT(s.y, 0.05f * cam->pixelHeight());
    EXPECT_LT(s.y, 0.95f * cam->pixelHeight());
  }
}

HandTutorialPath* PaintHand() {
  for (HandTutorialPath* h : platform::FindObjectsOfType<HandTutorialPath>())
    if (h->gameObject()->name == "Paint Tutorial") return h;
  return nullptr;
}

// The first level's second hand comes with the paint stage, sweeps until the
// player touches the piece, and is gone after that touch.
TEST(CutAndPaintLevels, TheFirstLevelsHandShowsTheSprayUntilTheNextTouch) {
  cutandpaint_test::Level level("CutAndPaint_1");
  level.StepUntil([&] { return level.game->state == cutandpaint_test::State::UP; }, 200);
  EXPECT_EQ(PaintHand(), nullptr) << "the paint hand waits for the paint stage";
  ASSERT_TRUE(level.CutAndWaitForPaint());
  level.Step(60);
  HandTutorialPath* hand = PaintHand();
  ASSERT_NE(hand, nullptr);
  EXPECT_NE(hand->state, HandTutorialPath::STATE::NONE);
  EXPECT_NE(hand->state, HandTutorialPath::STATE::HIDE);
  const platform::Vector3 first = hand->handDisplay->transform()->position();
  level.Step(20);
  EXPECT_GT((hand->handDisplay->transform()->position() - first).magnitude(), 0.1f) << "the hand moves along the sweep";
  level.Press(0, 0);
  level.Step(2);
  EXPECT_EQ(hand->state, HandTutorialPath::STATE::HIDE);
  level.Release(0, 0);
}

}  // namespace
