// A level's paint layers are counted when the game is created; a layer whose
// mask cannot be counted is left out with a logged error naming it, so the
// level cannot lock up on a share that never grows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/walkpaint/WalkPaint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "support/TestEngine.h"

namespace {

// Every pixel gets the same red value, so a mask is either region all over or has no region at
// all.
platform::Texture2D* Mask(const std::string& name, int w, int h, uint8_t red) {
  platform::Texture2D* t = platform::Texture2D::Create(w, h);
  t->name = name;
  t->SetPixels32(std::vector<platform::Color32>(static_cast<size_t>(w) * h, platform::Color32(red, 0, 0, 255)));
  return t;
}

TEST(WalkPaintMasks, LayersThatCannotBeCountedAreLeftOutWithAnError) {
  testing_support::TestEngine engine;
  std::vector<std::string> errors;
  // The sink has to be in place before the game object is activated, because the errors are logged
  // while the layers are counted.
  const int sink = platform::Log::AddSink([&](const platform::LogEntry& e) {
    if (e.level == platform::LogLevel::Error) errors.push_back(e.message);
  });

  platform::GameObject* camObject = platform::GameObject::Create("Canvas Camera");
  auto* cam = camObject->AddComponent<platform::Camera>();
  // This target gives the canvas its size of 64 by 64, against which the 32 by 32 mask is too
  // small.
  cam->targetTexture = platform::RenderTexture::Create(64, 64);

  platform::GameObject* canvasObject = platform::GameObject::Create("Canvas");
  canvasObject->SetActive(false);
  auto* canvas = canvasObject->AddComponent<WalkPaint::DrawCanvas>();
  canvas->canvasCamera = cam;

  platform::GameObject* gameObject = platform::GameObject::Create("Game");
  // Kept inactive until the canvas and layers are filled in; otherwise the game would count its
  // layers while the list is still empty.
  gameObject->SetActive(false);
  auto* game = gameObject->AddComponent<WalkPaint::Game>();
  game->drawCanvas = canvas;
  struct Case {
    const char* mask;
    int w, h;
    uint8_t red;
    bool kept;
  };
  // The rejected masks sit between the two good ones, so the survivors must close up over the gap.
  // A red of 254 is just one short of the 255 that marks a region, and a width of 60 does not
  // divide into blocks of 8.
  const std::vector<Case> cases = {
      {"good", 64, 64, 255, true},      {"no region", 64, 64, 254, false}, {"smaller than the canvas", 32, 32, 255, false},
      {"odd sides", 60, 64, 255, false}, {"also good", 64, 64, 255, true},
  };
  for (const Case& k : cases) {
    WalkPaint::Game::PaintLayer layer;
    layer.mask = Mask(k.mask, k.w, k.h, k.red);
    game->paintLayers.push_back(layer);
  }
  gameObject->SetActive(true);  // the game is created: its layers are counted

  // Layers and masks shrink together, so one paintStep can index both: "also good" moves from
  // index 4 to index 1.
  ASSERT_EQ(game->numPaintSteps, 2);
  ASSERT_EQ(game->paintMasks.size(), 2u);
  EXPECT_EQ(game->paintLayers[0].mask->name, "good");
  EXPECT_EQ(game->paintLayers[1].mask->name, "also good");
  for (const Case& k : cases) {
    bool named = false;
    // The quotes belong to the search: a bare good would also be found inside "also good", while
    // the quoted name matches only its own layer.
    for (const std::string& e : errors) named |= e.find(std::string("\"") + k.mask + "\"") != std::string::npos;
    // This checks both directions: a dropped layer must be named in an error, and a kept one must
    // not be.
    EXPECT_EQ(named, !k.kept) << k.mask;
  }
  platform::Log::RemoveSink(sink);
}

}  // namespace
