#pragma once
// A half-line in the x-y plane for 2D physics queries; the direction is kept unit length.

#include "platform/math/Vector2.h"

namespace platform {

struct Ray2D {
    Vector2 origin;
    Vector2 direction{1.0f, 0.0f};

    Ray2D() = default;
    Ray2D(Vector2 origin_, Vector2 direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector2 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
