/*
 * Applies a state's cue to a character's rig, skipping a part whose target is missing; walk
 * changes go through SetWalkFlag, which writes the flag only when it differs.
 */
#include "minigame/CharacterState.h"

namespace BaseGame {

void SetWalkFlag(platform::Animator* animator, bool on) {
  if (animator && animator->GetBool(WALK_FLAG) != on) animator->SetBool(WALK_FLAG, on);
}

void ShowStateCue(const StateCue& cue, platform::Animator* animator, EmojiHandler* emoji) {
  if (cue.hasEmoji && emoji) emoji->TriggerEmoji(cue.emoji);
  if (cue.walk != StateCue::Walk::KEEP) SetWalkFlag(animator, cue.walk == StateCue::Walk::ON);
  if (cue.trigger && animator) animator->SetTrigger(cue.trigger);
}

}  // namespace BaseGame
