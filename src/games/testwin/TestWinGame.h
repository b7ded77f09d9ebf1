#pragma once
// A tiny puzzle kind for exercising the level loop: each countdown item wins
// the level after its number of frames. `AutoBegin` starts the level by itself
// when the scene runs without the in-game view.
#include "minigame/Game.h"

namespace TestWinGame {

class GameItem;

class Game : public BaseGame::Game<Game, GameItem> {};

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

class CountdownItem : public GameItem {
 public:
  int winAfterFrames = 60;
  bool loseInstead = false;
  int framesSeen = 0;

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
};

class AutoBegin : public platform::MonoBehaviour {
 public:
  platform::Ref<Game> game;
  void Fields(platform::FieldVisitor& v) override;
  void Update() override;

 private:
  bool begun_ = false;
};

}  // namespace TestWinGame
