#pragma once
// Shows a level's tutorial hand and puts it away at the player's next touch:
// for kinds whose game does not drive a hand of its own, a level places the
// hand (tracing the gesture) and this beside it. A hand for a later move
// (the rope after the first pin) waits for that many touches first.
#include <cstdint>

#include "minigame/helpers/HandTutorialPath.h"
#include "platform/core/GameObject.h"

class TutorialHandUntilTouch : public platform::MonoBehaviour {
 public:
  // ---- settings of the level
  platform::Ref<HandTutorialPath> hand;
  int32_t touchesBefore = 0;  // touches the player makes before the hand's turn
  float delay = 0.3f;         // seconds from the level's start, or from the last of those touches

  // ---- run state
  int32_t touches = 0;
  float ticker = 0.0f;
  bool shown = false;
  bool dismissed = false;

  void Fields(platform::FieldVisitor& v) override;
  void Update() override;
};
