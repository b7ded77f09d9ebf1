/*
 * Carries a float from a dispatcher's OnTriggerEvent to the channel's Raise, which calls the
 * enabled listeners last registered first.
 */
#pragma once
// A channel carrying a float.
#include "foundation/events/GameEvent.h"

namespace LumaFox {

class FloatEventListener;

class FloatEvent : public GameEvent<FloatEventListener, float> {};

class FloatEventListener : public GameEventListener<FloatEventListener, FloatEvent, BoundFloatEvent, float> {};

class FloatEventDispatcher : public GameEventDispatcher<FloatEvent, float> {};

}  // namespace LumaFox
