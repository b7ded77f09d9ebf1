/*
 * Passes each 2D collision contact straight on to the callback, and drops it when none is set.
 */
#include "ui/widgets/Physic2DDispatcher.h"

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterPhysic2DDispatcher = platform::Register<Physic2DDispatcher>("LumaFox.Physic2DDispatcher");
}  // namespace

void Physic2DDispatcher::OnCollisionEnter2D(platform::Collision2D& collision) {
  if (collisionEnter2D) collisionEnter2D(collision);
}

}  // namespace LumaFox
