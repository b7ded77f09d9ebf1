/*
 * Turns its object a little on each update, scaled by the frame time so that the speed doesn't
 * depend on the frame rate.
 */
#include "ui/widgets/AutoRotation.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace LumaFox {

namespace {
const auto kRegisterAutoRotation = platform::Register<AutoRotation>("LumaFox.AutoRotation");
}  // namespace

void AutoRotation::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("direction", direction);
}

// With `direction` (0, 90, 0) a frame of 0.02 s turns the object 1.8 degrees about its own y axis.
void AutoRotation::Update() {
  if (direction == platform::Vector3::zero()) return;
  transform()->Rotate(direction * platform::Time::deltaTime(), platform::Space::Self);
}

}  // namespace LumaFox
