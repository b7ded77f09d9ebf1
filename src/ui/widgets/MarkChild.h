#pragma once
// A marker on an object, found by type; it has no fields and does nothing.
#include "platform/core/Component.h"

namespace LumaFox {

class MarkChild : public platform::MonoBehaviour {};

}  // namespace LumaFox
