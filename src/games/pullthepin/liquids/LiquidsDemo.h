#pragma once
// Begins a pin level's game by itself when the scene runs alone (no in-game
// view to do it), for the liquids showcase scene and headless screenshots.
#include "platform/core/Component.h"

namespace PullThePinGame {
class Game;
}

namespace PullThePinGame::Water2D {

class LiquidsDemo : public platform::MonoBehaviour {
 public:
  platform::Ref<Game> game;

  void Fields(platform::FieldVisitor& v) override;
  void Update() override;

 private:
  bool begun_ = false;
};

}  // namespace PullThePinGame::Water2D
