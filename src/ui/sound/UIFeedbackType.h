#pragma once
// The kinds of haptic cue the game asks for.
#include <cstdint>

namespace LumaFox {

enum class UIFeedbackType : int32_t {
  NONE = -1,
  Selection = 0,
  ImpactLight = 1,
  ImpactMedium = 2,
  ImpactHeavy = 3,
  Success = 4,
  Warning = 5,
  Error = 6,
  Soft = 7,
};

}  // namespace LumaFox
