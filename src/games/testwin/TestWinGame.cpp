/*
 * Counts the updates an item gets after its begin and ends the level at the limit, while a
 * separate component begins an idle game once.
 */
#include "games/testwin/TestWinGame.h"

#include "platform/core/Registry.h"

namespace TestWinGame {

void CountdownItem::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("winAfterFrames", winAfterFrames)("loseInstead", loseInstead);
}

void CountdownItem::BeginGame() {
  GameItem::BeginGame();
  framesSeen = 0;
}

void CountdownItem::UpdateGame(float) {
  // Counts before comparing: with 60, updates 1 to 59 return and the 60th ends the level.
  if (++framesSeen < winAfterFrames) return;
  if (loseInstead)
    SetLose();
  else
    SetWin();
}

void AutoBegin::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("game", game);
}

void AutoBegin::Update() {
  // begun_ keeps a game that returns to IDLE from being started again.
  if (begun_ || !game || game->runState != BaseGame::BaseGame::RunState::IDLE) return;
  begun_ = true;
  game->BeginGame(false);
}

static auto registerGame = platform::Register<Game>("TestWinGame.Game");
static auto registerItem = platform::Register<CountdownItem>("TestWinGame.CountdownItem");
static auto registerAutoBegin = platform::Register<AutoBegin>("TestWinGame.AutoBegin");

}  // namespace TestWinGame
