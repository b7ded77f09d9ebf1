/*
 * Turns a box's size, offset and edge radius into one four-cornered polygon piece in body space.
 * Each edit, by setter or through Fields, marks the shape dirty so that the piece is built anew.
 */
#include "platform/physics2d/BoxCollider2D.h"

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

static auto registerBoxCollider2D = Register<BoxCollider2D>("BoxCollider2D");

void BoxCollider2D::SetSize(Vector2 value) {
  size_ = value;
  MarkShapeDirty();
}

void BoxCollider2D::SetEdgeRadius(float value) {
  edgeRadius_ = value < 0.0f ? 0.0f : value;
  MarkShapeDirty();
}

void BoxCollider2D::Fields(FieldVisitor& v) {
  Collider2D::Fields(v);
  v("size", size_)("edgeRadius", edgeRadius_);
  // The base marked the shape before these two fields were visited, so it is marked again once
  // they hold their final values.
  MarkShapeDirty();
}

void BoxCollider2D::AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const {
  const Vector2 h = size_ * 0.5f, o = offset();
  ShapePiece2D piece;
  piece.kind = ShapePiece2D::Kind::Polygon;
  // Corners run counter-clockwise from the lower left; size (2, 1) without offset starts at (-1,
  // -0.5) before mapping.
  piece.points[0] = toBody.Apply(o + Vector2(-h.x, -h.y));
  piece.points[1] = toBody.Apply(o + Vector2(h.x, -h.y));
  piece.points[2] = toBody.Apply(o + Vector2(h.x, h.y));
  piece.points[3] = toBody.Apply(o + Vector2(-h.x, h.y));
  piece.count = 4;
  piece.radius = edgeRadius_ * toBody.maxScale();
  out.push_back(piece);
}

}  // namespace platform
