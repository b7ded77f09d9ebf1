#pragma once
// The game configuration played when none can be had at all (no backend
// answer, no cached copy and no readable built-in file): the record's
// defaults with the build's level list, hidden eggs and gift step, the same as
// the built-in file ships.
#include "online/backend/GameConfig.h"

LumaFox::GameConfig DefaultGameConfig();
