#pragma once
// Surface properties of 3D colliders, shared as a data asset
// ("$type": "PhysicMaterial"): friction and bounciness, and how two touching
// surfaces combine them.
#include "platform/core/Resources.h"

namespace platform {

enum class PhysicMaterialCombine { Average = 0, Multiply = 1, Minimum = 2, Maximum = 3 };

class PhysicMaterial : public DataAsset {
 public:
  float dynamicFriction = 0.6f;  // used while sliding and at rest alike
  float staticFriction = 0.6f;   // kept for content; the solver has one coefficient
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  void Fields(FieldVisitor& v) override;

  // The combined value of two surfaces; the higher-ranked mode of the two wins
  // (Maximum over Multiply over Minimum over Average).
  static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

}  // namespace platform
