// What the player sees of the first level, rendered offscreen: the bare floor
// at the start, the stamps piling up in the drawing layer where the character
// has walked, and the region shown solid in its colour once it is done.
// LUMAFOX_WALKPAINT_SHOTS=<dir> keeps the three frames as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "games/walkpaint/WalkPaintFixture.h"
#include "platform/render/ImageIO.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "support/ImageProbe.h"

namespace {

using platform::Color32;
using platform::ImageData;
using platform::Vector3;
using walkpaint_test::Circle;
using walkpaint_test::Level;

// The average colour of the screen around a world point.
Color32 At(const ImageData& image, Vector3 world) {
  const Vector3 s = platform::Camera::main()->WorldToScreenPoint(world);
  return testing_support::MeanColour(image, static_cast<int>(s.x), static_cast<int>(s.y), 2);
}

bool Near(Color32 a, Color32 b, int tolerance = 24) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

using testing_support::Describe;

ImageData Shot(const std::string& name) {
  ImageData image;
  EXPECT_TRUE(platform::RenderSystem::Get()->ReadScreen(image));
  if (const char* dir = std::getenv("LUMAFOX_WALKPAINT_SHOTS"))
    platform::WritePngFile(std::string(dir) + "/" + name + ".png", image);
  return image;
}

TEST(WalkPaintGpu, PaintShowsWhereTheCharacterWalkedAndTheDoneRegionShowsSolid) {
  platform::Screen::SetResolution(540, 960);
  Level level("WalkPaint_1");
  ASSERT_NE(level.game, nullptr);
  std::string error;
  if (!platform::RenderSystem::Get()->UseOffscreenGL(&error)) GTEST_SKIP() << "no EGL context: " << error;
  const Color32 floor(237, 230, 214, 255), paint(255, 111, 97, 255);
  const Vector3 firstStar(0, 0, 0.6f), outside(1.9f, 0, -1.9f);

  level.StepUntil([&] { return level.game->state == WalkPaint::Game::State::DRAW; }, 100);
  const ImageData start = Shot("walkpaint-start");
  EXPECT_TRUE(Near(At(start, firstStar + Vector3(0.3f, 0, 0.2f)), floor, 40))
      << Describe(At(start, firstStar + Vector3(0.3f, 0, 0.2f)));

  std::vector<Vector3> route = {{0, 0, 0.6f}, {0.6f, 0, 0}};
  for (const auto& p : Circle(0.55f, 12, 0)) route.push_back(p);
  auto walk = [&] {
    if (!level.WalkRoute(route)) level.Release();
  };
  // Mid-play: the way to the first star is painted; the character, off to
  // the side by now, is hidden for this one frame so the floor shows.
  level.StepUntil([&] { walk(); return level.game->CoveredRatio() >= 0.5f; }, 60 * 50);
  ASSERT_GE(level.game->CoveredRatio(), 0.5f);
  level.character()->gameObject()->SetActive(false);
  level.Step();
  const ImageData mid = Shot("walkpaint-mid");
  level.character()->gameObject()->SetActive(true);
  const Vector3 walked(0, 0, 0.3f);
  EXPECT_TRUE(Near(At(mid, walked), paint, 40)) << "walked floor shows " << Describe(At(mid, walked));
  EXPECT_TRUE(Near(At(mid, outside), floor, 40)) << "unwalked floor shows " << Describe(At(mid, outside));

  level.StepUntil([&] { walk(); return level.game->HasWon(); }, 60 * 50);
  ASSERT_TRUE(level.game->HasWon());
  level.Step();
  const ImageData won = Shot("walkpaint-win");
  // The whole disc shows in its colour, also where nobody walked (its rim).
  for (const Vector3& p : {Vector3(0, 0, 0), Vector3(0.9f, 0, 0), Vector3(-0.9f, 0, 0), Vector3(0, 0, -0.9f)})
    EXPECT_TRUE(Near(At(won, p), paint)) << p.x << ", " << p.z << " shows " << Describe(At(won, p));
  EXPECT_TRUE(Near(At(won, outside), floor, 40)) << Describe(At(won, outside));
}

}  // namespace
