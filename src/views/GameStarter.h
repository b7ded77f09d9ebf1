#pragma once
// A small start-up for the start scene until the full boot sequence exists:
// it starts the texts and the application with the built-in game
// configuration, pushes the in-game view on the foreground layer, begins it,
// and marks it ready once the view manager is idle.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class GameView;

class GameStarter : public platform::MonoBehaviour {
 public:
  void Awake() override;
  void Start() override;

 private:
  static platform::Routine StartRoutine(platform::Ref<GameStarter> self);
  platform::Ref<GameView> gameView;
};
