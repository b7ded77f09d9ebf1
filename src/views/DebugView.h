#pragma once
// The testers' debug screen ("UI/Views/Debug"), opened from the in-game view's
// debug button: the console's log in colour (scrolled to the bottom, rebuilt
// whenever the log changes), a line to type commands into, and buttons that
// fold the console panel, toggle the HUD and reset the game.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/views/UIView.h"

class GameView;

class DebugView : public LumaFox::UIView {
 public:
  platform::Ref<platform::Text> logText;
  platform::Ref<platform::InputField> commandInput;
  platform::Ref<platform::GameObject> consolePanel;
  platform::Ref<platform::ScrollRect> logScrollRect;
  platform::Ref<GameView> hud;
  std::string stringBuilder;
  bool showConsole = false;

  void OnLoaded() override;
  void OnUnloaded() override;

  // ---- bound to the template
  void ToggleConsole();
  void ToggleHUD();
  void ResetGame();
  // Hands the typed line to the console to parse and run.
  void EnterCommand();
  // The in-game view sets `hud` itself when it opens this view; nothing calls Init.
  void Init(GameView* view);

  // The log as the view shows it: one coloured rich-text line per entry.
  static std::string BuildLogText();
  void Fields(platform::FieldVisitor& v) override;

 private:
  void RebuildLog();
  void ScrollToBottom();
  int logListener = 0;
};
