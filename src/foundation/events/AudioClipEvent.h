/*
 * Instantiates the shared event templates for a clip pointer, so a raise passes listeners the same
 * clip object, which their callback lists receive as a platform object.
 */
#pragma once
// A channel carrying an audio clip.
#include "foundation/events/GameEvent.h"
#include "platform/audio/AudioClip.h"

namespace LumaFox {

struct BoundAudioClipEvent : BoundEvent<platform::AudioClip*> {};

// Declared early because channel and listener name each other as template arguments.
class AudioClipEventListener;

class AudioClipEvent : public GameEvent<AudioClipEventListener, platform::AudioClip*> {};

class AudioClipEventListener
    : public GameEventListener<AudioClipEventListener, AudioClipEvent, BoundAudioClipEvent, platform::AudioClip*> {};

class AudioClipEventDispatcher : public GameEventDispatcher<AudioClipEvent, platform::AudioClip*> {};

}  // namespace LumaFox
