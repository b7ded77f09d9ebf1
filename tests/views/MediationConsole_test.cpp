// A tester's way to the ad service's own debugging screen: the debug code
// tapped on the settings view's sound switch, the in-game debug button, the
// console's "show_mediation". The screen is drawn over everything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "LoopFixture.h"
#include "online/ads/AdServices.h"
#include "online/ads/MaxMediation.h"
#include "online/ads/SimulatedAdService.h"
#include "online/ads/SimulatedMediationDebugger.h"
#include "platform/render/ImageIO.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/InputField.h"
#include "support/ImageProbe.h"
#include "views/DebugView.h"
#include "views/SettingView.h"

namespace loop_tests {
namespace {

// Walks one path from a running level to the simulated ad service's debugging screen and back. The
// inherited fixture begins the in-game view, one tap on the settings view's sound switch unlocks
// debug mode, and the console opened from the in-game view then runs the command. Each stage waits
// until the view it needs is on top of the foreground layer, because the next call goes straight
// to that view.
class MediationConsoleTest : public LoopFixture {
 protected:
  template <class V>
  V* Top() const {
    // The last view in the layer's list counts as the top one. An empty layer and a top view of
    // another type both give null, so the waits below can poll this until the wanted view arrives.
    auto views = manager->GetViews(UILayer::FOREGROUND);
    return views.empty() ? nullptr : dynamic_cast<V*>(views.back());
  }
};

TEST_F(MediationConsoleTest, TheConsolesShowMediationOpensTheSimulatedServicesScreen) {
  platform::Screen::SetResolution(540, 960);
  std::string noGl;
  // The result is kept rather than asserted: without a context only the pixel checks are skipped,
  // and noGl is printed as the reason.
  const bool drawn = platform::RenderSystem::Get()->UseOffscreenGL(&noGl);  // the picture needs a GL context
  LumaFox::GameConfig config;
  // This level's countdown is 1000000 frames, far beyond the steps taken here, so no win can
  // interrupt the walk through the views.
  config.levelsData = {"Long_1"};
  config.reviewLevel = 1000;
  config.pushNotificationMinLevel = 1000;
  config.debugCode = "e";  // one dot: one tap on the sound switch
  app->ApplyGameConfig(config);
  t->Step();
  PushAndBegin();
  ASSERT_TRUE(StepUntilState(GameView::State::RUN));
  LumaFox::MaxMediation::Instance()->Initialize("desktop");
  t->Step(60);

  manager->PushView("UI/Views/SettingView", UILayer::FOREGROUND);
  ASSERT_TRUE(StepUntil([&] { return Top<SettingView>() != nullptr; }));
  Top<SettingView>()->OnSFXButtonPressed();
  t->Step(90);  // the letter ends after a second without taps
  ASSERT_TRUE(app->IsDebugMode()) << "the code unlocked debug mode";
  manager->PopView(UILayer::FOREGROUND);
  ASSERT_TRUE(StepUntil([&] { return Top<GameView>() != nullptr; }));
  ASSERT_TRUE(view->debugButton && view->debugButton->activeSelf()) << "the in-game view offers the console";

  view->ShowDebugView();
  ASSERT_TRUE(StepUntil([&] { return Top<DebugView>() != nullptr; }));
  DebugView* console = Top<DebugView>();
  console->ToggleConsole();
  console->commandInput->SetText("show_mediation");
  console->EnterCommand();
  t->Step(3);

  auto* service = dynamic_cast<LumaFox::SDK::SimulatedAdService*>(LumaFox::SDK::AdServices::Mediation());
  ASSERT_NE(service, nullptr);
  LumaFox::SDK::SimulatedMediationDebugger* screen = service->Debugger();
  ASSERT_NE(screen, nullptr) << "show_mediation opened the service's screen";
  EXPECT_EQ(screen->Rows().size(), 3u) << "the banner, interstitial and rewarded units";

  if (drawn) {
    platform::ImageData image;
    ASSERT_TRUE(platform::RenderSystem::Get()->ReadScreen(image));
    if (const char* dir = std::getenv("LUMAFOX_VIEW_SHOTS")) platform::WritePngFile(std::string(dir) + "/show_mediation.png", image);
    // For a 540 by 960 picture the sample is centred on (270, 240). The tolerance of 12 lets red,
    // expected at 30, lie between 18 and 42.
    const platform::Color32 card = testing_support::MeanColour(image, image.width / 2, image.height / 4, 2);
    EXPECT_NEAR(card.r, 0x1E, 12) << "the screen's card covers the game";
    EXPECT_NEAR(card.g, 0x24, 12);
    EXPECT_NEAR(card.b, 0x33, 12);
  } else {
    std::cout << "The picture is not checked without a GL context: " << noGl << "\n";
  }

  screen->Close();
  t->Step(2);
  EXPECT_EQ(service->Debugger(), nullptr);
  EXPECT_NE(Top<DebugView>(), nullptr) << "the console is still there behind it";
}

}  // namespace
}  // namespace loop_tests
