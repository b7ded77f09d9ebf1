#pragma once
// The non-generic base of every item, so that items can be recognised without
// knowing their game's types.
#include "platform/core/GameObject.h"

namespace BaseGame {

class BaseGameItem : public platform::MonoBehaviour {};

}  // namespace BaseGame
