#pragma once
// A box collider: `size` in the object's local units around `offset`, with
// optionally rounded corners (`edgeRadius`, which grows the box).
#include "platform/physics2d/Collider2D.h"

namespace platform {

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size() const { return size_; }
  void SetSize(Vector2 value);
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float value);

  void Fields(FieldVisitor& v) override;

 protected:
  void AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const override;

 private:
  Vector2 size_{1.0f, 1.0f};
  float edgeRadius_ = 0.0f;
};

}  // namespace platform
