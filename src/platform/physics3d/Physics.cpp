/*
 * Static front door to the current engine's 3D world. Settings read and write fields of that world
 * directly, while queries first bring it in line with the transforms, turn mask and trigger option
 * into a filter, and pass the work on. Each call looks the world up anew, so nothing is cached
 * between engines. With no world, getters return defaults, setters do nothing and queries come
 * back empty or false.
 */
#include "platform/physics3d/Physics.h"

#include "platform/core/GameObject.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics3DSystem.h"
#include "platform/physics3d/PhysicsWorld.h"

namespace platform {

namespace {

// Null without a current engine or without the physics system, so callers test the result before
// use.
PhysicsWorld* World() {
  Physics3DSystem* sys = Physics3DSystem::Get();
  return sys ? &sys->world() : nullptr;
}

// The world brought up to date for a query (mid-step it already is).
PhysicsWorld* QueryWorld() {
  PhysicsWorld* w = World();
  if (w && !w->stepping()) w->Sync(false);
  return w;
}

// Ignore fails both tests and leaves triggers out; Collide includes them even when the world's
// flag is off; UseGlobal follows that flag as it stands at the time of the query.
QueryFilter FilterFor(const PhysicsWorld& w, uint32_t mask, QueryTriggerInteraction triggers) {
  QueryFilter f;
  f.layerMask = mask;
  f.triggers = triggers == QueryTriggerInteraction::Collide ||
               (triggers == QueryTriggerInteraction::UseGlobal && w.queriesHitTriggers);
  return f;
}

}  // namespace

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

Vector3 Physics::gravity() {
  PhysicsWorld* w = World();
  // These fallbacks should match the defaults promised in the header, as a caller without a world
  // sees only them.
  return w ? w->gravity : Vector3(0.0f, -9.81f, 0.0f);
}
void Physics::SetGravity(const Vector3& value) {
  // The value is lost when there is no world; it is not kept for a later one.
  if (PhysicsWorld* w = World()) {
    w->gravity = value;
    // Sleeping bodies notice a new gravity.
    for (Rigidbody* b : w->bodies()) b->WakeUp();
  }
}

bool Physics::autoSimulation() {
  PhysicsWorld* w = World();
  return w ? w->autoSimulation : true;
}
void Physics::SetAutoSimulation(bool value) {
  if (PhysicsWorld* w = World()) w->autoSimulation = value;
}

bool Physics::queriesHitTriggers() {
  PhysicsWorld* w = World();
  return w ? w->queriesHitTriggers : true;
}
void Physics::SetQueriesHitTriggers(bool value) {
  if (PhysicsWorld* w = World()) w->queriesHitTriggers = value;
}

bool Physics::queriesHitBackfaces() {
  PhysicsWorld* w = World();
  return w ? w->queriesHitBackfaces : false;
}
void Physics::SetQueriesHitBackfaces(bool value) {
  if (PhysicsWorld* w = World()) w->queriesHitBackfaces = value;
}

// Steps whether or not autoSimulation is on, so with it on this comes on top of the fixed steps. A
// call made during a step returns at once, since steps must not nest.
void Physics::Simulate(float step) {
  PhysicsWorld* w = World();
  if (!w || w->stepping()) return;
  w->Step(step);
  // Delivering here lets contact callbacks run before Simulate returns, instead of waiting for the
  // next fixed step's delivery.
  w->DeliverQueued();
}

// Only the side effect of the lookup is wanted. During a step it does nothing.
void Physics::SyncTransforms() { QueryWorld(); }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // The world stores whether layers collide, the opposite of ignoring, hence the negation here and
  // in the getter.
  if (PhysicsWorld* w = World()) w->SetLayerCollision(layer1, layer2, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsWorld* w = World();
  // Without a world the answer is false: no pair counts as ignored.
  return w && !w->LayersCollide(layer1, layer2);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  PhysicsWorld* w = QueryWorld();
  if (!w) return false;
  // The filter reads the world's trigger flag, so the null test has to come first.
  return w->RaycastClosest(ray.origin, ray.direction, maxDistance, FilterFor(*w, layerMask, triggers), hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
  RaycastHit unused;
  // The full hit is still worked out and then dropped, so this overload saves no query time.
  return Raycast(ray, unused, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = QueryWorld();
  if (!w) return false;
  return w->RaycastClosest(origin, direction, maxDistance, FilterFor(*w, layerMask, triggers), hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
  PhysicsWorld* w = QueryWorld();
  if (!w) return {};
  return w->RaycastEvery(ray.origin, ray.direction, maxDistance, FilterFor(*w, layerMask, triggers));
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                         QueryTriggerInteraction triggers) {
  // The other overload takes the radius before the direction.
  return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = QueryWorld();
  if (!w) return false;
  return w->SphereCastClosest(origin, radius, direction, maxDistance, FilterFor(*w, layerMask, triggers), hit);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  PhysicsWorld* w = QueryWorld();
  if (!w) return {};
  return w->OverlapSphere(position, radius, FilterFor(*w, layerMask, triggers));
}

}  // namespace platform
