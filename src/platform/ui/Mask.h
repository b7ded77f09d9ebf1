#pragma once
// Clipping of everything below an object to its rectangle. Both clip with a
// scissor rectangle (the screen box of the rectangle); Mask can also hide its
// own graphic (`showMaskGraphic` false) while still taking pointer hits.
//
//   {"$type": "RectMask2D"}     {"$type": "Mask", "showMaskGraphic": false}
#include "platform/core/Component.h"

namespace platform {

class RectMask2D : public Behaviour {
 public:
  void Fields(FieldVisitor& v) override;
};

class Mask : public Behaviour {
 public:
  bool showMaskGraphic = true;
  void Fields(FieldVisitor& v) override;
};

}  // namespace platform
