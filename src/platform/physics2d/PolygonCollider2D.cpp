/*
 * Keeps an outline of local points and hands it to the physics world as convex polygons. Each
 * change to the points drops the cached split and marks the shape dirty; the split is made again
 * only when convexPieces() is next called.
 */
#include "platform/physics2d/PolygonCollider2D.h"

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/physics2d/ConvexDecomposition.h"

namespace platform {

static auto registerPolygonCollider2D = Register<PolygonCollider2D>("PolygonCollider2D");

// A unit square until points are given.
PolygonCollider2D::PolygonCollider2D() : points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

void PolygonCollider2D::SetPoints(std::vector<Vector2> value) {
  points_ = std::move(value);
  piecesDirty_ = true;
  MarkShapeDirty();
}

const std::vector<std::vector<Vector2>>& PolygonCollider2D::convexPieces() const {
  if (piecesDirty_) {
    pieces_ = DecomposeConvex(points_, 8);
    piecesDirty_ = false;
  }
  return pieces_;
}

void PolygonCollider2D::Fields(FieldVisitor& v) {
  Collider2D::Fields(v);
  v("points", points_);
  // The visitor may have replaced points_, so the split is dropped without comparing.
  piecesDirty_ = true;
  MarkShapeDirty();
}

void PolygonCollider2D::AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const {
  const Vector2 o = offset();
  for (const auto& poly : convexPieces()) {
    ShapePiece2D piece;
    piece.kind = ShapePiece2D::Kind::Polygon;
    piece.count = static_cast<int>(poly.size());
    // The offset is in local units, so it goes in before toBody: (0.5, 0.5) with offset (1, 0) is
    // transformed as (1.5, 0.5).
    for (int i = 0; i < piece.count; ++i) piece.points[i] = toBody.Apply(poly[i] + o);
    out.push_back(piece);
  }
}

}  // namespace platform
