#pragma once
// A channel carrying a string. Unlike the other channels it calls its listeners
// from the first registered to the last.
#include "foundation/events/GameEvent.h"

namespace LumaFox {

class StringEventListener;

class StringEvent : public GameEvent<StringEventListener, std::string> {
 public:
  StringEvent() : GameEvent(RaiseOrder::FirstToLast) {}
};

class StringEventListener : public GameEventListener<StringEventListener, StringEvent, BoundStringEvent, std::string> {};

}  // namespace LumaFox
