/*
 * Keeps a list of local points and turns it into edge pieces in body space; each change to the
 * points or radius marks the shape dirty so it can be rebuilt.
 */
#include "platform/physics2d/EdgeCollider2D.h"

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

static auto registerEdgeCollider2D = Register<EdgeCollider2D>("EdgeCollider2D");

EdgeCollider2D::EdgeCollider2D() : points_{{-0.5f, 0.0f}, {0.5f, 0.0f}} {}

void EdgeCollider2D::SetPoints(std::vector<Vector2> value) {
  points_ = std::move(value);
  MarkShapeDirty();
}

void EdgeCollider2D::SetEdgeRadius(float value) {
  edgeRadius_ = value < 0.0f ? 0.0f : value;
  MarkShapeDirty();
}

void EdgeCollider2D::Fields(FieldVisitor& v) {
  Collider2D::Fields(v);
  v("points", points_)("edgeRadius", edgeRadius_);
  MarkShapeDirty();
}

// Each neighbouring pair gives one piece, so 3 points give 2. Writing i + 1 < size keeps an empty
// list from underflowing.
void EdgeCollider2D::AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const {
  const Vector2 o = offset();
  // A radius cannot stretch unevenly, so the larger scale is used.
  const float radius = edgeRadius_ * toBody.maxScale();
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    ShapePiece2D piece;
    piece.kind = ShapePiece2D::Kind::Edge;
    piece.points[0] = toBody.Apply(points_[i] + o);
    piece.points[1] = toBody.Apply(points_[i + 1] + o);
    piece.count = 2;
    piece.radius = radius;
    out.push_back(piece);
  }
}

}  // namespace platform
