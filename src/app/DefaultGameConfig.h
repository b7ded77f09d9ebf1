#pragma once
// The game configuration the game plays with until a configured one is
// fetched: the record's defaults with the build's level list.
#include "online/backend/GameConfig.h"

LumaFox::GameConfig DefaultGameConfig();
