#pragma once
// The state switch of the characters of the 3D kinds, and what a character
// shows on entering a state (its walk flag, an emoji, an animator trigger),
// kept as one table so the same state looks the same in every kind.
//
// A character using it has `state`, `lastState` (its STATE enum, with NONE,
// IDLE and WIN; WALK and DETECTED where it has them) and `isWaitingLose`.
#include "minigame/helpers/EmojiHandler.h"
#include "platform/anim/Animator.h"

namespace BaseGame {

// The walk flag of every character rig.
inline constexpr const char* WALK_FLAG = "IsWalking";

// Sets the rig's walk flag when it differs (no animator: nothing).
void SetWalkFlag(platform::Animator* animator, bool on);

// What a character shows on entering a state, in this order: the emoji, the
// walk flag, the animator trigger.
struct StateCue {
  enum class Walk { KEEP, OFF, ON };
  bool hasEmoji = false;
  EmojiHandler::EMOJI emoji = EmojiHandler::EMOJI::IN_LOVE;
  Walk walk = Walk::KEEP;
  const char* trigger = nullptr;
};

namespace StateCues {
inline constexpr StateCue NONE{};
inline constexpr StateCue IDLE{false, EmojiHandler::EMOJI::IN_LOVE, StateCue::Walk::OFF, "idle"};
inline constexpr StateCue WALK{false, EmojiHandler::EMOJI::IN_LOVE, StateCue::Walk::ON, nullptr};
inline constexpr StateCue WIN{true, EmojiHandler::EMOJI::IN_LOVE, StateCue::Walk::KEEP, "cheer"};
inline constexpr StateCue DETECTED{true, EmojiHandler::EMOJI::AWWW, StateCue::Walk::KEEP, "detect"};
}  // namespace StateCues

// Plays `cue` on the rig; a missing animator or emoji bubble shows nothing of its part.
void ShowStateCue(const StateCue& cue, platform::Animator* animator, EmojiHandler* emoji);

// The cue of a state of any kind's STATE enum; states without one (RUN, NONE) show nothing.
template <class TState>
constexpr StateCue CueOf(TState s) {
  if (s == TState::IDLE) return StateCues::IDLE;
  if (s == TState::WIN) return StateCues::WIN;
  if constexpr (requires { TState::WALK; })
    if (s == TState::WALK) return StateCues::WALK;
  if constexpr (requires { TState::DETECTED; })
    if (s == TState::DETECTED) return StateCues::DETECTED;
  return StateCues::NONE;
}

// Switches the character to `next`: nothing while it waits for its lose or
// when it is already there; the first state it takes counts as its last one
// too. True when it switched.
template <class TCharacter, class TState>
bool SwitchState(TCharacter& c, TState next) {
  if (next == c.state || c.isWaitingLose) return false;
  c.lastState = c.state == TState::NONE ? next : c.state;
  c.state = next;
  return true;
}

// SwitchState, then the new state's cue on the character's rig.
template <class TCharacter, class TState>
bool EnterState(TCharacter& c, TState next, platform::Animator* animator, EmojiHandler* emoji) {
  if (!SwitchState(c, next)) return false;
  ShowStateCue(CueOf(next), animator, emoji);
  return true;
}

}  // namespace BaseGame
