// The outline compositor on the OpenGL backend (an EGL surfaceless context):
// the background camera's picture shows where the main image is clear, and a
// ring in the outline colour surrounds the main image's shapes. Skipped where
// no EGL display can be made.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageIO.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "support/TestEngine.h"
#include "ui/widgets/OutlineCamera.h"

namespace {

using namespace platform;

bool UseGpu() {
  std::string error;
  if (RenderSystem::Get()->UseOffscreenGL(&error)) return true;
  std::cerr << "no EGL context: " << error << "\n";
  return false;
}

Camera* MakeCamera(const std::string& name, float depth, Color background) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPosition({0, 0, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 1.0f;
  cam->depth = depth;
  cam->backgroundColor = background;
  return cam;
}

void ExpectColour(Color32 got, Color32 want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 3) << what;
  EXPECT_NEAR(got.g, want.g, 3) << what;
  EXPECT_NEAR(got.b, want.b, 3) << what;
}

TEST(OutlineGpu, TheBackgroundShowsThroughAndTheShapesGetARing) {
  testing_support::TestEngine t;
  if (!UseGpu()) GTEST_SKIP();
  RenderSystem::Get()->SetScreenSize(64, 64);
  Material* composite = Resources::Load<Material>("UI/Widgets/OutlineComposite");
  ASSERT_NE(composite, nullptr);
  composite->SetColor("_OutlineColor", Color(0, 1, 0, 1));

  Camera* bg = MakeCamera("Background", -1, Color(1, 0, 0, 1));
  bg->cullingMask = 0;  // a plain red picture
  Camera* main = MakeCamera("Main Camera", 0, Color(0, 0, 0, 0));
  main->gameObject()->SetActive(false);
  auto* outline = main->gameObject()->AddComponent<LumaFox::OutlineCamera>();
  outline->bgCamera = bg;
  outline->outlineMat = composite;
  main->gameObject()->SetActive(true);

  // A white 1 x 1 unit square in the left half of the 2 x 2 unit view: x 0..32, y 16..48.
  Texture2D* white = Texture2D::Create(4, 4);
  white->SetPixels32(std::vector<Color32>(16, Color32(255, 255, 255, 255)));
  GameObject* square = GameObject::Create("Square");
  square->transform()->SetPosition({-0.5f, 0, 0});
  square->AddComponent<SpriteRenderer>()->sprite = Sprite::Create(white, {0, 0, 4, 4}, {0.5f, 0.5f}, 4);
  t.Step();

  ImageData img;
  ASSERT_TRUE(RenderSystem::Get()->ReadScreen(img));
  auto at = [&](int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x]; };
  ExpectColour(at(16, 32), {255, 255, 255, 255}, "the square");
  ExpectColour(at(34, 32), {0, 255, 0, 255}, "just right of the square");
  ExpectColour(at(16, 14), {0, 255, 0, 255}, "just below the square");
  ExpectColour(at(50, 32), {255, 0, 0, 255}, "the background, away from the square");
  ExpectColour(at(50, 4), {255, 0, 0, 255}, "the background in a corner");
}

}  // namespace
