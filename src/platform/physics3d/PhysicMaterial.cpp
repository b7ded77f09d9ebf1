/*
 * Reads and writes surface materials and blends one coefficient from two touching surfaces.
 */
#include "platform/physics3d/PhysicMaterial.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

static auto registerPhysicMaterial = Register<PhysicMaterial>("PhysicMaterial");

void PhysicMaterial::Fields(FieldVisitor& v) {
  DataAsset::Fields(v);
  v("dynamicFriction", dynamicFriction)("staticFriction", staticFriction)("bounciness", bounciness);
  v("frictionCombine", frictionCombine)("bounceCombine", bounceCombine);
}

namespace {
// Precedence differs from the enum's numbers: Multiply is 1 and Minimum 2, yet Multiply outranks
// Minimum.
int Rank(PhysicMaterialCombine m) {
  switch (m) {
    case PhysicMaterialCombine::Average: return 0;
    case PhysicMaterialCombine::Minimum: return 1;
    case PhysicMaterialCombine::Multiply: return 2;
    case PhysicMaterialCombine::Maximum: return 3;
  }
  return 0;
}
}  // namespace

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
  // Surfaces of 0.6 (Average) and 0.2 (Multiply) use Multiply and give 0.12, not the average 0.4.
  // Swapping the two surfaces changes nothing.
  PhysicMaterialCombine mode = Rank(modeA) >= Rank(modeB) ? modeA : modeB;
  switch (mode) {
    case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
  }
  // Reached only by a value outside the enum, which counts as Average.
  return (a + b) * 0.5f;
}

}  // namespace platform
