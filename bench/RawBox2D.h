#pragma once
// The baseline of the 2D physics benchmarks: a plain Box2D world holding the
// same bodies and fixtures as an engine's world, stepped with the same
// settings (gravity, iterations, sleeping, continuous collision, the layer
// matrix as a contact filter), with the same joints. Triggers are sensors,
// as a plain Box2D game would have them: their overlaps are Box2D's sensor
// contacts, where the engine finds them with an overlap pass of its own.
#include <box2d/box2d.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Physics2DSystem.h"

namespace bench2d {

class RawWorld {
 public:
  // Copies every body of `sys`'s world as it stands (pose, velocity, awake
  // state, mass) with its fixtures, and the joints between them.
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
    CopyJoints();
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
    bodies_[b] = copy;
    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    for (auto ft = fixtures.rbegin(); ft != fixtures.rend(); ++ft) {
      b2Fixture* f = *ft;
      b2FixtureDef fd;
      fd.isSensor = f->IsSensor();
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

  // Removes the copy of an engine body (and the joints on it).
  void Remove(b2Body* engineBody) {
    auto it = bodies_.find(engineBody);
    if (it == bodies_.end()) return;
    for (auto jt = joints_.begin(); jt != joints_.end();)
      if (jt->second.a == engineBody || jt->second.b == engineBody)
        jt = joints_.erase(jt);
      else
        ++jt;
    world_->DestroyBody(it->second);
    bodies_.erase(it);
  }

  // Makes the joints of this world those of the engine's: joints that went
  // are removed, joints that appeared between copied bodies are copied as
  // they stand (a body without fixtures, like the anchor of joints held to
  // the world, has a bare static copy).
  void CopyJoints() {
    b2World& from = sys_->world();
    std::unordered_map<b2Joint*, Joined> live;
    for (b2Joint* j = from.GetJointList(); j; j = j->GetNext())
      live[j] = Joined{j->GetBodyA(), j->GetBodyB(), nullptr};
    for (auto it = joints_.begin(); it != joints_.end();) {
      auto l = live.find(it->first);
      if (l == live.end() || l->second.a != it->second.a || l->second.b != it->second.b) {
        world_->DestroyJoint(it->second.copy);
        it = joints_.erase(it);
      } else {
        ++it;
      }
    }
    // Box2D lists newest first: copy oldest first.
    std::vector<b2Joint*> added;
    for (b2Joint* j = from.GetJointList(); j; j = j->GetNext())
      if (!joints_.count(j)) added.push_back(j);
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
      b2Joint* j = *it;
      b2Body* a = BareCopy(j->GetBodyA());
      b2Body* b = BareCopy(j->GetBodyB());
      if (b2Joint* copy = CopyJoint(j, a, b)) joints_[j] = Joined{j->GetBodyA(), j->GetBodyB(), copy};
    }
  }
  int JointCount() const { return static_cast<int>(joints_.size()); }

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

  // The copy of an engine body; a body without fixtures gets one on first use.
  b2Body* BareCopy(b2Body* b) {
    auto it = bodies_.find(b);
    if (it != bodies_.end()) return it->second;
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    return bodies_[b] = world_->CreateBody(&def);
  }

  b2Joint* CopyJoint(b2Joint* j, b2Body* a, b2Body* b) {
    switch (j->GetType()) {
      case e_distanceJoint: {
        auto* d = static_cast<b2DistanceJoint*>(j);
        b2DistanceJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = d->GetLocalAnchorA();
        def.localAnchorB = d->GetLocalAnchorB();
        def.length = d->GetLength();
        def.minLength = d->GetMinLength();
        def.maxLength = d->GetMaxLength();
        def.stiffness = d->GetStiffness();
        def.damping = d->GetDamping();
        def.collideConnected = j->GetCollideConnected();
        return world_->CreateJoint(&def);
      }
      case e_revoluteJoint: {
        auto* r = static_cast<b2RevoluteJoint*>(j);
        b2RevoluteJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = r->GetLocalAnchorA();
        def.localAnchorB = r->GetLocalAnchorB();
        def.referenceAngle = r->GetReferenceAngle();
        def.enableLimit = r->IsLimitEnabled();
        def.lowerAngle = r->GetLowerLimit();
        def.upperAngle = r->GetUpperLimit();
        def.enableMotor = r->IsMotorEnabled();
        def.motorSpeed = r->GetMotorSpeed();
        def.maxMotorTorque = r->GetMaxMotorTorque();
        def.collideConnected = j->GetCollideConnected();
        return world_->CreateJoint(&def);
      }
      case e_weldJoint: {
        auto* w = static_cast<b2WeldJoint*>(j);
        b2WeldJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = w->GetLocalAnchorA();
        def.localAnchorB = w->GetLocalAnchorB();
        def.referenceAngle = w->GetReferenceAngle();
        def.stiffness = w->GetStiffness();
        def.damping = w->GetDamping();
        def.collideConnected = j->GetCollideConnected();
        return world_->CreateJoint(&def);
      }
      default:
        return nullptr;
    }
  }

  struct Joined {
    b2Body* a;
    b2Body* b;  // the engine's bodies
    b2Joint* copy;
  };

  platform::Physics2DSystem* sys_;
  LayerFilter filter_;
  std::unique_ptr<b2World> world_;
  std::unordered_map<b2Body*, b2Body*> bodies_;  // engine body -> copy
  std::unordered_map<b2Joint*, Joined> joints_;  // engine joint -> copy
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
