// Every model in a row ("ModelsRow": guys, girls, the bad boys, the hats and
// the pin skins) drawn on the OpenGL backend at phone resolution: clothes in
// their colours, the active hat on each head, the backdrop between them.
// Skipped where no EGL display can be made. With LUMAFOX_MODELS_SHOTS=<folder>
// the frame is also written there as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/core/Scene.h"
#include "platform/render/ImageIO.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "shop/models/ShopModelTest.h"
#include "support/ImageProbe.h"

namespace shop_models_test {
namespace {

// The row scene's camera: orthographic size 4 at (0, 0.6), portrait 9:16.
struct Frame {
  ImageData image;
  Color32 At(float x, float y) const {
    const float aspect = static_cast<float>(image.width) / static_cast<float>(image.height);
    const int cx = static_cast<int>((x / (8.0f * aspect) + 0.5f) * image.width);
    const int cy = static_cast<int>(((y - 0.6f) / 8.0f + 0.5f) * image.height);
    return testing_support::MeanColour(image, cx, cy, 2);
  }
};

using testing_support::Describe;

class ModelsGpu : public ShopModelTest {};

TEST_F(ModelsGpu, TheRowShowsEveryModelInItsColours) {
  Screen::SetResolution(540, 960);
  Activate("hat_tophat");
  ASSERT_NE(SceneManager::LoadScene("ModelsRow"), nullptr);
  t.Step(5);
  std::string error;
  if (!RenderSystem::Get()->UseOffscreenGL(&error)) GTEST_SKIP() << "no EGL context: " << error;
  t.Step(5);
  Frame f;
  ASSERT_TRUE(RenderSystem::Get()->ReadScreen(f.image));
  if (const char* dir = std::getenv("LUMAFOX_MODELS_SHOTS"))
    WritePngFile(std::string(dir) + "/models-row.png", f.image);

  // guy_default stands first in the top row (feet at y 1.9, x -1.8), girl_default below him (feet at 0.2).
  const Color32 shirt = f.At(-1.8f, 2.5f);
  EXPECT_GT(shirt.b, shirt.r + 90) << "blue shirt " << Describe(shirt);
  const Color32 dress = f.At(-1.8f, 0.8f);
  EXPECT_GT(dress.r, 200) << "pink dress " << Describe(dress);
  EXPECT_LT(dress.g, 170) << Describe(dress);
  const Color32 face = f.At(-1.8f + 0.14f, 2.84f);  // a cheek, beside the eye
  EXPECT_GT(face.r, 170) << "skin " << Describe(face);
  EXPECT_GT(face.r, face.b + 40) << Describe(face);

  // Every character wears the active hat: a black top hat over each head.
  for (float x : {-1.8f, -0.36f, 1.8f}) {
    const Color32 hat = f.At(x, 1.9f + 1.3f);
    EXPECT_LT(hat.r + hat.g + hat.b, 150) << "top hat at x " << x << " " << Describe(hat);
  }
  const Color32 gap = f.At(-1.44f, 2.5f);
  EXPECT_GT(gap.b, 230) << "backdrop between two guys " << Describe(gap);
}

}  // namespace
}  // namespace shop_models_test
