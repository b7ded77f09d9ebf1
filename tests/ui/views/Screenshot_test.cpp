// The views of the test scene "TestUIViews" render on their layers: the game
// binary draws the scene headless and the picture shows the background view,
// the foreground panel over it, the confetti over the panel and the overlay
// toast over them all. Skipped where no EGL display can be made.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/render/ImageIO.h"
#include "lumafox_paths.h"

namespace view_tests {
namespace {

platform::Color32 At(const platform::ImageData& img, int x, int yFromTop) {
  return img.pixels[static_cast<size_t>(img.height - 1 - yFromTop) * img.width + x];
}

void ExpectNear(platform::Color32 got, platform::Color32 want, int tolerance, const char* what) {
  EXPECT_NEAR(got.r, want.r, tolerance) << what;
  EXPECT_NEAR(got.g, want.g, tolerance) << what;
  EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST(ViewScreenshot, EveryLayerShowsInOrder) {
  auto tmp = std::filesystem::temp_directory_path();
  std::string out = (tmp / ("lumafox-views-" + std::to_string(::getpid()) + ".png")).string();
  std::string cmd = std::string(LUMAFOX_GAME_BINARY) + " --headless --scene TestUIViews --frames 40 --screenshot " +
                    out + " --data-dir " + (tmp / "lumafox-views-data").string() + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) output.append(buf.data(), n);
  int status = pclose(pipe);
  if (output.find("cannot render a screenshot") != std::string::npos) GTEST_SKIP() << output;
  ASSERT_EQ(status, 0) << output;
  platform::ImageData img;
  ASSERT_TRUE(platform::LoadImageFile(out, img)) << output;
  std::filesystem::remove(out);
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);

  ExpectNear(At(img, 4, 4), {0xE8, 0x53, 0x4A, 255}, 3, "the panel's header (foreground)");
  ExpectNear(At(img, 20, 300), {0x1B, 0x24, 0x40, 255}, 3, "the backdrop (background) around the panel");
  ExpectNear(At(img, 100, 180), {0x1B, 0x24, 0x40, 255}, 3, "the backdrop below the header");
  ExpectNear(At(img, 80, 260), {0xF4, 0xF1, 0xE8, 255}, 3, "the panel's card");
  ExpectNear(At(img, 4, 950), {0x2B, 0x3A, 0x66, 255}, 3, "the backdrop's floor");
  ExpectNear(At(img, 100, 845), {0x3D, 0xDC, 0x97, 255}, 3, "the toast (overlay) over the floor");

  // Confetti: flakes of the palette somewhere over the lower half (and none
  // over the toast's pixel above).
  int flakes = 0;
  for (int y = 480; y < 960; ++y)
    for (int x = 0; x < 540; ++x) {
      platform::Color32 c = At(img, x, y);
      bool yellow = c.r > 230 && c.g > 180 && c.b < 90;
      bool pink = c.r > 230 && c.g < 110 && c.b > 80 && c.b < 140;
      bool violet = c.r > 160 && c.r < 210 && c.g < 130 && c.b > 230;
      if (yellow || pink || violet) ++flakes;
    }
  EXPECT_GT(flakes, 100) << "confetti flakes drawn over the views";
}

}  // namespace
}  // namespace view_tests
