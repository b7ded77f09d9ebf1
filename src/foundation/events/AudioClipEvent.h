#pragma once
// A channel carrying an audio clip. The audio module's clip type is not part
// of the engine yet, so clips travel as plain engine objects; bound methods
// take a `platform::Object*` (or the clip type, once it exists, through the
// platform's argument conversion, which casts to the parameter's type).
#include "foundation/events/GameEvent.h"

namespace LumaFox {

using AudioClipPayload = platform::Object*;

struct BoundAudioClipEvent : BoundEvent<AudioClipPayload> {};

class AudioClipEventListener;

class AudioClipEvent : public GameEvent<AudioClipEventListener, AudioClipPayload> {};

class AudioClipEventListener
    : public GameEventListener<AudioClipEventListener, AudioClipEvent, BoundAudioClipEvent, AudioClipPayload> {};

class AudioClipEventDispatcher : public GameEventDispatcher<AudioClipEvent, AudioClipPayload> {};

}  // namespace LumaFox
