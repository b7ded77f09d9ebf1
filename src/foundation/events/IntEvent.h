#pragma once
// A channel carrying a 32-bit integer.
#include "foundation/events/GameEvent.h"

namespace LumaFox {

class IntEventListener;

class IntEvent : public GameEvent<IntEventListener, int32_t> {};

class IntEventListener : public GameEventListener<IntEventListener, IntEvent, BoundIntEvent, int32_t> {};

}  // namespace LumaFox
