#pragma once
// A channel carrying a list of strings.
#include "foundation/events/GameEvent.h"

namespace LumaFox {

class StringArrayEventListener;

class StringArrayEvent : public GameEvent<StringArrayEventListener, std::vector<std::string>> {};

class StringArrayEventListener : public GameEventListener<StringArrayEventListener, StringArrayEvent, BoundStringArrayEvent, std::vector<std::string>> {};

}  // namespace LumaFox
