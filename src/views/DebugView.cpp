/*
 * Mirrors the console's log into a text field and passes typed lines back to the same shell. The
 * view listens for log changes from OnLoaded to OnUnloaded, and each change rebuilds the whole
 * text from the shell's entries instead of appending to it. The console is looked up afresh on
 * each use, so without an application or terminal the log is empty and commands are dropped.
 */
#include "views/DebugView.h"

#include <cstdio>

#include "app/GameApplication.h"
#include "app/debug/Terminal.h"
#include "platform/core/Registry.h"
#include "ui/sound/SoundSystem.h"
#include "views/GameView.h"

namespace {
const auto kRegisterDebugView = platform::Register<DebugView>("DebugView")
                                    .Method("ToggleConsole", &DebugView::ToggleConsole)
                                    .Method("ToggleHUD", &DebugView::ToggleHUD)
                                    .Method("ResetGame", &DebugView::ResetGame)
                                    .Method("EnterCommand", &DebugView::EnterCommand);

Terminal* Console() {
  GameApplication* app = GameApplication::HasInstance() ? GameApplication::Instance() : nullptr;
  return app ? app->GetTerminal() : nullptr;
}

std::string Hex(uint32_t rgb) {
  // Six digits and the terminating zero need seven bytes; the mask drops any bits above the 24 of
  // the colour, so 0xFF00FF00 gives "00FF00".
  char out[8];
  std::snprintf(out, sizeof out, "%06X", static_cast<unsigned>(rgb & 0xffffffu));
  return out;
}
}  // namespace

void DebugView::OnLoaded() {
  UIView::OnLoaded();
  showConsole = false;
  RebuildLog();
  if (Terminal* console = Console()) {
    // The shell keeps this callback, so it holds a Ref that it tests rather than a bare `this`,
    // which could dangle once the view is gone.
    platform::Ref<DebugView> self(this);
    logListener = console->Shell().AddLogListener([self] {
      if (self) self->RebuildLog();
    });
  }
}

void DebugView::OnUnloaded() {
  if (Terminal* console = Console(); console && logListener) console->Shell().RemoveLogListener(logListener);
  // Zero means no listener, so a second unload removes nothing.
  logListener = 0;
  UIView::OnUnloaded();
}

std::string DebugView::BuildLogText() {
  std::string out;
  Terminal* console = Console();
  if (!console) return out;
  const platform::ConsoleColors& colors = console->Shell().Colors();
  for (const platform::ConsoleLogEntry& entry : console->Shell().LogEntries()) {
    uint32_t colour = colors.error;  // errors, assertions, exceptions
    switch (entry.type) {
      case platform::ConsoleLogType::Warning: colour = colors.warning; break;
      case platform::ConsoleLogType::Message: colour = colors.foreground; break;
      case platform::ConsoleLogType::Input: colour = colors.input; break;
      case platform::ConsoleLogType::ShellMessage: colour = colors.shell; break;
      default: break;
    }
    out += "<color=#" + Hex(colour) + ">" + entry.text + "</color>\n";
  }
  return out;
}

void DebugView::RebuildLog() {
  stringBuilder = BuildLogText();
  if (logText) logText->SetText(stringBuilder);
  ScrollToBottom();
}

void DebugView::ScrollToBottom() {
  if (!logScrollRect) return;
  // Zero is the bottom end of the scroll range.
  logScrollRect->SetVerticalNormalizedPosition(0.0f);
  logScrollRect->SetVelocity(platform::Vector2(0.0f, 1000.0f));
}

void DebugView::ToggleConsole() {
  showConsole = !showConsole;
  if (consolePanel) consolePanel->SetActive(showConsole);
  if (showConsole) ScrollToBottom();
}

void DebugView::ToggleHUD() {
  // Does nothing until the in-game view has set `hud`.
  if (GameView* view = hud.get()) view->ToggleVisibility();
}

void DebugView::ResetGame() {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_RESET);
  if (GameApplication::HasInstance()) GameApplication::Instance()->ResetGame();
}

void DebugView::EnterCommand() {
  if (!commandInput) return;
  const std::string line = commandInput->text();
  if (Terminal* console = Console()) console->Shell().Execute(line);
  // Cleared even when no console took the line, and without raising the field's change event.
  commandInput->SetTextWithoutNotify("");
}

void DebugView::Init(GameView* view) { hud = view; }

void DebugView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("logText", logText)("commandInput", commandInput)("consolePanel", consolePanel)("logScrollRect", logScrollRect)(
      "hud", hud)("showConsole", showConsole);
}
