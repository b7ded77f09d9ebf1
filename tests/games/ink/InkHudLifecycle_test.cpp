// The colour-fill game and its HUD view through the view manager: the HUD comes
// up over the level view (not over a view waiting for the player), is kept
// for a replay of the level, and goes with the level, by identity.
#include "InkFixture.h"

#include "games/ink/HUD.h"
#include "platform/core/Resources.h"
#include "ui/views/UIManager.h"

namespace {

using LumaFox::UILayer;
using LumaFox::UIManager;
using LumaFox::UIView;

// The fixture starts the engine with the options for 12345 and instantiates the UI manager prefab
// before any level loads. Views and HUDs come up over several frames, so the helpers step the
// engine before they hand anything back.
class InkHudLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    manager = UIManager::Instance();
    ASSERT_NE(manager, nullptr);
    Step();
  }
  void Step(int n = 1) { engine.Step(n, ink_test::kDt); }

  // Returns null when the loaded scene holds no game, so a caller has to check before using it.
  // The two steps after BeginGame give the HUD time to come up; refresh is passed straight to
  // BeginGame, and the replay test sets it to true.
  InkGame::Game* Load(bool refresh) {
    engine->scenes().LoadNow("Ink_1", platform::LoadSceneMode::Single);
    Step();
    auto* game = platform::FindObjectOfType<InkGame::Game>(true);
    if (game) game->BeginGame(refresh);
    Step(2);
    return game;
  }

  // The views of the foreground layer, bottom first.
  std::vector<UIView*> Foreground() const { return manager->GetViews(UILayer::FOREGROUND); }

  // The manager hands the view over through the callback, which fills the local variable. The
  // result stays null if the view was not shown within the three frames, hence the null checks in
  // the tests.
  UIView* Push(const std::string& path) {
    UIView* shown = nullptr;
    manager->PushView(path, UILayer::FOREGROUND, [&](UIView* v) { shown = v; });
    Step(3);
    return shown;
  }

  testing_support::TestEngine engine{ink_test::Options(12345)};
  UIManager* manager = nullptr;
};

TEST_F(InkHudLifecycle, TheHudComesUpWithTheLevelAndReportsToIt) {
  InkGame::Game* game = Load(false);
  ASSERT_NE(game, nullptr);
  InkGame::HUD* hud = game->hud.get();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(Foreground().back(), hud);
  EXPECT_FALSE(hud->isFullscreen) << "the level stays visible";
  EXPECT_EQ(hud->curBrushId, game->brushId) << "the game presets its brush";
  EXPECT_EQ(hud->previewImage->texture(), game->drawCanvas->previewImage.get());
  // The click travels from button to HUD to game: index 2 becomes the game's brushId and selects
  // drawPenSizes[2] as the canvas's pen size.
  hud->brushButtons[2]->OnClicked();
  EXPECT_EQ(game->brushId, 2);
  EXPECT_FLOAT_EQ(game->drawCanvas->penSize, game->drawPenSizes[2]);
}

TEST_F(InkHudLifecycle, AViewWaitingForThePlayerStaysOnTop) {
  UIView* question = Push("UI/Views/TestViews/Panel");
  ASSERT_NE(question, nullptr);
  InkGame::Game* game = Load(false);
  // Load steps two frames after BeginGame; ten more show that the HUD is held back by the waiting
  // view and not merely late.
  Step(10);
  EXPECT_EQ(game->hud.get(), nullptr);
  EXPECT_EQ(Foreground().back(), question);
  manager->PopView(question);
  Step(5);
  ASSERT_NE(game->hud.get(), nullptr) << "the HUD comes once the question is answered";
  EXPECT_EQ(Foreground().back(), game->hud.get());
}

TEST_F(InkHudLifecycle, TheLevelTakesItsOwnHudAwayWhateverLiesOnTop) {
  InkGame::Game* game = Load(false);
  ASSERT_NE(game->hud.get(), nullptr);
  UIView* above = Push("UI/Views/TestViews/Panel");
  ASSERT_NE(above, nullptr);
  game->EndGame(false);
  Step(5);
  const std::vector<UIView*> views = Foreground();
  // The HUD lay below the panel, so removing whatever view was on top would have left the HUD here
  // instead of the panel.
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0], above) << "the view on top stays; the HUD went";
}

TEST_F(InkHudLifecycle, AReplayKeepsTheHudAndRegistersOnce) {
  InkGame::Game* first = Load(false);
  InkGame::HUD* hud = first->hud.get();
  ASSERT_NE(hud, nullptr);
  first->EndGame(true);
  Step(2);
  InkGame::Game* again = Load(true);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->hud.get(), hud) << "the same view, looked up again";
  EXPECT_EQ(Foreground().size(), 1u);
  // Both plays register with the same HUD object. A count of 2 would mean that one click reaches
  // the game twice.
  EXPECT_EQ(hud->brushChangedCallback.Count(), 1u);
  hud->OnBrushClicked(1);
  EXPECT_EQ(again->brushId, 1);
}

}  // namespace
