#pragma once
// A circle collider of `radius` around `offset`; under uneven scale the larger
// axis scale sizes it.
#include "platform/physics2d/Collider2D.h"

namespace platform {

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float value);

  void Fields(FieldVisitor& v) override;

 protected:
  void AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace platform
