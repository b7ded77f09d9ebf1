#pragma once
// Geometry that colliders hand to the world: convex pieces (circles, convex
// polygons of at most 8 vertices, segments) already placed in their body's
// frame, and the 2D affine map that places them.
#include <array>
#include <cmath>

#include "platform/math/Math.h"

namespace platform {

// x' = a x + c y + tx, y' = b x + d y + ty (columns (a, b) and (c, d)).
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vector2 ApplyLinear(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  float determinant() const { return a * d - b * c; }
  // The larger stretch of the two axes, for radii.
  float maxScale() const { return std::fmax(std::hypot(a, b), std::hypot(c, d)); }
  // Rotation angle (radians) and signed axis scales, shear ignored: a mirror
  // shows as a negative y scale.
  void Decompose(float& angle, float& sx, float& sy) const {
    sx = std::hypot(a, b);
    angle = sx > 0 ? std::atan2(b, a) : 0.0f;
    sy = sx > 0 ? determinant() / sx : std::hypot(c, d);
  }
  // Same map within a small relative tolerance (float noise from pose round trips).
  bool Near(const Affine2D& o) const {
    auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * (1.0f + std::fmax(std::fabs(x), std::fabs(y))); };
    return close(a, o.a) && close(b, o.b) && close(c, o.c) && close(d, o.d) && close(tx, o.tx) && close(ty, o.ty);
  }
};

// The world keeps polygons and segments this far apart from what they touch
// (Box2D's polygon skin); shapes that must line up with circles account for it.
constexpr float kPolygonSkin = 0.01f;

struct ShapePiece2D {
  enum class Kind { Circle, Polygon, Edge };
  Kind kind = Kind::Circle;
  Vector2 center;               // circles
  float radius = 0.0f;          // circle radius, or rounding added to the skin of polygons and edges
  std::array<Vector2, 8> points{};  // polygon (any winding) or the two ends of an edge
  int count = 0;
};

}  // namespace platform
