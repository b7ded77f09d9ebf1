/*
 * Swaps a level piece for its burst effect; the effect changes parent first, because as a child of
 * the piece it would be switched off along with it.
 */
#include "games/pullthepin/pieces/PieceContacts.h"

#include "ui/sound/HapticFeedback.h"
#include "games/pullthepin/core/Sound.h"

namespace PullThePinGame {

void Burst(platform::Component& piece, platform::GameObject* effect, LumaFox::ExSoundIDs sound) {
  if (effect) {
    effect->transform()->SetParent(piece.transform()->parent(), true);
    effect->SetActive(true);
  }
  piece.gameObject()->SetActive(false);
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactHeavy);
  PlaySFX(sound);
}

}  // namespace PullThePinGame
