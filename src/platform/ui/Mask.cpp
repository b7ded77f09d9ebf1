/*
 * Registers the two clipping components under their type names and passes their fields to a
 * visitor, the base class's fields first.
 */
#include "platform/ui/Mask.h"

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

namespace {
auto registerRectMask = Register<RectMask2D>("RectMask2D");
auto registerMask = Register<Mask>("Mask");
}  // namespace

void RectMask2D::Fields(FieldVisitor& v) { Behaviour::Fields(v); }

void Mask::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("showMaskGraphic", showMaskGraphic);
}

}  // namespace platform
