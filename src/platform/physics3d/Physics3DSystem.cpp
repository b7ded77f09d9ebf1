/*
 * Registers the 3D physics subsystem at start-up and forwards the engine's step and destruction
 * events to the world it owns.
 */
#include "platform/physics3d/Physics3DSystem.h"

#include "platform/physics3d/PhysicsWorld.h"

namespace platform {

// The comma expression runs Add for its effect and yields true for the constant.
static const bool registerPhysics3D =
    (EngineSystems::Add("physics3d", [](Engine& e) { return std::make_unique<Physics3DSystem>(e); }), true);

Physics3DSystem::Physics3DSystem(Engine& engine) : world_(std::make_unique<PhysicsWorld>(engine)) {}

// Defined here because unique_ptr needs the complete PhysicsWorld to delete it.
Physics3DSystem::~Physics3DSystem() = default;

Physics3DSystem* Physics3DSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<Physics3DSystem>() : nullptr;
}

void Physics3DSystem::OnFixedStep(float dt) {
  if (world_->autoSimulation) world_->Step(dt);
}

// Runs even when automatic stepping is off.
void Physics3DSystem::OnAfterFixedStep() { world_->DeliverQueued(); }

void Physics3DSystem::OnObjectDestroyed(Object* obj) { world_->ObjectDestroyed(obj); }

}  // namespace platform
