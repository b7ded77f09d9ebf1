/*
 * Binds the event, listener and dispatcher templates to platform::Vector3; listener and dispatcher
 * both name VectorEvent, so the payload types must agree.
 */
#pragma once
// A channel carrying a 3D vector.
#include "foundation/events/GameEvent.h"

namespace LumaFox {

class VectorEventListener;

class VectorEvent : public GameEvent<VectorEventListener, platform::Vector3> {};

class VectorEventListener : public GameEventListener<VectorEventListener, VectorEvent, BoundVector3Event, platform::Vector3> {};

class VectorEventDispatcher : public GameEventDispatcher<VectorEvent, platform::Vector3> {};

}  // namespace LumaFox
