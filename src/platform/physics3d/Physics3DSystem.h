#pragma once
// The engine subsystem behind 3D physics: it owns the world, steps it in the
// fixed-step phase and delivers the queued contact callbacks after each step.
#include <memory>

#include "platform/core/Engine.h"

namespace platform {

class PhysicsWorld;

class Physics3DSystem : public EngineSystem {
 public:
  explicit Physics3DSystem(Engine& engine);
  ~Physics3DSystem() override;

  // The system of the current engine; none without one.
  static Physics3DSystem* Get();

  const char* SystemName() const override { return "physics3d"; }
  void OnFixedStep(float dt) override;
  void OnAfterFixedStep() override;
  void OnObjectDestroyed(Object* obj) override;
  int order() const override { return 10; }

  PhysicsWorld& world() { return *world_; }

 private:
  std::unique_ptr<PhysicsWorld> world_;
};

}  // namespace platform
