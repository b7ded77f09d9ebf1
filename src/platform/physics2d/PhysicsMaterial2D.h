#pragma once
// Surface data shared by colliders: friction and bounciness. A data asset
// (".asset.json" with "$type": "PhysicsMaterial2D"); edits apply before the
// next physics step to every collider that uses it.
#include "platform/core/Resources.h"

namespace platform {

class PhysicsMaterial2D : public DataAsset {
 public:
  static constexpr float kDefaultFriction = 0.4f;
  static constexpr float kDefaultBounciness = 0.0f;

  float friction = kDefaultFriction;      // 0 = ice; mixed per contact as sqrt(a * b)
  float bounciness = kDefaultBounciness;  // 0 = no bounce, 1 = elastic; the larger of the two wins

  void Fields(FieldVisitor& v) override;
};

}  // namespace platform
