#pragma once
// Which HUD icon, and which sprite, flying icons use.
#include <cstdint>

enum class IconPack : int32_t { CASH = 0, POWER_UP = 1, TICKET = 2, KEY = 3 };
