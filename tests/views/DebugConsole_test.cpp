// Debug mode and its console: the command list, the level commands on a
// running level loop, and the forced screen shapes.
#include <gtest/gtest.h>

#include "LoopFixture.h"
#include "app/debug/Terminal.h"
#include "platform/render/Screen.h"
#include "views/DebugView.h"

namespace loop_tests {
namespace {

class DebugConsoleTest : public LoopFixture {
 protected:
  DebugConsoleTest() {
    scenes["Long_2"] = Level(1000000);
    scenes["Long_3"] = Level(1000000);
  }

  // Starts the loop on `levels`, waits for the first level to run, turns debug mode on.
  void StartDebug(const std::vector<std::string>& levels = {"Long_1", "Long_2", "Long_3"}) {
    Start(levels);
    ASSERT_TRUE(StepUntilState(GameView::State::RUN));
    app->EnableDebugMode();
    ASSERT_NE(app->GetTerminal(), nullptr);
  }
  bool Run(const std::string& line) { return app->GetTerminal()->Shell().Execute(line); }

  // After a command that wins the level: through the reward screen to the next level's run.
  void FinishWonLevel() {
    ASSERT_TRUE(StepUntil([&] { return TopShopView() != nullptr && view->state == GameView::State::RESULT; }));
    // In debug mode a rewarded video is always at hand, so the screen offers
    // the cash buttons first and its continue button later: press the first
    // way on that a player is shown.
    auto pressable = [](platform::Button* b) { return b && b->isActiveAndEnabled() && b->IsInteractable(); };
    platform::Button* way = nullptr;
    ASSERT_TRUE(StepUntil([&] {
      ShopView* shop = TopShopView();
      if (!shop) return false;
      platform::Button* continueButton =
          shop->continueButton ? shop->continueButton->GetComponent<platform::Button>() : nullptr;
      for (platform::Button* b : {continueButton, shop->getCashButton.get(), shop->skipButton.get()})
        if (pressable(b)) way = b;
      return way != nullptr;
    }));
    way->Press();
    ASSERT_TRUE(StepUntil([&] { return view->state == GameView::State::RUN && !view->IsLoadingLevel(); }));
  }
  // Nothing comes of the command: the same level keeps running.
  void ExpectStillRunning(const std::string& scene) {
    t->Step(60);
    EXPECT_EQ(view->state, GameView::State::RUN);
    EXPECT_EQ(view->levelName, scene);
  }
  size_t PlayedCount() { return ReadProgress().playedLevels.size(); }
};

TEST_F(DebugConsoleTest, DebugModeRegistersTheElevenCommandsOnceInTheirOrder) {
  StartDebug();
  Terminal* first = app->GetTerminal();
  app->EnableDebugMode();  // a second time changes nothing
  EXPECT_EQ(app->GetTerminal(), first);
  EXPECT_EQ(first->gameObject()->name, "Terminal");
  EXPECT_EQ(first->transform()->parent(), app->transform());

  struct Row {
    const char* name;
    int minArgs, maxArgs;
    const char* help;
  };
  const Row expected[] = {
      {"goto", 1, 2, "Go to level"},          {"next", 0, 0, "Go to next level"},
      {"prev", 0, 0, "Go to previous level"}, {"reset", 0, 0, "Reset game"},
      {"clear_save", 0, 0, "Clear save"},     {"whoami", 0, 0, "Get current level's name"},
      {"set_res", 2, 2, "Set resolution"},    {"reset_res", 0, 0, "Reset resolution"},
      {"hide_hud", 0, 0, "Hide HUD"},         {"show_hud", 0, 0, "Show HUD"},
      {"show_mediation", 0, 0, "Show mediation"},
  };
  const auto commands = first->Shell().Commands();
  ASSERT_EQ(commands.size(), std::size(expected));
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(commands[i].name, expected[i].name);
    EXPECT_EQ(commands[i].minArgs, expected[i].minArgs);
    EXPECT_EQ(commands[i].maxArgs, expected[i].maxArgs);
    EXPECT_EQ(commands[i].description, expected[i].help);
  }
  EXPECT_TRUE(view->debugButton && view->debugButton->activeSelf()) << "the in-game view shows its debug button";
}

TEST_F(DebugConsoleTest, CommandsWithTooFewOrTooManyArgumentsAreRefusedAndChangeNothing) {
  StartDebug();
  platform::Screen::SetResolution(1080, 2340);
  for (const char* line : {"goto", "goto Long_3 4 extra", "next now", "set_res 9", "set_res 9 16 1", "prev 1",
                           "warp Long_3"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(Run(line));
  }
  EXPECT_TRUE(app->testLevelName.empty());
  EXPECT_EQ(platform::Screen::width(), 1080);
  EXPECT_EQ(platform::Screen::height(), 2340);
  ExpectStillRunning("Long_1");
  EXPECT_EQ(app->GetLevelIndexPos(), 0);
}

TEST_F(DebugConsoleTest, GotoPlaysTheChosenSceneWithItsNumberThenGoesOnWithTheList) {
  StartDebug();
  EXPECT_TRUE(Run("goto Long_3 7"));
  FinishWonLevel();
  EXPECT_EQ(view->levelName, "Long_3");
  EXPECT_EQ(app->GetLevelName(), "Long_3");
  EXPECT_EQ(app->GetLevelNumber(), 7);
  EXPECT_TRUE(app->isAtTestLevel);

  Run("whoami");
  EXPECT_EQ(app->GetTerminal()->Shell().LogLines().back(), "Long_3");

  app->GetCurrentGame()->SetWin();  // the test level is won
  FinishWonLevel();
  EXPECT_FALSE(app->isAtTestLevel);
  EXPECT_TRUE(app->testLevelName.empty());
  EXPECT_EQ(app->GetLevelIndexPos(), 2);
  EXPECT_EQ(view->levelName, "Long_3");
}

TEST_F(DebugConsoleTest, PrevOnTheFirstLevelDoesNothingAndLaterStepsBack) {
  StartDebug();
  EXPECT_TRUE(Run("prev"));
  ExpectStillRunning("Long_1");
  EXPECT_EQ(app->GetLevelIndexPos(), 0);

  Run("next");
  FinishWonLevel();
  EXPECT_EQ(view->levelName, "Long_2");
  Run("prev");
  FinishWonLevel();
  EXPECT_EQ(view->levelName, "Long_1");
  EXPECT_EQ(app->GetLevelIndexPos(), 0);
}

TEST_F(DebugConsoleTest, NextOnTheLastUnplayedLevelDoesNothing) {
  StartDebug({"Long_1", "Long_2"});
  Run("next");
  FinishWonLevel();
  ASSERT_EQ(view->levelName, "Long_2");
  Run("next");
  ExpectStillRunning("Long_2");
}

TEST_F(DebugConsoleTest, ClearSaveForgetsThePlayedLevelsButKeepsTheCurrentOne) {
  StartDebug();
  Run("next");
  FinishWonLevel();
  ASSERT_EQ(PlayedCount(), 1u);
  ASSERT_EQ(view->levelName, "Long_2");

  EXPECT_TRUE(Run("clear_save"));
  EXPECT_EQ(PlayedCount(), 0u);
  EXPECT_EQ(app->GetLevelName(), "Long_2");
  EXPECT_EQ(app->GetLevelNumber(), 2) << "the number is the level's place in the list";
  ExpectStillRunning("Long_2");
}

TEST_F(DebugConsoleTest, ResetStartsOverFromTheFirstLevelWithNothingPlayed) {
  StartDebug();
  Run("next");
  FinishWonLevel();
  ASSERT_EQ(PlayedCount(), 1u);
  Run("goto Long_3");  // a pending test level is dropped by the reset

  EXPECT_TRUE(Run("reset"));
  EXPECT_EQ(PlayedCount(), 0u);
  FinishWonLevel();
  EXPECT_EQ(view->levelName, "Long_1");
  EXPECT_EQ(app->GetLevelNumber(), 1);
  EXPECT_EQ(PlayedCount(), 0u);
}

TEST_F(DebugConsoleTest, ClearSaveAfterTheWholeListDoesNothing) {
  Start({"Long_1"});
  ASSERT_TRUE(StepUntilState(GameView::State::RUN));
  app->GetCurrentGame()->SetWin();
  FinishWonLevel();
  ASSERT_GE(app->GetLevelIndexPos(), app->Levels().UnplayedCount());
  ASSERT_EQ(PlayedCount(), 1u);
  app->ClearSave({});
  EXPECT_EQ(PlayedCount(), 1u);
  EXPECT_EQ(app->GetLevelIndexPos(), 1);
}

// A tall phone (1080 x 2340, about 0.4615) forced into other shapes, step by step.
TEST_F(DebugConsoleTest, SetResolutionForcesTheAspectRatioOnTheRememberedScreen) {
  StartDebug();
  platform::Screen::SetResolution(1080, 2340);
  struct Step {
    const char* line;
    bool accepted;
    int width, height;
  };
  const Step steps[] = {
      {"set_res 9 16", true, 1080, 1920},     // wider: the width stays
      {"set_res 9 20", true, 1053, 2340},     // narrower: the height stays
      {"set_res 1080 2340", true, 1080, 2340},  // the screen's own shape restores it
      {"set_res 9 16", true, 1080, 1920},
      {"reset_res", true, 1080, 2340},
      {"set_res 0 16", true, 1080, 2340},  // refused by the command: no side may be 0 or less
      {"set_res 9 -16", true, 1080, 2340},
      {"set_res nine 16", true, 1080, 2340},
      {"set_res 3 4", true, 1080, 1440},
      {"set_res 1080 2340", true, 1080, 2340},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    EXPECT_EQ(Run(s.line), s.accepted);
    EXPECT_EQ(platform::Screen::width(), s.width);
    EXPECT_EQ(platform::Screen::height(), s.height);
  }
  EXPECT_LT(app->debugScreenRatio, 0.0f);
}

TEST_F(DebugConsoleTest, HudCommandsAndTheDebugViewActOnTheInGameView) {
  StartDebug();
  Run("hide_hud");
  EXPECT_EQ(view->levelTitle->text(), "");
  Run("show_hud");
  EXPECT_NE(view->levelTitle->text(), "");

  view->ShowDebugView();
  DebugView* debug = nullptr;
  ASSERT_TRUE(StepUntil([&] {
    auto views = manager->GetViews(UILayer::FOREGROUND);
    debug = views.empty() ? nullptr : dynamic_cast<DebugView*>(views.back());
    return debug && manager->IsReady();
  }));
  EXPECT_EQ(debug->hud.get(), view);
  EXPECT_FALSE(debug->consolePanel->activeSelf());
  debug->ToggleConsole();
  EXPECT_TRUE(debug->consolePanel->activeSelf());

  // Typed lines run, and the log is shown with a colour per kind of entry.
  debug->commandInput->SetText("whoami");
  debug->EnterCommand();
  const auto& colors = app->GetTerminal()->Shell().Colors();
  char echoed[32], answer[32];
  std::snprintf(echoed, sizeof echoed, "<color=#%06X>", colors.input);
  std::snprintf(answer, sizeof answer, "<color=#%06X>", colors.foreground);
  const std::string shown = debug->logText->text();
  EXPECT_NE(shown.find(std::string(answer) + "Long_1</color>\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find(echoed), std::string::npos) << shown;
  EXPECT_EQ(debug->commandInput->text(), "");

  debug->ToggleHUD();
  EXPECT_FALSE(view->IsHUDVisible());
  debug->ToggleHUD();
  EXPECT_TRUE(view->IsHUDVisible());
}

}  // namespace
}  // namespace loop_tests
