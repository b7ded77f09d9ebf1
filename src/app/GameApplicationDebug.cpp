// GameApplication's debug mode: the console "Terminal" and its commands.
// Every command that changes the level does it through a win of the level
// being played, so the level loop's own road (NextLevel, then loading
// GetLevelName()) does the rest; while no level runs the win does nothing,
// but the state the command set up still applies to the next load.
#include <cmath>

#include "app/GameApplication.h"
#include "app/debug/Terminal.h"
#include "foundation/Logger.h"
#include "online/ads/MaxMediation.h"
#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"
#include "views/SignInChooserView.h"

using LumaFox::Logger;

namespace {

// Ratios closer than this are the same screen shape.
constexpr float kSameRatio = 1e-3f;

GameView* ActiveGameView() {
  LumaFox::UIManager* ui = LumaFox::UIManager::Instance();
  return ui ? ui->GetActiveView<GameView>(LumaFox::UILayer::FOREGROUND) : nullptr;
}

struct CommandRow {
  const char* name;
  int minArgs;
  int maxArgs;
  const char* help;
  void (GameApplication::*run)(const std::vector<std::string>&);
};

}  // namespace

void GameApplication::EnableDebugMode() {
  if (isDebugMode) return;
  isDebugMode = true;
  if (LumaFox::MaxMediation* ads = LumaFox::MaxMediation::Instance()) ads->TurnOffAds();
  isAtTestLevel = false;
  testLevelNumber = -1;
  testLevelName.clear();

  platform::GameObject* object = platform::GameObject::Create("Terminal");
  object->transform()->SetParent(gameObject()->transform(), false);
  terminal = object->AddComponent<Terminal>();
  RegisterDebugCommands();
  EnableDebugButton();
#ifdef LUMAFOX_DEBUG_BUILD
  // Debug builds let the tester pick the account a simulated sign-in returns.
  SignInChooserView::Install();
#endif
  Logger::Important("Debug mode on");
}

Terminal* GameApplication::GetTerminal() const { return terminal.get(); }

void GameApplication::RegisterDebugCommands() {
  // Name, argument range, help text, operation: the order is the order of the console's list.
  static const CommandRow kCommands[] = {
      {"goto", 1, 2, "Go to level", &GameApplication::GoToLevel},
      {"next", 0, 0, "Go to next level", &GameApplication::ForceNextLevel},
      {"prev", 0, 0, "Go to previous level", &GameApplication::ForcePrevLevel},
      {"reset", 0, 0, "Reset game", nullptr},
      {"clear_save", 0, 0, "Clear save", &GameApplication::ClearSave},
      {"whoami", 0, 0, "Get current level's name", &GameApplication::WhoAmI},
      {"set_res", 2, 2, "Set resolution", &GameApplication::SetResolution},
      {"reset_res", 0, 0, "Reset resolution", &GameApplication::ResetResolution},
      {"hide_hud", 0, 0, "Hide HUD", &GameApplication::HideHUD},
      {"show_hud", 0, 0, "Show HUD", &GameApplication::ShowHUD},
      {"show_mediation", 0, 0, "Show mediation", &GameApplication::ShowMediation},
  };
  Terminal* console = terminal.get();
  if (!console) return;
  platform::Ref<GameApplication> self(this);
  for (const CommandRow& row : kCommands) {
    auto run = row.run;
    console->Shell().RegisterCommand(row.name, row.help, row.minArgs, row.maxArgs,
                                     [self, run](const std::vector<std::string>& args) {
                                       GameApplication* app = self.get();
                                       if (!app) return;
                                       if (run)
                                         (app->*run)(args);
                                       else
                                         app->ResetGame();
                                     });
  }
}

void GameApplication::ConsoleLog(const std::string& text, bool isError) {
  if (Terminal* console = terminal.get())
    console->Shell().Log(text, isError ? platform::ConsoleLogType::Error : platform::ConsoleLogType::Message);
}

void GameApplication::EnableDebugButton() {
  if (GameView* view = ActiveGameView(); view && view->debugButton) view->debugButton->SetActive(true);
}

void GameApplication::EnableHUD(bool visible) {
  if (GameView* view = ActiveGameView()) view->EnableHUD(visible);
}

void GameApplication::WinCurrentLevel() {
  if (BaseGame::BaseGame* game = GetCurrentGame()) game->SetWin();
}

// ---------------------------------------------------------------- level commands

void GameApplication::GoToLevel(const std::vector<std::string>& args) {
  if (args.empty()) return;
  testLevelName = args[0];
  testLevelNumber = -1;
  if (args.size() > 1) {
    if (auto number = platform::DebugConsole::ParseInt(args[1]))
      testLevelNumber = *number;
    else
      ConsoleLog("goto: the level number " + args[1] + " is not a whole number; a random one is shown", true);
  }
  isAtTestLevel = false;
  WinCurrentLevel();
}

void GameApplication::ForceNextLevel(const std::vector<std::string>&) {
  if (levels.GetLevelIndexPos() < levels.UnplayedCount() - 1 && GetCurrentGame()) WinCurrentLevel();
}

void GameApplication::ForcePrevLevel(const std::vector<std::string>&) {
  if (levels.GetLevelIndexPos() <= 0) return;
  // The win's NextLevel adds one back: the previous level is loaded.
  levels.SetLevelIndexPos(levels.GetLevelIndexPos() - 2);
  WinCurrentLevel();
}

void GameApplication::ResetGame() {
  isAtTestLevel = false;
  testLevelNumber = -1;
  testLevelName.clear();
  WinCurrentLevel();
  // The win is handled on a later frame; its NextLevel moves from -1 to the list's first entry.
  levels.SetLevelIndexPos(-1);
  savedLevelHashes.clear();
  SaveData();
  UpdateLevelList();
}

void GameApplication::ClearSave(const std::vector<std::string>&) {
  const int pos = levels.GetLevelIndexPos();
  if (pos < 0 || pos >= levels.UnplayedCount()) {
    // After the whole list has been played there is no current level to stay on.
    Logger::Warning("clear_save: no unplayed level is current; nothing is cleared");
    ConsoleLog("clear_save: no unplayed level is current; nothing is cleared", true);
    return;
  }
  // With every entry unplayed again, the list index is also the position of the same level.
  levels.SetLevelIndexPos(levels.LevelIndices()[static_cast<size_t>(pos)]);
  savedLevelHashes.clear();
  SaveData();
  UpdateLevelList();
}

void GameApplication::WhoAmI(const std::vector<std::string>&) { ConsoleLog(GetLevelName()); }

// ---------------------------------------------------------------- screen commands

void GameApplication::SetResolution(const std::vector<std::string>& args) {
  if (args.size() < 2) return;
  const auto width = platform::DebugConsole::ParseFloat(args[0]);
  const auto height = platform::DebugConsole::ParseFloat(args[1]);
  if (!width || !height || !(*width > 0) || !(*height > 0) || !std::isfinite(*width) || !std::isfinite(*height)) {
    ConsoleLog("set_res: both sides must be positive numbers", true);
    return;
  }
  if (originalScreenRatio < 0) {
    originalScreenWidth = platform::Screen::width();
    originalScreenHeight = platform::Screen::height();
    originalScreenRatio = static_cast<float>(originalScreenWidth) / static_cast<float>(originalScreenHeight);
  }
  const float target = *width / *height;
  if (std::fabs(target - originalScreenRatio) > kSameRatio) {
    SetResolution(target);
  } else if (debugScreenRatio > 0) {
    ResetResolution();
  }
}

void GameApplication::SetResolution(float targetRatio) {
  debugScreenRatio = targetRatio;
  if (targetRatio < originalScreenRatio) {
    // Narrower than the screen: keep the height.
    platform::Screen::SetResolution(static_cast<int>(std::lround(originalScreenHeight * targetRatio)),
                                    originalScreenHeight, true);
  } else {
    platform::Screen::SetResolution(originalScreenWidth,
                                    static_cast<int>(std::lround(originalScreenWidth / targetRatio)), true);
  }
}

void GameApplication::ResetResolution() {
  debugScreenRatio = -1.0f;
  platform::Screen::SetResolution(originalScreenWidth, originalScreenHeight, true);
}

void GameApplication::ResetResolution(const std::vector<std::string>&) {
  if (originalScreenRatio < 0) return;
  ResetResolution();
}

// ---------------------------------------------------------------- HUD and ads

void GameApplication::HideHUD(const std::vector<std::string>&) { EnableHUD(false); }
void GameApplication::ShowHUD(const std::vector<std::string>&) { EnableHUD(true); }

void GameApplication::ShowMediation(const std::vector<std::string>&) {
  if (LumaFox::MaxMediation* ads = LumaFox::MaxMediation::Instance()) ads->ShowMediationDebugger();
}
