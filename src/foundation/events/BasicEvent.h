#pragma once
// A channel without a payload: a raise runs each listener's callback list directly.
#include "foundation/events/GameEvent.h"

namespace LumaFox {

class BasicEventListener;

class BasicEvent : public GameEvent<BasicEventListener> {};

class BasicEventListener : public GameEventListener<BasicEventListener, BasicEvent, platform::EventBindings> {};

class BasicEventDispatcher : public GameEventDispatcher<BasicEvent> {};

}  // namespace LumaFox
