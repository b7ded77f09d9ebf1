#include "games/pullthepin/pieces/PieceContacts.h"

#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace PullThePinGame {

void Burst(platform::Component& piece, platform::GameObject* effect, LumaFox::ExSoundIDs sound) {
  if (effect) {
    effect->transform()->SetParent(piece.transform()->parent(), true);
    effect->SetActive(true);
  }
  piece.gameObject()->SetActive(false);
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactHeavy);
  if (auto* sounds = LumaFox::SoundSystem::Instance()) sounds->PlaySFX(sound);
}

}  // namespace PullThePinGame
