#pragma once
// The baseline of the 2D physics benchmarks: a plain Box2D world holding the
// same bodies and fixtures as an engine's world, stepped with the same
// settings (gravity, iterations, sleeping, continuous collision, the layer
// matrix as a contact filter). Triggers are left out: the engine finds them
// with its own overlap pass, which is part of what it costs. Joints are not
// copied.
#include <box2d/box2d.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Physics2DSystem.h"

namespace bench2d {

class RawWorld {
 public:
  // Copies every body of `sys`'s world as it stands (pose, velocity, awake
  // state, mass) with its non-sensor fixtures.
  explicit RawWorld(platform::Physics2DSystem& sys) : sys_(&sys), filter_(sys) {
    b2World& from = sys.world();
    world_ = std::make_unique<b2World>(from.GetGravity());
    world_->SetAllowSleeping(from.GetAllowSleeping());
    world_->SetContinuousPhysics(from.GetContinuousPhysics());
    world_->SetAutoClearForces(true);
    world_->SetContactFilter(&filter_);
    // Box2D lists newest first: creating in reverse keeps the same order (and so
    // the same islands and solver order).
    std::vector<b2Body*> bodies;
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
      b2Body* b = *it;
      if (!b->GetFixtureList()) continue;
      Copy(b);
    }
  }

  // A copy of an engine body, with its solid fixtures and mass, in this world.
  b2Body* Copy(b2Body* b) {
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.linearDamping = b->GetLinearDamping();
    def.angularDamping = b->GetAngularDamping();
    def.fixedRotation = b->IsFixedRotation();
    def.bullet = b->IsBullet();
    def.awake = b->IsAwake();
    def.gravityScale = b->GetGravityScale();
    b2Body* copy = world_->CreateBody(&def);
    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    for (auto ft = fixtures.rbegin(); ft != fixtures.rend(); ++ft) {
      b2Fixture* f = *ft;
      if (f->IsSensor()) continue;
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.filter = f->GetFilterData();
      // The layer of the engine's collider, for the filter.
      fd.userData.pointer = static_cast<uintptr_t>(LayerOf(f));
      copy->CreateFixture(&fd);
    }
    if (b->GetType() == b2_dynamicBody) {
      b2MassData md;
      b->GetMassData(&md);
      copy->SetMassData(&md);
    }
    if (!def.awake) copy->SetAwake(false);
    return copy;
  }

  void Step(float dt) {
    world_->Step(dt, platform::Physics2D::kVelocityIterations, platform::Physics2D::kPositionIterations);
  }
  // Steps once and returns the seconds it took.
  double TimedStep(float dt) {
    const auto t0 = std::chrono::steady_clock::now();
    Step(dt);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  b2World& world() { return *world_; }
  int AwakeBodies() const {
    int n = 0;
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
      if (b->GetType() == b2_dynamicBody && b->IsAwake()) ++n;
    return n;
  }

 private:
  static int LayerOf(b2Fixture* f);

  struct LayerFilter final : b2ContactFilter {
    explicit LayerFilter(platform::Physics2DSystem& s) : sys(&s) {}
    platform::Physics2DSystem* sys;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
      return sys->LayersCollide(static_cast<int>(a->GetUserData().pointer), static_cast<int>(b->GetUserData().pointer));
    }
  };

  platform::Physics2DSystem* sys_;
  LayerFilter filter_;
  std::unique_ptr<b2World> world_;
};

}  // namespace bench2d

#include "platform/core/GameObject.h"
#include "platform/physics2d/Collider2D.h"

inline int bench2d::RawWorld::LayerOf(b2Fixture* f) {
  auto* c = reinterpret_cast<platform::Collider2D*>(f->GetUserData().pointer);
  return c && c->gameObject() ? c->gameObject()->layer : 0;
}

// The awake dynamic bodies of an engine's world.
inline int AwakeBodiesOf(platform::Physics2DSystem& sys) {
  int n = 0;
  for (const b2Body* b = sys.world().GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody && b->IsAwake()) ++n;
  return n;
}
