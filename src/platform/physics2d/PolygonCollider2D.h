#pragma once
// A polygon collider from an outline of local points (any winding; concave
// allowed). The world simulates it as convex pieces of at most 8 vertices
// (ear clipping, then merging, see ConvexDecomposition.h); a self-crossing
// outline uses its convex hull instead.
#include "platform/physics2d/Collider2D.h"

namespace platform {

class PolygonCollider2D : public Collider2D {
 public:
  PolygonCollider2D();

  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> value);
  // The convex pieces the outline is split into, in local units (offset not applied).
  const std::vector<std::vector<Vector2>>& convexPieces() const;

  void Fields(FieldVisitor& v) override;

 protected:
  void AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const override;

 private:
  std::vector<Vector2> points_;
  mutable std::vector<std::vector<Vector2>> pieces_;
  mutable bool piecesDirty_ = true;
};

}  // namespace platform
