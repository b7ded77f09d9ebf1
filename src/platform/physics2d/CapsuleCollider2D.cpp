#include "platform/physics2d/CapsuleCollider2D.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

static auto registerCapsuleCollider2D = Register<CapsuleCollider2D>("CapsuleCollider2D");

void CapsuleCollider2D::SetSize(Vector2 value) {
  size_ = value;
  MarkShapeDirty();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D value) {
  direction_ = value;
  MarkShapeDirty();
}

void CapsuleCollider2D::Fields(FieldVisitor& v) {
  Collider2D::Fields(v);
  v("size", size_)("direction", direction_);
  MarkShapeDirty();
}

void CapsuleCollider2D::AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const {
  // Scale first (in the collider's own axes), then rotate: the capsule stays a
  // capsule under uneven scale.
  float angle, sx, sy;
  toBody.Decompose(angle, sx, sy);
  const float width = std::fabs(size_.x * sx), height = std::fabs(size_.y * sy);
  const bool vertical = direction_ == CapsuleDirection2D::Vertical;
  const float across = vertical ? width : height, along = vertical ? height : width;
  const Vector2 center = toBody.Apply(offset());
  const float radius = across * 0.5f;
  const float half = along * 0.5f - radius;  // centre of each end circle from the middle

  ShapePiece2D circle;
  circle.kind = ShapePiece2D::Kind::Circle;
  if (half <= 1e-4f) {
    circle.center = center;
    circle.radius = std::fmax(width, height) * 0.5f;
    out.push_back(circle);
    return;
  }
  const float cs = std::cos(angle), sn = std::sin(angle);
  auto rotate = [&](Vector2 v) { return Vector2(cs * v.x - sn * v.y, sn * v.x + cs * v.y); };
  const Vector2 axis = vertical ? Vector2(0.0f, half) : Vector2(half, 0.0f);
  circle.radius = radius;
  circle.center = center + rotate(axis);
  out.push_back(circle);
  circle.center = center - rotate(axis);
  out.push_back(circle);

  // The middle box is narrowed by the polygon skin so that its sides line up
  // with the circles.
  const float side = std::fmax(radius - kPolygonSkin, radius * 0.5f);
  const Vector2 h = vertical ? Vector2(side, half) : Vector2(half, side);
  ShapePiece2D box;
  box.kind = ShapePiece2D::Kind::Polygon;
  box.points[0] = center + rotate(Vector2(-h.x, -h.y));
  box.points[1] = center + rotate(Vector2(h.x, -h.y));
  box.points[2] = center + rotate(Vector2(h.x, h.y));
  box.points[3] = center + rotate(Vector2(-h.x, h.y));
  box.count = 4;
  out.push_back(box);
}

}  // namespace platform
