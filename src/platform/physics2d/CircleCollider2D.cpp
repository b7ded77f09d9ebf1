/*
 * Turns a radius and offset into one circle piece in body space, and marks the shape dirty
 * whenever its fields are set or visited.
 */
#include "platform/physics2d/CircleCollider2D.h"

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

static auto registerCircleCollider2D = Register<CircleCollider2D>("CircleCollider2D");

void CircleCollider2D::SetRadius(float value) {
  radius_ = value;
  MarkShapeDirty();
}

void CircleCollider2D::Fields(FieldVisitor& v) {
  Collider2D::Fields(v);
  v("radius", radius_);
  MarkShapeDirty();
}

void CircleCollider2D::AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const {
  ShapePiece2D piece;
  piece.kind = ShapePiece2D::Kind::Circle;
  piece.center = toBody.Apply(offset());
  // One factor for both axes keeps it round: radius 0.5 under scale (2, 3) becomes 1.5.
  piece.radius = radius_ * toBody.maxScale();
  out.push_back(piece);
}

}  // namespace platform
