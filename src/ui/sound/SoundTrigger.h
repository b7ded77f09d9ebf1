#pragma once
// A component that UI controls call (through their content bindings) to play
// an effect and a haptic cue: TriggerSFX plays `ID` unless it is EMPTY, then
// the cue `hapticID` unless it is NONE.
#include "platform/core/Component.h"
#include "ui/sound/SoundIDs.h"
#include "ui/sound/UIFeedbackType.h"

namespace LumaFox {

class SoundTrigger : public platform::MonoBehaviour {
 public:
  ExSoundIDs ID = ExSoundIDs::EMPTY;
  UIFeedbackType hapticID = UIFeedbackType::NONE;

  void TriggerSFX();

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
