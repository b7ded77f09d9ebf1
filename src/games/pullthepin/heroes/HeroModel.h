#pragma once
// Dresses the hero or the girl in the active shop model of their category:
// the template goes below the character's display node, its animator becomes
// the character's, its ShopCharacter is switched off (the home-scene walking
// must not run in a level), and the rainbow effect is hung on the model.
#include <string_view>

#include "games/pullthepin/core/Character.h"
#include "platform/core/Resources.h"
#include "platform/render/ParticleSystem.h"

class ShopCharacter;

namespace PullThePinGame::HeroModel {

// Returns the model's ShopCharacter, or none when no model could be made (the
// character then plays without a model or animator; the reason is logged).
ShopCharacter* SetUp(Character& character, std::string_view category, platform::Prefab* rainBowPref,
                     platform::Ref<platform::ParticleSystem>& rainbowFX);

// Plays the rainbow (with its children) unless it is playing already.
void PlayRainbow(platform::ParticleSystem* rainbowFX);

// Moves the character's object onto the layer no ray or contact rule looks at.
void MoveToGhostLayer(Character& character);

}  // namespace PullThePinGame::HeroModel
