/*
 * Takes a bool from dispatcher through channel to the enabled listeners, last registered first,
 * each running its callback list with it.
 */
#pragma once
// A channel carrying a bool.
#include "foundation/events/GameEvent.h"

namespace LumaFox {

class BoolEventListener;

class BoolEvent : public GameEvent<BoolEventListener, bool> {};

class BoolEventListener : public GameEventListener<BoolEventListener, BoolEvent, BoundBoolEvent, bool> {};

class BoolEventDispatcher : public GameEventDispatcher<BoolEvent, bool> {};

}  // namespace LumaFox
