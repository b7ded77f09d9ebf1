#pragma once
// Sound ids: the index of a clip in the sound system's clip list. `SoundIDs`
// holds the brand jingle (id 0); `ExSoundIDs` holds the game's own sounds,
// which start at 1. Header-only, so the build's sound generator can name its
// files after the ids without linking the game.
#include <array>
#include <cstdint>
#include <string_view>

namespace LumaFox {

enum class SoundIDs : int32_t {
  EMPTY = -1,
  SFX_SONIC_BRAND = 0,
};

enum class ExSoundIDs : int32_t {
  EMPTY = -1,
  BGM = 1,
  SFX_IMPACT_HARD_1 = 2,
  SFX_IMPACT_HARD_2 = 3,
  SFX_IMPACT_HARD_3 = 4,
  SFX_COLLECT_ITEM_1 = 5,
  SFX_COLLECT_ITEM_2 = 6,
  SFX_COLLECT_ITEM_3 = 7,
  SFX_COLLECT_ITEM_4 = 8,
  SFX_CHEER = 9,
  SFX_THUMPS = 10,
  UI_ACCEPT = 11,
  UI_BACK = 12,
  UI_RESET = 13,
  SFX_POP_BUBBLE = 14,
  SFX_LEVEL_COMPLETED = 15,
  SFX_LEVEL_FAILED = 16,
  SFX_SPRING_BOUNCE = 17,
  SFX_ELECTRIC_EXPLOSION = 18,
  SFX_FLAME_THROWER = 19,
  SFX_ICE_BLOW = 20,
  AMB_LAVA_LOOP = 21,
  SFX_WATER = 22,
  SFX_GAS_1 = 23,
  SFX_CLANK = 24,
  SFX_ANVIL = 25,
  SFX_CASH = 26,
  SFX_UNLOCK_1 = 27,
  SFX_UNLOCK_2 = 28,
  SFX_ICING = 29,
  AMB_DRAWING = 30,
  AMB_LASER = 31,
  SFX_WHOOSH_1 = 32,
  SFX_WATER_BOMB = 33,
  SFX_PICKUP = 34,
};

// The name of every id from 0 on, in id order: the clip of id n is the file
// named kSoundIdNames[n].
inline constexpr std::array<std::string_view, 35> kSoundIdNames = {
    "SFX_SONIC_BRAND",    "BGM",
    "SFX_IMPACT_HARD_1",  "SFX_IMPACT_HARD_2",
    "SFX_IMPACT_HARD_3",  "SFX_COLLECT_ITEM_1",
    "SFX_COLLECT_ITEM_2", "SFX_COLLECT_ITEM_3",
    "SFX_COLLECT_ITEM_4", "SFX_CHEER",
    "SFX_THUMPS",         "UI_ACCEPT",
    "UI_BACK",            "UI_RESET",
    "SFX_POP_BUBBLE",     "SFX_LEVEL_COMPLETED",
    "SFX_LEVEL_FAILED",   "SFX_SPRING_BOUNCE",
    "SFX_ELECTRIC_EXPLOSION", "SFX_FLAME_THROWER",
    "SFX_ICE_BLOW",       "AMB_LAVA_LOOP",
    "SFX_WATER",          "SFX_GAS_1",
    "SFX_CLANK",          "SFX_ANVIL",
    "SFX_CASH",           "SFX_UNLOCK_1",
    "SFX_UNLOCK_2",       "SFX_ICING",
    "AMB_DRAWING",        "AMB_LASER",
    "SFX_WHOOSH_1",       "SFX_WATER_BOMB",
    "SFX_PICKUP",
};

// "EMPTY" for -1, the id's name for a known id, the empty text otherwise.
constexpr std::string_view SoundIdName(int32_t id) {
  if (id == -1) return "EMPTY";
  if (id < 0 || id >= static_cast<int32_t>(kSoundIdNames.size())) return {};
  return kSoundIdNames[static_cast<size_t>(id)];
}

}  // namespace LumaFox
