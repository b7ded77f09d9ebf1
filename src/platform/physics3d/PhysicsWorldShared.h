#pragma once
// What the parts of the 3D world share: the broadphase groups, the way from a
// Bullet object back to its actor, and the small tests that more than one
// part makes. Only the world's own sources include this.
#include <cmath>

#include "platform/physics3d/Collider.h"
#include "platform/physics3d/PhysicMaterial.h"
#include "platform/physics3d/PhysicsWorld.h"

namespace platform::physics3d_detail {

// Broadphase groups: bodies meet bodies and static colliders; static
// colliders meet bodies only; triggers meet nothing (their own pass).
constexpr int kBodyGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kTriggerGroup = 16;

inline PhysicsActor* ActorOf(const btCollisionObject* obj) {
  return obj ? static_cast<PhysicsActor*>(obj->getUserPointer()) : nullptr;
}

inline bool NearPose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
  return std::fabs(a.getRotation().dot(b.getRotation())) >= 1.0f - 1e-6f;
}

inline float FrictionOf(const Collider* c) {
  const PhysicMaterial* m = c ? c->material.get() : nullptr;
  return m ? m->dynamicFriction : 0.6f;
}

// True when two shapes overlap or touch.
struct OverlapResult : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 1e-4f) hit = true;
    return 0;
  }
};

}  // namespace platform::physics3d_detail
