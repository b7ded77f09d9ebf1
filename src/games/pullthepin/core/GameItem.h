#pragma once
// The base of every item of a pin level: a framework item bound to the pin
// game. It adds nothing; it only fixes the two types of the framework.
#include "minigame/Game.h"

namespace PullThePinGame {

class Game;
class GameItem;

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace PullThePinGame
