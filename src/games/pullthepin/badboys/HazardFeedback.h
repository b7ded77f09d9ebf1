#pragma once
// The sound and haptic cues that the bad boys, projectiles and traps give on
// a hit: one of the three hard impacts, and a haptic cue.
#include "games/pullthepin/core/Sound.h"
#include "ui/sound/HapticFeedback.h"

namespace PullThePinGame {

inline void Haptic(LumaFox::UIFeedbackType type) { LumaFox::HapticFeedback::Generate(type); }

}  // namespace PullThePinGame
