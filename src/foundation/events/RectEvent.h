#pragma once
// A channel carrying a rectangle (x min, y min, width, height).
#include "foundation/events/GameEvent.h"

namespace LumaFox {

class RectEventListener;

class RectEvent : public GameEvent<RectEventListener, platform::Rect> {};

class RectEventListener : public GameEventListener<RectEventListener, RectEvent, BoundRectEvent, platform::Rect> {};

}  // namespace LumaFox
