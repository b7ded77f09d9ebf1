#pragma once
// A capsule collider: a box of `size` with fully rounded ends along
// `direction`. When the length is not above the width it is a circle.
// In the world it is two circles and the box between their centres.
#include "platform/physics2d/Collider2D.h"

namespace platform {

enum class CapsuleDirection2D : int32_t { Vertical = 0, Horizontal = 1 };

class CapsuleCollider2D : public Collider2D {
 public:
  Vector2 size() const { return size_; }
  void SetSize(Vector2 value);
  CapsuleDirection2D direction() const { return direction_; }
  void SetDirection(CapsuleDirection2D value);

  void Fields(FieldVisitor& v) override;

 protected:
  void AddPieces(const Affine2D& toBody, std::vector<ShapePiece2D>& out) const override;

 private:
  Vector2 size_{0.5f, 1.0f};
  CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

}  // namespace platform
