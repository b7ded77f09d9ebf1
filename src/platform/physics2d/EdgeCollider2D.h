#pragma once
// An open line of local points (at least two): segments that collide on both
// sides, optionally thickened by `edgeRadius`. It has no inside, so point
// queries never find it; rays and area overlaps do.
#include "platform/physics2d/Collider2D.h"

namespace platform {

class EdgeCollider2D : public Collider2D {
 public:
  EdgeCollider2D();

  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> value);
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float value);
  int edgeCount() const { return points_.size() < 2 ? 0 : static_cast<int>(points_.size()) - 1; }

  void Fields(FieldVisitor& v) override;

 protected:
  void AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const override;

 private:
  std::vector<Vector2> points_;
  float edgeRadius_ = 0.0f;
};

}  // namespace platform
