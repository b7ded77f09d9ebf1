/*
 * Registers the material asset under its type name and visits its two surface values after those
 * of DataAsset.
 */
#include "platform/physics2d/PhysicsMaterial2D.h"

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

static auto registerPhysicsMaterial2D = Register<PhysicsMaterial2D>("PhysicsMaterial2D");

void PhysicsMaterial2D::Fields(FieldVisitor& v) {
  DataAsset::Fields(v);
  v("friction", friction)("bounciness", bounciness);
}

}  // namespace platform
