#include "games/pullthepin/liquids/LiquidsDemo.h"

#include "games/pullthepin/core/Game.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace PullThePinGame::Water2D {

namespace {
const auto kRegisterDemo = platform::Register<LiquidsDemo>("PullThePinGame.Water2D.LiquidsDemo");
}

void LiquidsDemo::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("game", game);
}

void LiquidsDemo::Update() {
  // The game is idle once its first run is over; the level loop would begin it now.
  if (begun_ || !game || game->runState != BaseGame::BaseGame::RunState::IDLE) return;
  begun_ = true;
  game->BeginGame(false);
}

}  // namespace PullThePinGame::Water2D
