#pragma once
// The game's start-up component (the boot scene's `Boot`): it starts
// GameApplication when booting begins, hands it the game configuration (level
// list, thresholds, flags, debug code), gives the audio ads their gap and the
// reward amounts their values, pushes the in-game view under the splash, and
// at the end marks the view ready, starts the music and the ads.
#include "app/GameParameters.h"
#include "app/boot/Boot.h"
#include "online/push/NativeBridgeGlue.h"

class GameView;

class BootExt : public LumaFox::Boot, public LumaFox::ILumaFoxAdguardInitCallback {
 public:
  static constexpr const char* GAME_VIEW = "UI/Views/GameView";

  // ---- settings of the boot scene
  platform::Ref<GameParameters> gameParameters;  // the shared reward amounts

  // The in-game view once it has been pushed.
  GameView* PushedGameView() const;

  void OnGameConfigResponse(const LumaFox::GameConfig& config) override;
  platform::Routine PushGameView() override;
  void OnStartBooting() override;
  void OnEndBooting() override;
  // The pin levels of the build with the record's defaults.
  LumaFox::GameConfig FallbackGameConfig() const override;

  // The native plug-in finished initialising (nothing starts it in this build).
  void onInitFinished() override;

  void Fields(platform::FieldVisitor& v) override;

 private:
  void StartAds();

  platform::Ref<GameView> gameView;
};
