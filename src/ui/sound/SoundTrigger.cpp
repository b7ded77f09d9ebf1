/*
 * Plays the chosen effect and haptic cue when the registered method "TriggerSFX" is called; the
 * two are independent, so without a SoundSystem instance the effect is skipped but the cue is
 * still generated.
 */
#include "ui/sound/SoundTrigger.h"

#include "platform/core/Registry.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace LumaFox {

namespace {
const auto kRegisterSoundTrigger =
    platform::Register<SoundTrigger>("LumaFox.SoundTrigger").Method("TriggerSFX", &SoundTrigger::TriggerSFX);
}  // namespace

void SoundTrigger::Fields(platform::FieldVisitor& v) {
  platform::MonoBehaviour::Fields(v);
  v("ID", ID)("hapticID", hapticID);
}

void SoundTrigger::TriggerSFX() {
  if (ID != ExSoundIDs::EMPTY) {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(ID);
  }
  if (hapticID != UIFeedbackType::NONE) HapticFeedback::Generate(hapticID);
}

}  // namespace LumaFox
