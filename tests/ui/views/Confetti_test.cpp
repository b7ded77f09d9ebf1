// The confetti burst of the view manager and the overlay that draws it
// between the foreground views and the overlay layer; and the manager's
// viewport conversions through its UI camera.
#include <gmock/gmock.h>

#include "ViewFixture.h"
#include "online/ads/SimulatedAdService.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "ui/views/ConfettiOverlay.h"

namespace view_tests {
namespace {

using LumaFox::ConfettiOverlay;

class Confetti : public ViewFixture {
 protected:
  ConfettiOverlay* Overlay() const { return manager->pConfetti->GetComponent<ConfettiOverlay>(); }
};

TEST_F(Confetti, TriggerPlaysTheBurst) {
  ASSERT_TRUE(manager->pConfetti);
  EXPECT_FALSE(manager->pConfetti->isPlaying()) << "waits for its trigger";
  manager->TriggerConfetti();
  t.Step(3);
  EXPECT_TRUE(manager->pConfetti->isPlaying());
  EXPECT_GT(manager->pConfetti->particleCount(), 0);
}

TEST_F(Confetti, OverlayDrawsOneFlakePerParticleOnScreenAndNothingWhenIdle) {
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_TRUE(manager->pConfetti->forceRenderingOff) << "the scene cameras do not draw it too";
  std::vector<platform::UIDrawCommand> out;
  Overlay()->Draw(out);
  EXPECT_TRUE(out.empty());

  manager->TriggerConfetti();
  t.Step(30);
  Overlay()->Draw(out);
  ASSERT_EQ(out.size(), 1u);
  const int particles = manager->pConfetti->particleCount();
  EXPECT_EQ(out[0].vertices.size(), 4u * static_cast<size_t>(particles));
  EXPECT_EQ(out[0].indices.size(), 6u * static_cast<size_t>(particles));
  int onScreen = 0;
  for (const auto& v : out[0].vertices)
    if (v.position.x >= 0 && v.position.x <= 540 && v.position.y >= 0 && v.position.y <= 960) ++onScreen;
  EXPECT_GT(onScreen, static_cast<int>(out[0].vertices.size()) / 2) << "the burst rises over the screen";
}

// The burst celebrates the screens (the reward screen is a foreground view)
// and stays under what the player must read or answer: the rating prompt and
// the toast, both on the overlay layer. It never takes a tap.
TEST_F(Confetti, FallsOverTheForegroundViewsAndUnderTheOverlayLayer) {
  ASSERT_NE(Overlay(), nullptr);
  LumaFox::ConfettiLayer* layer = Overlay()->layer.get();
  ASSERT_NE(layer, nullptr) << "the flakes are drawn on a canvas of their own";
  ASSERT_NE(layer->canvas(), nullptr);
  auto order = [&](LumaFox::UILayer which) {
    auto* canvas = manager->LayerTransforms[static_cast<size_t>(which)]->GetComponent<platform::Canvas>();
    return canvas ? canvas->sortingOrder : -1;
  };
  const int flakes = layer->canvas()->rootCanvas()->sortingOrder;
  EXPECT_GT(flakes, order(LumaFox::UILayer::FOREGROUND)) << "over the reward screen";
  EXPECT_LT(flakes, order(LumaFox::UILayer::OVERLAY)) << "under the rating prompt and the toast";
  EXPECT_FALSE(layer->raycastTarget);

  manager->TriggerConfetti();
  t.Step(30);
  std::vector<platform::UIDrawCommand> out;
  Overlay()->Draw(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(static_cast<size_t>(layer->GetMesh().vertexCount()), out[0].vertices.size())
      << "the layer draws every flake";
}

// A full-screen ad hides the burst.
TEST_F(Confetti, NothingIsDrawnOverAFullScreenAd) {
  ASSERT_NE(Overlay(), nullptr);
  manager->TriggerConfetti();
  t.Step(30);
  std::vector<platform::UIDrawCommand> out;
  Overlay()->Draw(out);
  ASSERT_EQ(out.size(), 1u) << "the burst shows";

  platform::GameObject* ad = platform::GameObject::Create("ad");
  auto* view = ad->AddComponent<LumaFox::SDK::SimulatedAdView>();
  auto drawn = [&] {
    out.clear();
    Overlay()->Draw(out);
    return !out.empty();
  };
  EXPECT_FALSE(drawn()) << "a full-screen ad";
  // The ad comes and goes; the burst is seen whenever none is up.
  ad->SetActive(false);
  EXPECT_TRUE(drawn()) << "the ad's object switched off";
  ad->SetActive(true);
  EXPECT_FALSE(drawn()) << "and on again";
  view->SetEnabled(false);
  EXPECT_TRUE(drawn()) << "the ad's component switched off";
  view->SetEnabled(true);
  EXPECT_FALSE(drawn());
  platform::Destroy(ad);
  EXPECT_TRUE(drawn()) << "an ad on its way out covers nothing";
  t.Step();
  EXPECT_TRUE(drawn()) << "the ad gone";
  platform::GameObject::Create("ad again")->AddComponent<LumaFox::SDK::SimulatedAdView>();
  EXPECT_FALSE(drawn()) << "the next ad";
}

TEST_F(Confetti, ViewportPointsGoThroughTheUICamera) {
  ASSERT_TRUE(manager->uiCamera);
  platform::Vector3 centre = manager->uiCamera->transform()->position() + platform::Vector3(0, 0, 10);
  platform::Vector2 vp = manager->WorldToViewportPoint(centre);
  EXPECT_NEAR(vp.x, 0.5f, 1e-4f);
  EXPECT_NEAR(vp.y, 0.5f, 1e-4f);
  platform::Vector2 corner = manager->ScreenToViewportPoint({540, 960, 0});
  EXPECT_NEAR(corner.x, 1.0f, 1e-4f);
  EXPECT_NEAR(corner.y, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace view_tests
