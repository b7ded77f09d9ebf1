#pragma once
// The three kinds of sound, each with its own source and mixer group.
#include <cstdint>

namespace LumaFox {

enum class SoundType : int32_t {
  MUSIC = 0,
  SFX = 1,
  AMBIENCE = 2,
};

}  // namespace LumaFox
