// Four small tanks of liquid seen through the level's camera rig on the
// OpenGL backend (an EGL surfaceless context), at a desktop and a phone
// resolution: each tank shows its liquid in its colour, gas lets the backdrop
// through, and above the liquid the backdrop shows. Skipped where no EGL
// display can be made. With LUMAFOX_LIQUIDS_SHOTS=<folder> the frames are
// also written there as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "LiquidsFixture.h"
#include "platform/render/ImageIO.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "support/ImageProbe.h"

namespace liquids_test {
namespace {

using platform::Color32;

struct Frame {
  platform::ImageData image;
  float aspect = 1.0f;
  // The level camera rig's view: centred at (0, 1.5), orthographic size 8.5.
  static constexpr float kCameraY = 1.5f, kHeight = 17.0f;
  // The mean colour of a small patch around a world point.
  Color32 At(float x, float y) const {
    const int cx = static_cast<int>((x / (kHeight * aspect) + 0.5f) * image.width);
    const int cy = static_cast<int>(((y - kCameraY) / kHeight + 0.5f) * image.height);
    return testing_support::MeanColour(image, cx, cy, 3);
  }
};

using testing_support::Describe;

class LiquidsGpu : public LiquidsFixture {
 protected:
  // Tanks 1.2 wide and 3 high, bottoms at y = 1 (top row) and y = -6 (bottom
  // row), centred at x = -2 and 2; gas in a closed one.
  void FillTanks() {
    MakeGame();
    auto* rig = platform::Resources::Load<platform::Prefab>("Prefabs/PullThePin/Level/CameraRig");
    ASSERT_NE(rig, nullptr);
    platform::Instantiate(rig);
    struct Fill {
      DROP_TYPE kind;
      float x, bottom;
    };
    for (const Fill& f : {Fill{DROP_TYPE::WATER, -2.0f, 1.0f}, Fill{DROP_TYPE::LAVA, 2.0f, 1.0f},
                          Fill{DROP_TYPE::PAPER, -2.0f, -6.0f}, Fill{DROP_TYPE::GAS, 2.0f, -6.0f}}) {
      Tank(f.x, f.bottom, 1.2f, 3.0f);
      if (f.kind == DROP_TYPE::GAS) Wall({f.x, f.bottom + 3.15f}, {1.8f, 0.3f});
      for (float dx : {-0.3f, 0.3f}) Spawner(f.kind, {f.x + dx, f.bottom + 0.8f}, 20);
    }
    game->BeginGame(false);
    Step(100);
  }
};

TEST_F(LiquidsGpu, EachTankShowsItsLiquid) {
  const int sizes[][2] = {{540, 960}, {1080, 2340}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    Restart();
    platform::Screen::SetResolution(size[0], size[1]);
    FillTanks();
    // Only the last frame is drawn on the GPU; the settling runs on the null renderer.
    std::string error;
    if (!platform::RenderSystem::Get()->UseOffscreenGL(&error)) GTEST_SKIP() << "no EGL context: " << error;
    Step();
    Frame f;
    f.aspect = static_cast<float>(size[0]) / static_cast<float>(size[1]);
    ASSERT_TRUE(platform::RenderSystem::Get()->ReadScreen(f.image));
    if (const char* dir = std::getenv("LUMAFOX_LIQUIDS_SHOTS"))
      platform::WritePngFile(std::string(dir) + "/liquids-" + std::to_string(size[0]) + "x" +
                                 std::to_string(size[1]) + ".png",
                             f.image);

    const Color32 backdrop = f.At(0.0f, 0.0f);  // between the tanks
    EXPECT_GT(backdrop.r, 200) << Describe(backdrop);

    const Color32 water = f.At(-2.0f, 1.9f);
    EXPECT_GT(water.b, water.r + 100) << "water is blue " << Describe(water);
    const Color32 lava = f.At(2.0f, 1.9f);
    EXPECT_GT(lava.r, 230) << "lava glows orange " << Describe(lava);
    EXPECT_LT(lava.b, 90) << Describe(lava);
    EXPECT_GT(lava.r, lava.g + 40) << Describe(lava);
    const Color32 paper = f.At(-2.0f, -5.1f);
    EXPECT_GT(paper.r, 200) << "treasure is gold " << Describe(paper);
    EXPECT_GT(paper.g, 150) << Describe(paper);
    EXPECT_LT(paper.b, 90) << Describe(paper);
    const Color32 gas = f.At(2.0f, -3.6f);
    EXPECT_GT(gas.g, gas.r + 30) << "gas is green " << Describe(gas);
    EXPECT_GT(gas.b, 80) << "and the backdrop shows through it " << Describe(gas);

    const Color32 aboveWater = f.At(-2.0f, 3.7f);
    EXPECT_NEAR(aboveWater.b, backdrop.b, 12) << "no liquid above the water's surface " << Describe(aboveWater);
  }
}

}  // namespace
}  // namespace liquids_test
