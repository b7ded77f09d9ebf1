/*
 * Binds the event, listener and bound-event templates to one payload, a raw platform::Texture2D
 * pointer; the declarations must keep naming that same payload type.
 */
#pragma once
// A channel carrying a 2D texture.
#include "foundation/events/GameEvent.h"
#include "platform/render/Texture.h"

namespace LumaFox {

struct BoundTextureEvent : BoundEvent<platform::Texture2D*> {};

class TextureEventListener;

class TextureEvent : public GameEvent<TextureEventListener, platform::Texture2D*> {};

class TextureEventListener
    : public GameEventListener<TextureEventListener, TextureEvent, BoundTextureEvent, platform::Texture2D*> {};

}  // namespace LumaFox
