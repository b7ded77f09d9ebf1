#pragma once
// The pull-the-pin pieces' one way to play a sound effect (or a random hard impact): through the game's
// sound system, silently nothing when there is none (tests, tools).
#include "ui/sound/SoundIDs.h"
#include "ui/sound/SoundSystem.h"

namespace PullThePinGame {

inline void PlaySFX(LumaFox::ExSoundIDs id) {
  if (auto* s = LumaFox::SoundSystem::Instance()) s->PlaySFX(id);
}

// A random one of the three hard impacts.
inline void PlayRandomImpactSFX() {
  if (auto* s = LumaFox::SoundSystem::Instance())
    s->PlayRandomSFX(LumaFox::ExSoundIDs::SFX_IMPACT_HARD_1, LumaFox::ExSoundIDs::SFX_IMPACT_HARD_3);
}

}  // namespace PullThePinGame
