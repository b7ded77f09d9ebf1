#pragma once
// The sound and haptic cues that the bad boys, projectiles and traps give on
// a hit: one of the three hard impacts, and a haptic cue.
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundIDs.h"
#include "ui/sound/SoundSystem.h"

namespace PullThePinGame {

inline void PlaySFX(LumaFox::ExSoundIDs id) {
  if (auto* s = LumaFox::SoundSystem::Instance()) s->PlaySFX(id);
}

// A random one of SFX_IMPACT_HARD_1 to SFX_IMPACT_HARD_3.
inline void PlayRandomImpactSFX() {
  if (auto* s = LumaFox::SoundSystem::Instance())
    s->PlayRandomSFX(LumaFox::ExSoundIDs::SFX_IMPACT_HARD_1, LumaFox::ExSoundIDs::SFX_IMPACT_HARD_3);
}

inline void Haptic(LumaFox::UIFeedbackType type) { LumaFox::HapticFeedback::Generate(type); }

}  // namespace PullThePinGame
