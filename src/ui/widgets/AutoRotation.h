#pragma once
// Spins its object steadily: `direction` holds degrees per second about the
// object's own x, y and z axes.
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace LumaFox {

class AutoRotation : public platform::MonoBehaviour {
 public:
  platform::Vector3 direction;

  void Update() override;
  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
