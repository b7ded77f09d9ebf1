#include "platform/physics3d/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/physics3d/PhysicMaterial.h"
#include "platform/physics3d/WheelCollider.h"

namespace platform {

namespace {

// Broadphase groups: bodies meet bodies and static colliders; static
// colliders meet bodies only; triggers meet nothing (their own pass).
constexpr int kBodyGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kTriggerGroup = 16;

// A manifold point closer than this counts as touching.
constexpr float kContactOffset = 0.01f;
// Queries along an unbounded ray look this far.
constexpr float kFarDistance = 100000.0f;

PhysicsActor* ActorOf(const btCollisionObject* obj) {
  return obj ? static_cast<PhysicsActor*>(obj->getUserPointer()) : nullptr;
}

Vector3 CenterOf(const Collider& c) {
  switch (c.kind()) {
    case ColliderKind::Box: return static_cast<const BoxCollider&>(c).center;
    case ColliderKind::Sphere: return static_cast<const SphereCollider&>(c).center;
    case ColliderKind::Capsule: return static_cast<const CapsuleCollider&>(c).center;
    case ColliderKind::Wheel: return static_cast<const WheelCollider&>(c).center;
    case ColliderKind::Mesh: return Vector3::zero();
  }
  return Vector3::zero();
}

bool NearPose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
  return std::fabs(a.getRotation().dot(b.getRotation())) >= 1.0f - 1e-6f;
}

// The pose inside the compound: relative to the transform, shifted so that
// the body's frame sits at its centre of mass.
btTransform InBodyFrame(const btTransform& relative, const Vector3& com) {
  return btTransform(relative.getBasis(), relative.getOrigin() - ToBt(com));
}

int Depth(const Transform* t) {
  int d = 0;
  for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
  return d;
}

float FrictionOf(const Collider* c) {
  const PhysicMaterial* m = c ? c->material.get() : nullptr;
  return m ? m->dynamicFriction : 0.6f;
}
float BounceOf(const Collider* c) {
  const PhysicMaterial* m = c ? c->material.get() : nullptr;
  return m ? m->bounciness : 0.0f;
}
PhysicMaterialCombine FrictionMode(const Collider* c) {
  const PhysicMaterial* m = c ? c->material.get() : nullptr;
  return m ? m->frictionCombine : PhysicMaterialCombine::Average;
}
PhysicMaterialCombine BounceMode(const Collider* c) {
  const PhysicMaterial* m = c ? c->material.get() : nullptr;
  return m ? m->bounceCombine : PhysicMaterialCombine::Average;
}

bool Alive(const Ref<Collider>& c) { return c && !c->IsDestroyPending(); }

// Gathers the collision objects whose broadphase boxes a ray or sweep meets.
struct RayCandidates : btCollisionWorld::RayResultCallback {
  std::vector<PhysicsActor*>* out = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (auto* a = ActorOf(static_cast<btCollisionObject*>(proxy->m_clientObject))) out->push_back(a);
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
};
struct SweepCandidates : btCollisionWorld::ConvexResultCallback {
  std::vector<PhysicsActor*>* out = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (auto* a = ActorOf(static_cast<btCollisionObject*>(proxy->m_clientObject))) out->push_back(a);
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override { return 1; }
};
struct AabbCandidates : btBroadphaseAabbCallback {
  std::vector<PhysicsActor*>* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    if (auto* a = ActorOf(static_cast<btCollisionObject*>(proxy->m_clientObject))) out->push_back(a);
    return true;
  }
};

// True when two shapes overlap or touch.
struct OverlapResult : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 1e-4f) hit = true;
    return 0;
  }
};

// The nearest front-facing triangle along a ray, in the mesh's own frame.
struct NearestTriangle : btTriangleCallback {
  btVector3 origin, dir;
  bool backfaces = false;
  float best = 0;
  int triangle = -1;
  btVector3 normal{0, 1, 0};
  void processTriangle(btVector3* v, int, int triangleIndex) override {
    const btVector3 e1 = v[1] - v[0], e2 = v[2] - v[0];
    const btVector3 n = e1.cross(e2);
    const float facing = dir.dot(n);
    if (!backfaces && facing >= 0) return;
    const btVector3 p = dir.cross(e2);
    const float det = e1.dot(p);
    if (std::fabs(det) < 1e-12f) return;
    const float inv = 1.0f / det;
    const btVector3 s = origin - v[0];
    const float u = s.dot(p) * inv;
    if (u < 0 || u > 1) return;
    const btVector3 q = s.cross(e1);
    const float w = dir.dot(q) * inv;
    if (w < 0 || u + w > 1) return;
    const float t = e2.dot(q) * inv;
    if (t < 0 || t >= best) return;
    best = t;
    triangle = triangleIndex;
    normal = (facing > 0 ? -n : n).normalized();
  }
};

bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, btVector3& n) {
  float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -h[i] || o[i] > h[i]) return false;
      continue;
    }
    const float inv = 1.0f / d[i];
    float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
    float s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0 || tmin < 0) return false;  // inside, or behind the origin
  t = tmin;
  n = btVector3(0, 0, 0);
  n[axis] = sign;
  return true;
}

bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t) {
  const btVector3 m = o - c;
  const float cc = m.length2() - r * r;
  if (cc < 0) return false;  // starts inside
  const float b = m.dot(d);
  const float disc = b * b - cc;
  if (disc < 0) return false;
  const float tt = -b - std::sqrt(disc);
  if (tt < 0) return false;
  t = tt;
  return true;
}

bool RayCapsule(const btVector3& o, const btVector3& d, int axis, float hs, float r, float& t, btVector3& n) {
  btVector3 ax(0, 0, 0);
  ax[axis] = 1;
  // A ray starting inside reports nothing.
  const float oa = std::clamp(o.dot(ax), -hs, hs);
  if ((o - ax * oa).length2() < r * r) return false;
  float best = BT_LARGE_FLOAT;
  const btVector3 op = o - ax * o.dot(ax), dp = d - ax * d.dot(ax);
  const float a = dp.length2();
  if (a > 1e-12f) {
    const float b = op.dot(dp), c = op.length2() - r * r;
    const float disc = b * b - a * c;
    if (disc >= 0) {
      const float tc = (-b - std::sqrt(disc)) / a;
      if (tc >= 0 && std::fabs(o.dot(ax) + tc * d.dot(ax)) <= hs) {
        best = tc;
        n = (op + dp * tc) / r;
      }
    }
  }
  for (float side : {-1.0f, 1.0f}) {
    const btVector3 c = ax * (hs * side);
    float ts;
    if (RaySphere(o, d, c, r, ts) && ts < best) {
      best = ts;
      n = (o + d * ts - c) / r;
    }
  }
  if (best == BT_LARGE_FLOAT) return false;
  t = best;
  return true;
}

}  // namespace

// ------------------------------------------------------------------ filters

// Pairs of objects meet only when the layer matrix lets their layers collide.
class PhysicsWorld::LayerFilter : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
    PhysicsActor* a = ActorOf(o0);
    PhysicsActor* b = ActorOf(o1);
    return !a || !b || world_.LayersCollide(a->layer, b->layer);
  }

 private:
  const PhysicsWorld& world_;
};

// Checks the layer matrix again for pairs found before a layer changed.
class LayerDispatcher : public btCollisionDispatcher {
 public:
  LayerDispatcher(btCollisionConfiguration* config, const PhysicsWorld& world)
      : btCollisionDispatcher(config), world_(world) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // Kinematic and static objects never push each other; their meetings
    // are no collisions (triggers have their own pass).
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    PhysicsActor* pa = ActorOf(a);
    PhysicsActor* pb = ActorOf(b);
    if (pa && pb && !world_.LayersCollide(pa->layer, pb->layer)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }

 private:
  const PhysicsWorld& world_;
};

// Gives every contact point the friction and bounciness of the two colliders
// that touch there, combined as their materials say.
class PhysicsWorld::MaterialSolver : public btSequentialImpulseConstraintSolver {
 public:
  explicit MaterialSolver(const PhysicsWorld& world) : world_(world) {}
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                      btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                      btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override {
    for (int i = 0; i < numManifolds; ++i) {
      btPersistentManifold* m = manifolds[i];
      PhysicsActor* a = ActorOf(m->getBody0());
      PhysicsActor* b = ActorOf(m->getBody1());
      if (!a || !b) continue;
      for (int j = 0; j < m->getNumContacts(); ++j) {
        btManifoldPoint& cp = m->getContactPoint(j);
        const Collider* ca = world_.ColliderOf(*a, cp.m_partId0, cp.m_index0);
        const Collider* cb = world_.ColliderOf(*b, cp.m_partId1, cp.m_index1);
        cp.m_combinedFriction = PhysicMaterial::Combine(FrictionOf(ca), FrictionMode(ca), FrictionOf(cb), FrictionMode(cb));
        cp.m_combinedRestitution = PhysicMaterial::Combine(BounceOf(ca), BounceMode(ca), BounceOf(cb), BounceMode(cb));
      }
    }
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                           numConstraints, info, debugDrawer, dispatcher);
  }

 private:
  const PhysicsWorld& world_;
};

// ------------------------------------------------------------------ world

PhysicsWorld::PhysicsWorld(Engine& engine) {
  matrix_ = engine.settings().collisionMatrix;
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<LayerDispatcher>(config_.get(), *this);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<MaterialSolver>(*this);
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<LayerFilter>(*this);
  dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
  dynamics_->setGravity(ToBt(gravity));
  dynamics_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : colliders_) {
    if (c->state_->object && c->state_->objectInWorld) dynamics_->removeCollisionObject(c->state_->object.get());
  }
  for (Rigidbody* b : bodies_) {
    if (b->state_->inWorld) dynamics_->removeRigidBody(b->state_->rb.get());
    b->velocity_ = FromBt(b->state_->rb->getLinearVelocity());
    b->angularVelocity_ = FromBt(b->state_->rb->getAngularVelocity());
  }
  for (Rigidbody* b : bodies_) {
    b->state_.reset();
    b->world_ = nullptr;
  }
  for (Collider* c : colliders_) {
    c->state_.reset();
    c->world_ = nullptr;
  }
  dynamics_.reset();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (matrix_[static_cast<size_t>(a)] >> b) & 1u;
}

uint32_t PhysicsWorld::CollisionMask(int layer) const {
  if (layer < 0 || layer >= 32) return 0xffffffffu;
  return matrix_[static_cast<size_t>(layer)];
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  if (collide) {
    matrix_[static_cast<size_t>(a)] |= 1u << b;
    matrix_[static_cast<size_t>(b)] |= 1u << a;
  } else {
    matrix_[static_cast<size_t>(a)] &= ~(1u << b);
    matrix_[static_cast<size_t>(b)] &= ~(1u << a);
  }
  // Contacts already made between those layers go away at once.
  btCollisionObjectArray& all = dynamics_->getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) CleanPairs(all[i]);
}

void PhysicsWorld::CleanPairs(btCollisionObject* obj) {
  if (obj && obj->getBroadphaseHandle())
    dynamics_->getPairCache()->cleanProxyFromPairs(obj->getBroadphaseHandle(), dispatcher_.get());
}

// ------------------------------------------------------------------ membership

void PhysicsWorld::AddBody(Rigidbody& body) {
  if (body.state_) return;
  auto s = std::make_unique<BodyState>();
  s->actor.kind = PhysicsActor::Kind::Body;
  s->actor.body = &body;
  s->actor.layer = body.gameObject()->layer;
  s->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(std::max(body.mass_, 1e-7f), nullptr, s->empty.get(),
                                                btVector3(1, 1, 1));
  info.m_friction = 0.6f;
  s->rb = std::make_unique<btRigidBody>(info);
  btRigidBody* rb = s->rb.get();
  rb->setUserPointer(&s->actor);
  // Gravity is set per body before each step; no gyroscopic term, so that
  // locked rotation axes stay exactly locked.
  rb->setFlags((rb->getFlags() | BT_DISABLE_WORLD_GRAVITY) & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  rb->setDamping(0, 0);
  body.state_ = std::move(s);
  body.world_ = this;
  bodies_.push_back(&body);

  BodyState& st = *body.state_;
  st.appliedKinematic = !body.isKinematic_;  // forces the first application
  ApplyBodySettings(body);
  SetBulletPose(st, body.transform()->position(), body.transform()->rotation(), true);
  st.poseVersion = body.transform()->poseVersion();
  if (!body.isKinematic_) {
    rb->setLinearVelocity(ToBt(body.velocity_) * rb->getLinearFactor());
    rb->setAngularVelocity(ToBt(body.angularVelocity_) * rb->getAngularFactor());
  }
  dynamics_->addRigidBody(rb, kBodyGroup, kBodyGroup | kStaticGroup);
  st.inWorld = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  if (!body.state_) return;
  BodyState& s = *body.state_;
  body.velocity_ = FromBt(s.rb->getLinearVelocity());
  body.angularVelocity_ = FromBt(s.rb->getAngularVelocity());
  if (s.inWorld) dynamics_->removeRigidBody(s.rb.get());
  s.inWorld = false;
  // Its colliders find their new home at the next sync.
  for (Collider* c : colliders_) {
    ColliderState& cs = *c->state_;
    if (cs.attached != &body) continue;
    if (cs.placement == ColliderState::Placement::Child) cs.placement = ColliderState::Placement::None;
    cs.attached = nullptr;
    cs.childIndex = -1;
    cs.built = false;  // the hull choice may change
  }
  std::erase(bodies_, &body);
  body.state_.reset();
  body.world_ = nullptr;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.state_) return;
  auto s = std::make_unique<ColliderState>();
  s->sequence = nextSequence_++;
  s->kind = collider.kind();
  s->actor.collider = &collider;
  s->actor.layer = collider.gameObject()->layer;
  collider.state_ = std::move(s);
  collider.world_ = this;
  colliders_.push_back(&collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (!collider.state_) return;
  UnplaceCollider(collider);
  ColliderState& s = *collider.state_;
  if (s.object && s.objectInWorld) dynamics_->removeCollisionObject(s.object.get());
  s.objectInWorld = false;
  if (s.kind == ColliderKind::Wheel && s.attached && s.attached->state_)
    std::erase(s.attached->state_->wheels, static_cast<WheelCollider*>(&collider));
  // A collider that goes away leaves its contacts without exit callbacks.
  const int32_t id = collider.GetInstanceID();
  std::erase_if(contacts_, [id](const auto& kv) { return kv.first.first == id || kv.first.second == id; });
  std::erase_if(triggers_, [id](const auto& kv) { return kv.first.first == id || kv.first.second == id; });
  std::erase(colliders_, &collider);
  collider.state_.reset();
  collider.world_ = nullptr;
}

void PhysicsWorld::ObjectDestroyed(Object* obj) {
  if (auto* c = dynamic_cast<Collider*>(obj)) {
    if (c->world_ == this) RemoveCollider(*c);
  } else if (auto* b = dynamic_cast<Rigidbody*>(obj)) {
    if (b->world_ == this) RemoveBody(*b);
  }
}

// ------------------------------------------------------------------ shapes

Rigidbody* PhysicsWorld::FindBody(const Collider& collider) const {
  for (const Transform* t = collider.transform(); t; t = t->parent()) {
    if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb->state_ ? rb : nullptr;
  }
  return nullptr;
}

ShapeKey PhysicsWorld::KeyOf(const Collider& c, const Rigidbody* body) {
  ShapeKey k;
  k.kind = c.kind();
  ColliderState& s = *c.state_;
  const uint64_t version = c.transform()->poseVersion();
  if (version != s.scaleVersion) {
    s.scale = c.transform()->lossyScale();
    s.scaleVersion = version;
  }
  k.scale = s.scale;
  k.center = CenterOf(c);
  switch (k.kind) {
    case ColliderKind::Box: {
      const auto& b = static_cast<const BoxCollider&>(c);
      k.a = b.size.x;
      k.b = b.size.y;
      k.c = b.size.z;
      break;
    }
    case ColliderKind::Sphere: k.a = static_cast<const SphereCollider&>(c).radius; break;
    case ColliderKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      k.a = cap.radius;
      k.b = cap.height;
      k.c = static_cast<float>(cap.direction);
      break;
    }
    case ColliderKind::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      k.meshVersion = m.meshVersion();
      k.hull = m.convex || (body && !body->isKinematic());
      break;
    }
    case ColliderKind::Wheel: k.scale = Vector3::one(); break;
  }
  return k;
}

void PhysicsWorld::BuildShape(Collider& c, ColliderState& s, const ShapeKey& key) {
  s.shape.reset();
  s.meshArray.reset();
  s.geom = ColliderGeometry{};
  s.key = key;
  s.built = true;
  const Vector3 as(std::fabs(key.scale.x), std::fabs(key.scale.y), std::fabs(key.scale.z));
  const float maxScale = std::max({as.x, as.y, as.z});
  ColliderGeometry& g = s.geom;
  switch (key.kind) {
    case ColliderKind::Box: {
      g.halfExtents = btVector3(std::max(std::fabs(key.a * as.x) * 0.5f, 1e-4f),
                                std::max(std::fabs(key.b * as.y) * 0.5f, 1e-4f),
                                std::max(std::fabs(key.c * as.z) * 0.5f, 1e-4f));
      auto box = std::make_unique<btBoxShape>(g.halfExtents);
      const float minHalf = g.halfExtents.minAxis() == 0   ? g.halfExtents.x()
                            : g.halfExtents.minAxis() == 1 ? g.halfExtents.y()
                                                           : g.halfExtents.z();
      if (minHalf < 0.08f) box->setMargin(minHalf * 0.5f);
      g.volume = 8.0f * g.halfExtents.x() * g.halfExtents.y() * g.halfExtents.z();
      s.shape = std::move(box);
      break;
    }
    case ColliderKind::Sphere: {
      g.radius = std::max(std::fabs(key.a) * maxScale, 1e-4f);
      s.shape = std::make_unique<btSphereShape>(g.radius);
      g.volume = 4.0f / 3.0f * SIMD_PI * g.radius * g.radius * g.radius;
      break;
    }
    case ColliderKind::Capsule: {
      g.axis = std::clamp(static_cast<int>(key.c), 0, 2);
      const float axial = as[g.axis];
      const float radial = std::max(as[(g.axis + 1) % 3], as[(g.axis + 2) % 3]);
      g.radius = std::max(std::fabs(key.a) * radial, 1e-4f);
      const float height = std::max(std::fabs(key.b) * axial, 2.0f * g.radius);
      g.halfSegment = height * 0.5f - g.radius;
      const float len = 2.0f * g.halfSegment;
      if (g.axis == 0)
        s.shape = std::make_unique<btCapsuleShapeX>(g.radius, len);
      else if (g.axis == 2)
        s.shape = std::make_unique<btCapsuleShapeZ>(g.radius, len);
      else
        s.shape = std::make_unique<btCapsuleShape>(g.radius, len);
      g.volume = SIMD_PI * g.radius * g.radius * (len + 4.0f / 3.0f * g.radius);
      break;
    }
    case ColliderKind::Mesh: {
      auto& mc = static_cast<MeshCollider&>(c);
      PhysicsMesh fromSource;
      const PhysicsMesh* src = &mc.sharedMesh();
      if (src->empty() && MeshCollider::DefaultMeshSource()) {
        fromSource = MeshCollider::DefaultMeshSource()(mc);
        src = &fromSource;
      }
      if (src->empty()) break;
      if (!src->valid()) {
        Log::Error("MeshCollider: the mesh has indices outside its vertex list or a uv list of the wrong length", &c);
        break;
      }
      g.hull = key.hull;
      if (key.hull && !mc.convex && !s.warnedHull) {
        s.warnedHull = true;
        Log::Warning("MeshCollider on a moving body: its convex hull is used", &c);
      }
      g.vertices.reserve(src->vertices.size() * 3);
      btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
      for (const Vector3& v : src->vertices) {
        const btVector3 p(v.x * key.scale.x, v.y * key.scale.y, v.z * key.scale.z);
        g.vertices.push_back(p.x());
        g.vertices.push_back(p.y());
        g.vertices.push_back(p.z());
        lo.setMin(p);
        hi.setMax(p);
      }
      g.indices.assign(src->triangles.begin(), src->triangles.end());
      // A mirroring scale turns the winding round; swap two corners so that
      // front faces stay front faces.
      if (key.scale.x * key.scale.y * key.scale.z < 0)
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3) std::swap(g.indices[i + 1], g.indices[i + 2]);
      g.uvs = src->uvs;
      const btVector3 ext = hi - lo;
      g.volume = ext.x() * ext.y() * ext.z();
      const int numVerts = static_cast<int>(src->vertices.size());
      if (key.hull) {
        auto hull = std::make_unique<btConvexHullShape>(g.vertices.data(), numVerts, 3 * sizeof(btScalar));
        hull->setMargin(0.005f);
        s.shape = std::move(hull);
      } else {
        s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(g.indices.size() / 3), g.indices.data(), 3 * static_cast<int>(sizeof(int)), numVerts,
            g.vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true, true);
      }
      break;
    }
    case ColliderKind::Wheel: break;
  }
}

void PhysicsWorld::EnsureShape(Collider& collider) {
  if (collider.state_) RefreshCollider(collider);
}

btTransform PhysicsWorld::PoseFromTransform(const Collider& c) {
  const Transform* t = c.transform();
  return btTransform(ToBt(t->rotation()), ToBt(t->TransformPoint(CenterOf(c))));
}

btTransform PhysicsWorld::RelativePose(const Rigidbody& body, const Collider& c) const {
  const Transform* bt = body.transform();
  const Transform* ct = c.transform();
  const Quaternion inv = Quaternion::Inverse(bt->rotation());
  const Vector3 p = inv * (ct->TransformPoint(CenterOf(c)) - bt->position());
  return btTransform(ToBt((inv * ct->rotation()).normalized()), ToBt(p));
}

void PhysicsWorld::UnplaceCollider(Collider& collider) {
  ColliderState& s = *collider.state_;
  if (s.placement == ColliderState::Placement::Child) {
    s.placement = ColliderState::Placement::None;
    s.childIndex = -1;
    // The compound must drop the shape before it may go.
    if (s.attached && s.attached->state_) RebuildCompound(*s.attached);
  } else if (s.placement == ColliderState::Placement::Own) {
    if (s.objectInWorld) dynamics_->removeCollisionObject(s.object.get());
    s.objectInWorld = false;
    s.placement = ColliderState::Placement::None;
  }
}

void PhysicsWorld::PlaceCollider(Collider& collider) {
  ColliderState& s = *collider.state_;
  if (!s.shape) {
    s.placement = ColliderState::Placement::None;
    return;
  }
  if (s.trigger || !s.attached) {
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    btCollisionObject* obj = s.object.get();
    obj->setCollisionShape(s.shape.get());
    obj->setUserPointer(&s.actor);
    s.actor.kind = s.trigger ? PhysicsActor::Kind::Trigger : PhysicsActor::Kind::Static;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setFriction(FrictionOf(&collider));
    obj->setWorldTransform(PoseFromTransform(collider));
    s.objectPoseVersion = collider.transform()->poseVersion();
    if (s.trigger)
      dynamics_->addCollisionObject(obj, kTriggerGroup, 0);
    else
      dynamics_->addCollisionObject(obj, kStaticGroup, kBodyGroup);
    s.objectInWorld = true;
    s.placement = ColliderState::Placement::Own;
  } else {
    s.placement = ColliderState::Placement::Child;
    s.attached->state_->compoundDirty = true;
  }
}

void PhysicsWorld::RefreshCollider(Collider& collider) {
  ColliderState& s = *collider.state_;
  Rigidbody* body = FindBody(collider);
  const bool trigger = collider.isTrigger && s.kind != ColliderKind::Wheel;
  if (s.kind == ColliderKind::Wheel) {
    s.attached = body;
    s.built = true;
    return;
  }
  const ShapeKey key = KeyOf(collider, body);
  const bool needShape = !s.built || !(key == s.key);
  if (needShape || body != s.attached || trigger != s.trigger || s.placement == ColliderState::Placement::None) {
    UnplaceCollider(collider);
    if (needShape) BuildShape(collider, s, key);
    s.attached = body;
    s.trigger = trigger;
    PlaceCollider(collider);
  }
  const int layer = collider.gameObject()->layer;
  if (layer != s.actor.layer) {
    s.actor.layer = layer;
    if (s.placement == ColliderState::Placement::Own) CleanPairs(s.object.get());
  }
}

// ------------------------------------------------------------------ bodies

void PhysicsWorld::ApplyMassProperties(Rigidbody& body) {
  BodyState& s = *body.state_;
  btRigidBody* rb = s.rb.get();
  if (body.isKinematic_) {
    rb->setMassProps(0, btVector3(0, 0, 0));
    rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    const float mass = std::max(body.mass_, 1e-7f);
    btVector3 inertia;
    if (!s.children.empty() && s.compound) {
      s.compound->calculateLocalInertia(mass, inertia);
    } else {
      inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;  // a solid ball of radius 0.5
    }
    rb->setMassProps(mass, inertia);
    rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
    rb->activate(true);
  }
  rb->updateInertiaTensor();
  s.appliedMass = body.mass_;
}

void PhysicsWorld::ApplyBodySettings(Rigidbody& body) {
  BodyState& s = *body.state_;
  btRigidBody* rb = s.rb.get();
  if (s.appliedKinematic != body.isKinematic_) {
    if (s.inWorld) dynamics_->removeRigidBody(rb);
    s.appliedKinematic = body.isKinematic_;
    ApplyMassProperties(body);
    if (s.inWorld) dynamics_->addRigidBody(rb, kBodyGroup, kBodyGroup | kStaticGroup);
    s.poseVersion = ~0ull;  // take the transform's pose again
  } else if (s.appliedMass != body.mass_) {
    ApplyMassProperties(body);
  }
  if (s.appliedConstraints != body.constraints_ || s.appliedSleep < 0) {
    const auto c = body.constraints_;
    const btVector3 lin(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                        HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                        HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
    const btVector3 ang(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                        HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                        HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
    rb->setLinearFactor(lin);
    rb->setAngularFactor(ang);
    rb->setLinearVelocity(rb->getLinearVelocity() * lin);
    rb->setAngularVelocity(rb->getAngularVelocity() * ang);
    s.appliedConstraints = c;
  }
  if (s.appliedSleep != body.sleepThreshold_) {
    // Energy per unit mass below the threshold: 0.5 v^2 < t, so v < sqrt(2 t).
    const float v = std::sqrt(std::max(2.0f * body.sleepThreshold_, 0.0f));
    rb->setSleepingThresholds(v, v);
    s.appliedSleep = body.sleepThreshold_;
  }
  if (s.appliedAutoCom != body.automaticCenterOfMass_ || (!body.automaticCenterOfMass_ && s.appliedCom != body.centerOfMass_))
    RebuildCompound(body);
}

Vector3 PhysicsWorld::BodyCenterOfMass(const Rigidbody& body) const {
  return body.state_ ? body.state_->com : body.centerOfMass_;
}

void PhysicsWorld::SetBulletPose(BodyState& s, const Vector3& position, const Quaternion& rotation, bool teleport) {
  const Quaternion q = rotation.normalized();
  const btTransform t(ToBt(q), ToBt(position + q * s.com));
  btRigidBody* rb = s.rb.get();
  rb->setWorldTransform(t);
  if (teleport) {
    rb->setInterpolationWorldTransform(t);
    rb->activate(true);
  }
  if (s.inWorld) dynamics_->updateSingleAabb(rb);
}

void PhysicsWorld::TeleportBody(Rigidbody& body, const Vector3& position, const Quaternion& rotation) {
  if (!body.state_) return;
  BodyState& s = *body.state_;
  SetBulletPose(s, position, rotation, true);
  s.poseVersion = body.transform()->poseVersion();
}

void PhysicsWorld::RebuildCompound(Rigidbody& body) {
  BodyState& s = *body.state_;
  btRigidBody* rb = s.rb.get();
  // The pose of the transform, taken from Bullet before the frame moves.
  const btTransform old = rb->getWorldTransform();
  const Quaternion rot = FromBt(old.getRotation());
  const Vector3 pos = FromBt(old.getOrigin()) - rot * s.com;

  if (s.inWorld) CleanPairs(rb);
  s.children.clear();
  for (Collider* c : colliders_)
    if (c->state_->placement == ColliderState::Placement::Child && c->state_->attached == &body)
      s.children.push_back(c);

  Vector3 weighted;
  float volume = 0;
  for (Collider* c : s.children) {
    ColliderState& cs = *c->state_;
    cs.relative = RelativePose(body, *c);
    weighted += FromBt(cs.relative.getOrigin()) * cs.geom.volume;
    volume += cs.geom.volume;
  }
  s.autoCom = volume > 0 ? weighted / volume : Vector3::zero();
  s.com = body.automaticCenterOfMass_ ? s.autoCom : body.centerOfMass_;
  s.appliedAutoCom = body.automaticCenterOfMass_;
  s.appliedCom = body.centerOfMass_;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.children.size()));
  for (size_t i = 0; i < s.children.size(); ++i) {
    ColliderState& cs = *s.children[i]->state_;
    cs.childIndex = static_cast<int>(i);
    compound->addChildShape(InBodyFrame(cs.relative, s.com), cs.shape.get());
  }
  rb->setCollisionShape(s.children.empty() ? static_cast<btCollisionShape*>(s.empty.get()) : compound.get());
  s.compound = std::move(compound);
  s.compoundDirty = false;
  // A new shape leaves a sleeping body asleep.
  const bool sleeping = rb->getActivationState() == ISLAND_SLEEPING;
  ApplyMassProperties(body);
  SetBulletPose(s, pos, rot, true);
  if (sleeping && !body.isKinematic_) rb->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::RefreshBody(Rigidbody& body, bool forStep) {
  BodyState& s = *body.state_;
  btRigidBody* rb = s.rb.get();
  ApplyBodySettings(body);
  const int layer = body.gameObject()->layer;
  if (layer != s.actor.layer) {
    s.actor.layer = layer;
    CleanPairs(rb);
  }
  if (s.compoundDirty) RebuildCompound(body);

  Transform* t = body.transform();
  if (body.isKinematic_) {
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    if (forStep && s.hasMovePosition) p = s.movePosition;
    if (forStep && s.hasMoveRotation) q = s.moveRotation;
    SetBulletPose(s, p, q, s.poseVersion == ~0ull);
    s.poseVersion = t->poseVersion();
  } else {
    if (t->poseVersion() != s.poseVersion) {
      SetBulletPose(s, t->position(), t->rotation(), true);
      s.poseVersion = t->poseVersion();
    }
    if (forStep && (s.hasMovePosition || s.hasMoveRotation)) {
      const Vector3 p = s.hasMovePosition ? s.movePosition : t->position();
      const Quaternion q = s.hasMoveRotation ? s.moveRotation : t->rotation();
      s.hasMovePosition = s.hasMoveRotation = false;
      SetBulletPose(s, p, q, true);
      t->SetPositionAndRotation(p, q);
      s.poseVersion = t->poseVersion();
    }
  }

  // Child colliders follow their transforms.
  bool moved = false;
  const uint64_t bodyVersion = t->poseVersion();
  for (size_t i = 0; i < s.children.size(); ++i) {
    ColliderState& cs = *s.children[i]->state_;
    const uint64_t childVersion = s.children[i]->transform()->poseVersion();
    if (childVersion == cs.relativeVersion && bodyVersion == cs.relativeBodyVersion) continue;
    cs.relativeVersion = childVersion;
    cs.relativeBodyVersion = bodyVersion;
    const btTransform rel = RelativePose(body, *s.children[i]);
    if (NearPose(rel, cs.relative)) continue;
    cs.relative = rel;
    s.compound->updateChildTransform(static_cast<int>(i), InBodyFrame(rel, s.com), false);
    moved = true;
  }
  if (moved) {
    s.compound->recalculateLocalAabb();
    rb->activate(true);
    if (s.inWorld) dynamics_->updateSingleAabb(rb);
  }
}

// ------------------------------------------------------------------ stepping

void PhysicsWorld::Sync(bool forStep) {
  for (size_t i = 0; i < colliders_.size(); ++i) RefreshCollider(*colliders_[i]);
  for (Rigidbody* b : bodies_) b->state_->wheels.clear();
  for (Collider* c : colliders_)
    if (c->state_->kind == ColliderKind::Wheel && c->state_->attached)
      c->state_->attached->state_->wheels.push_back(static_cast<WheelCollider*>(c));
  for (Rigidbody* b : bodies_) RefreshBody(*b, forStep);
  // Static colliders and triggers follow their transforms.
  for (Collider* c : colliders_) {
    ColliderState& s = *c->state_;
    if (s.placement != ColliderState::Placement::Own) continue;
    const uint64_t version = c->transform()->poseVersion();
    if (version == s.objectPoseVersion) continue;
    s.objectPoseVersion = version;
    const btTransform pose = PoseFromTransform(*c);
    if (NearPose(pose, s.object->getWorldTransform())) continue;
    s.object->setWorldTransform(pose);
    dynamics_->updateSingleAabb(s.object.get());
  }
}

void PhysicsWorld::Step(float dt) {
  if (dt <= 0 || stepping_) return;
  stepping_ = true;
  Sync(true);
  const btVector3 g = ToBt(gravity);
  dynamics_->setGravity(g);
  for (Rigidbody* b : bodies_) {
    BodyState& s = *b->state_;
    btRigidBody* rb = s.rb.get();
    if (b->isKinematic_) {
      s.preStepVelocity = rb->getLinearVelocity();
      continue;
    }
    rb->setGravity(b->useGravity_ ? g : btVector3(0, 0, 0));
    if (rb->isActive()) {
      rb->setLinearVelocity(rb->getLinearVelocity() * std::max(0.0f, 1.0f - b->drag_ * dt));
      rb->setAngularVelocity(rb->getAngularVelocity() * std::max(0.0f, 1.0f - b->angularDrag_ * dt));
    }
    s.preStepVelocity = rb->getLinearVelocity();
  }
  for (Rigidbody* b : bodies_)
    if (!b->state_->wheels.empty()) SimulateWheels(*this, *b, dt);
  dynamics_->stepSimulation(dt, 0, dt);
  ReadBack();
  dynamics_->updateAabbs();
  GatherContacts();
  GatherTriggers();
  stepping_ = false;
}

void PhysicsWorld::ReadBack() {
  std::vector<Rigidbody*> moving;
  for (Rigidbody* b : bodies_) {
    BodyState& s = *b->state_;
    btRigidBody* rb = s.rb.get();
    if (b->isKinematic_) {
      if (s.hasMovePosition || s.hasMoveRotation) {
        Transform* t = b->transform();
        t->SetPositionAndRotation(s.hasMovePosition ? s.movePosition : t->position(),
                                  s.hasMoveRotation ? s.moveRotation : t->rotation());
        s.hasMovePosition = s.hasMoveRotation = false;
        s.poseVersion = t->poseVersion();
      }
      continue;
    }
    const bool active = rb->isActive();
    if (!active && !s.wasActive) continue;
    s.wasActive = active;
    const btVector3 w = rb->getAngularVelocity();
    const float limit = std::max(b->maxAngularVelocity_, 0.0f);
    if (w.length2() > limit * limit) rb->setAngularVelocity(w * (limit / w.length()));
    moving.push_back(b);
  }
  // Parents first, so that a child body's pose is not moved again by its parent's.
  std::stable_sort(moving.begin(), moving.end(),
                   [](Rigidbody* a, Rigidbody* b) { return Depth(a->transform()) < Depth(b->transform()); });
  for (Rigidbody* b : moving) {
    BodyState& s = *b->state_;
    const btTransform& t = s.rb->getWorldTransform();
    const Quaternion q = FromBt(t.getRotation()).normalized();
    b->transform()->SetPositionAndRotation(FromBt(t.getOrigin()) - q * s.com, q);
    s.poseVersion = b->transform()->poseVersion();
  }
}

Collider* PhysicsWorld::ColliderOf(const PhysicsActor& actor, int partId, int index) const {
  if (actor.kind != PhysicsActor::Kind::Body) return actor.collider;
  if (!actor.body || !actor.body->state_) return nullptr;
  const auto& children = actor.body->state_->children;
  if (children.empty()) return nullptr;
  if (partId < 0 && index >= 0 && static_cast<size_t>(index) < children.size()) return children[static_cast<size_t>(index)];
  // A triangle of a mesh child: the compound's own index was overwritten.
  for (Collider* c : children)
    if (c->state_->kind == ColliderKind::Mesh) return c;
  return children.front();
}

Vector3 PhysicsWorld::VelocityBefore(const Rigidbody* body) const {
  if (!body || !body->state_) return Vector3::zero();
  return FromBt(body->state_->preStepVelocity);
}

void PhysicsWorld::GatherContacts() {
  std::map<PairKey, ContactPair> now;
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    PhysicsActor* a0 = ActorOf(m->getBody0());
    PhysicsActor* a1 = ActorOf(m->getBody1());
    if (!a0 || !a1) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& cp = m->getContactPoint(j);
      if (cp.getDistance() > kContactOffset) continue;
      Collider* c0 = ColliderOf(*a0, cp.m_partId0, cp.m_index0);
      Collider* c1 = ColliderOf(*a1, cp.m_partId1, cp.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool swap = c0->GetInstanceID() > c1->GetInstanceID();
      Collider* first = swap ? c1 : c0;
      Collider* second = swap ? c0 : c1;
      ContactPair& p = now[PairKey(first->GetInstanceID(), second->GetInstanceID())];
      if (!p.a) {
        p.a = first;
        p.b = second;
        p.bodyA = first->state_->attached;
        p.bodyB = second->state_->attached;
      }
      // Bullet's normal points from body 1 towards body 0.
      const Vector3 towardFirst = swap ? -FromBt(cp.m_normalWorldOnB) : FromBt(cp.m_normalWorldOnB);
      QueuedContact::Point pt;
      pt.point = FromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
      pt.normal = towardFirst;
      pt.separation = cp.getDistance();
      p.points.push_back(pt);
      p.impulseOnA += towardFirst * cp.getAppliedImpulse();
    }
  }
  for (auto& [key, p] : now) {
    QueuedContact ev;
    ev.kind = contacts_.count(key) ? QueuedContact::Kind::CollisionStay : QueuedContact::Kind::CollisionEnter;
    ev.a = p.a;
    ev.b = p.b;
    ev.bodyA = p.bodyA;
    ev.bodyB = p.bodyB;
    ev.points = p.points;
    ev.relativeVelocity = VelocityBefore(p.bodyB.get()) - VelocityBefore(p.bodyA.get());
    ev.impulseOnA = p.impulseOnA;
    queue_.push_back(std::move(ev));
  }
  for (auto& [key, p] : contacts_) {
    if (now.count(key) || !Alive(p.a) || !Alive(p.b)) continue;
    QueuedContact ev;
    ev.kind = QueuedContact::Kind::CollisionExit;
    ev.a = p.a;
    ev.b = p.b;
    ev.bodyA = p.bodyA;
    ev.bodyB = p.bodyB;
    ev.relativeVelocity = VelocityBefore(p.bodyB.get()) - VelocityBefore(p.bodyA.get());
    queue_.push_back(std::move(ev));
  }
  contacts_ = std::move(now);
}

bool PhysicsWorld::ColliderWorldPose(const Collider& c, btTransform& pose) const {
  const ColliderState* s = c.state_.get();
  if (!s || !s->shape) return false;
  if (s->placement == ColliderState::Placement::Own) {
    pose = s->object->getWorldTransform();
    return true;
  }
  if (s->placement == ColliderState::Placement::Child && s->attached && s->attached->state_ &&
      s->attached->state_->compound && s->childIndex >= 0 &&
      s->childIndex < s->attached->state_->compound->getNumChildShapes()) {
    const BodyState& b = *s->attached->state_;
    pose = b.rb->getWorldTransform() * b.compound->getChildTransform(s->childIndex);
    return true;
  }
  return false;
}

bool PhysicsWorld::Overlaps(const Collider& a, const Collider& b) {
  btTransform pa, pb;
  if (!ColliderWorldPose(a, pa) || !ColliderWorldPose(b, pb)) return false;
  btCollisionObject oa, ob;
  oa.setCollisionShape(a.state_->shape.get());
  oa.setWorldTransform(pa);
  ob.setCollisionShape(b.state_->shape.get());
  ob.setWorldTransform(pb);
  OverlapResult result;
  dynamics_->contactPairTest(&oa, &ob, result);
  return result.hit;
}

void PhysicsWorld::GatherTriggers() {
  std::map<PairKey, TriggerPair> now;
  std::vector<Collider*> candidates;
  for (Collider* t : colliders_) {
    const ColliderState& ts = *t->state_;
    if (!ts.trigger || ts.placement != ColliderState::Placement::Own) continue;
    btVector3 lo, hi;
    ts.shape->getAabb(ts.object->getWorldTransform(), lo, hi);
    candidates.clear();
    CollectAabbCandidates(lo, hi, candidates);
    for (Collider* o : candidates) {
      if (o == t) continue;
      const ColliderState& os = *o->state_;
      // A body's own colliders never trigger each other; two static
      // colliders never meet.
      if (ts.attached && ts.attached == os.attached) continue;
      if (!ts.attached && !os.attached) continue;
      if (!LayersCollide(ts.actor.layer, os.actor.layer)) continue;
      const bool swap = t->GetInstanceID() > o->GetInstanceID();
      const PairKey key = swap ? PairKey(o->GetInstanceID(), t->GetInstanceID())
                               : PairKey(t->GetInstanceID(), o->GetInstanceID());
      if (now.count(key)) continue;  // two triggers: tested from the other side already
      if (!Overlaps(*t, *o)) continue;
      TriggerPair& p = now[key];
      p.a = swap ? o : t;
      p.b = swap ? t : o;
      p.bodyA = p.a->state_->attached;
      p.bodyB = p.b->state_->attached;
    }
  }
  for (auto& [key, p] : now) {
    QueuedContact ev;
    ev.kind = triggers_.count(key) ? QueuedContact::Kind::TriggerStay : QueuedContact::Kind::TriggerEnter;
    ev.a = p.a;
    ev.b = p.b;
    ev.bodyA = p.bodyA;
    ev.bodyB = p.bodyB;
    queue_.push_back(std::move(ev));
  }
  for (auto& [key, p] : triggers_) {
    if (now.count(key) || !Alive(p.a) || !Alive(p.b)) continue;
    QueuedContact ev;
    ev.kind = QueuedContact::Kind::TriggerExit;
    ev.a = p.a;
    ev.b = p.b;
    ev.bodyA = p.bodyA;
    ev.bodyB = p.bodyB;
    queue_.push_back(std::move(ev));
  }
  triggers_ = std::move(now);
}

// ------------------------------------------------------------------ delivery

namespace {
// The object of the collider, then its body's object when that is another one.
std::vector<GameObject*> Receivers(Collider* c, Rigidbody* body) {
  std::vector<GameObject*> out;
  if (c->gameObject()) out.push_back(c->gameObject());
  if (body && body->gameObject() && body->gameObject() != c->gameObject()) out.push_back(body->gameObject());
  return out;
}

// Calls `hook` on every live component of the receiving objects, in order,
// stopping as soon as the other collider is gone.
template <class Hook>
void DeliverToReceivers(Collider* self, Rigidbody* selfBody, const Ref<Collider>& otherRef, Hook hook) {
  for (GameObject* go : Receivers(self, selfBody)) {
    if (!go->activeInHierarchy()) continue;
    std::vector<Component*> comps;
    for (auto& c : go->components()) comps.push_back(c.get());
    for (Component* c : comps) {
      if (!Alive(otherRef)) return;
      if (c->IsDestroyPending()) continue;
      hook(c);
    }
  }
}
}  // namespace

void PhysicsWorld::SendCollision(QueuedContact& ev, bool sideA) {
  Collider* self = sideA ? ev.a.get() : ev.b.get();
  Collider* other = sideA ? ev.b.get() : ev.a.get();
  Rigidbody* selfBody = sideA ? ev.bodyA.get() : ev.bodyB.get();
  Rigidbody* otherBody = sideA ? ev.bodyB.get() : ev.bodyA.get();
  Collision col;
  col.collider = other;
  col.rigidbody = otherBody;
  col.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
  col.transform = col.gameObject ? col.gameObject->transform() : nullptr;
  col.relativeVelocity = sideA ? ev.relativeVelocity : -ev.relativeVelocity;
  col.impulse = sideA ? ev.impulseOnA : -ev.impulseOnA;
  col.contacts.reserve(ev.points.size());
  for (const auto& p : ev.points) {
    ContactPoint cp;
    cp.point = p.point;
    cp.normal = sideA ? p.normal : -p.normal;
    cp.thisCollider = self;
    cp.otherCollider = other;
    cp.separation = p.separation;
    col.contacts.push_back(cp);
  }
  const Ref<Collider> otherRef = other;
  DeliverToReceivers(self, selfBody, otherRef, [&](Component* c) {
    switch (ev.kind) {
      case QueuedContact::Kind::CollisionEnter: c->OnCollisionEnter(col); break;
      case QueuedContact::Kind::CollisionStay: c->OnCollisionStay(col); break;
      default: c->OnCollisionExit(col); break;
    }
  });
}

void PhysicsWorld::SendTrigger(QueuedContact& ev, bool sideA) {
  Collider* self = sideA ? ev.a.get() : ev.b.get();
  Collider* other = sideA ? ev.b.get() : ev.a.get();
  Rigidbody* selfBody = sideA ? ev.bodyA.get() : ev.bodyB.get();
  const Ref<Collider> otherRef = other;
  DeliverToReceivers(self, selfBody, otherRef, [&](Component* c) {
    switch (ev.kind) {
      case QueuedContact::Kind::TriggerEnter: c->OnTriggerEnter(other); break;
      case QueuedContact::Kind::TriggerStay: c->OnTriggerStay(other); break;
      default: c->OnTriggerExit(other); break;
    }
  });
}

void PhysicsWorld::DeliverQueued() {
  if (delivering_) return;
  delivering_ = true;
  // Callbacks may step the world again; what that queues is delivered too.
  while (!queue_.empty()) {
    std::vector<QueuedContact> batch = std::move(queue_);
    queue_.clear();
    for (QueuedContact& ev : batch) {
      const bool collision = ev.kind == QueuedContact::Kind::CollisionEnter ||
                             ev.kind == QueuedContact::Kind::CollisionStay ||
                             ev.kind == QueuedContact::Kind::CollisionExit;
      for (bool sideA : {true, false}) {
        if (!Alive(ev.a) || !Alive(ev.b)) break;
        if (collision)
          SendCollision(ev, sideA);
        else
          SendTrigger(ev, sideA);
      }
    }
  }
  delivering_ = false;
}

// ------------------------------------------------------------------ queries

bool PhysicsWorld::Accepts(const Collider& c, const QueryFilter& filter) const {
  const ColliderState* s = c.state_.get();
  if (!s || !s->shape || s->kind == ColliderKind::Wheel) return false;
  const int layer = c.gameObject()->layer;
  if (layer >= 0 && layer < 32 && !((filter.layerMask >> layer) & 1u)) return false;
  if (s->trigger && !filter.triggers) return false;
  if (filter.ignoreBody && s->attached == filter.ignoreBody) return false;
  return true;
}

void PhysicsWorld::AppendColliders(PhysicsActor* a, std::vector<Collider*>& out) {
  if (a->kind == PhysicsActor::Kind::Body) {
    if (a->body && a->body->state_)
      for (Collider* c : a->body->state_->children) out.push_back(c);
  } else if (a->collider) {
    out.push_back(a->collider);
  }
}

void PhysicsWorld::CollectRayCandidates(const btVector3& from, const btVector3& to, std::vector<Collider*>& out,
                                        const QueryFilter& filter) {
  std::vector<PhysicsActor*> actors;
  RayCandidates cb;
  cb.out = &actors;
  dynamics_->rayTest(from, to, cb);
  std::vector<Collider*> all;
  for (PhysicsActor* a : actors) AppendColliders(a, all);
  for (Collider* c : all)
    if (Accepts(*c, filter)) out.push_back(c);
}

void PhysicsWorld::CollectAabbCandidates(const btVector3& min, const btVector3& max, std::vector<Collider*>& out) {
  std::vector<PhysicsActor*> actors;
  AabbCandidates cb;
  cb.out = &actors;
  broadphase_->aabbTest(min, max, cb);
  for (PhysicsActor* a : actors) AppendColliders(a, out);
}

void PhysicsWorld::FillHit(const Collider& c, RaycastHit& hit) const {
  hit.collider = const_cast<Collider*>(&c);
  hit.rigidbody = c.state_ ? c.state_->attached : nullptr;
  hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c.transform();
}

void PhysicsWorld::FillMeshCoordinates(const Collider& c, int triangle, const btVector3& local, RaycastHit& hit) const {
  const ColliderGeometry& g = c.state_->geom;
  const size_t base = static_cast<size_t>(triangle) * 3;
  if (triangle < 0 || base + 2 >= g.indices.size()) return;
  const int i[3] = {g.indices[base], g.indices[base + 1], g.indices[base + 2]};
  auto vert = [&](int k) {
    const size_t o = static_cast<size_t>(k) * 3;
    return btVector3(g.vertices[o], g.vertices[o + 1], g.vertices[o + 2]);
  };
  const btVector3 a = vert(i[0]), b = vert(i[1]), cc = vert(i[2]);
  const btVector3 e0 = b - a, e1 = cc - a, ep = local - a;
  const float d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = ep.dot(e0), d21 = ep.dot(e1);
  const float denom = d00 * d11 - d01 * d01;
  if (std::fabs(denom) < 1e-20f) return;
  const float v = (d11 * d20 - d01 * d21) / denom;
  const float w = (d00 * d21 - d01 * d20) / denom;
  const float u = 1.0f - v - w;
  hit.triangleIndex = triangle;
  hit.barycentricCoordinate = Vector3(u, v, w);
  if (g.uvs.size() * 3 == g.vertices.size())
    hit.textureCoord = g.uvs[static_cast<size_t>(i[0])] * u + g.uvs[static_cast<size_t>(i[1])] * v +
                       g.uvs[static_cast<size_t>(i[2])] * w;
}

bool PhysicsWorld::RaycastCollider(const Collider& c, const btVector3& origin, const btVector3& dir, float maxDistance,
                                   RaycastHit& hit) const {
  btTransform pose;
  if (!ColliderWorldPose(c, pose)) return false;
  const ColliderState& s = *c.state_;
  const ColliderGeometry& g = s.geom;
  const btTransform inv = pose.inverse();
  const btVector3 lo = inv * origin;
  const btVector3 ld = pose.getBasis().transpose() * dir;
  const float reach = std::isinf(maxDistance) ? kFarDistance : maxDistance;
  float t = 0;
  btVector3 ln(0, 1, 0);
  int triangle = -1;
  bool found = false;
  switch (s.kind) {
    case ColliderKind::Box: found = RayBox(lo, ld, g.halfExtents, t, ln); break;
    case ColliderKind::Sphere:
      found = RaySphere(lo, ld, btVector3(0, 0, 0), g.radius, t);
      if (found) ln = (lo + ld * t) / g.radius;
      break;
    case ColliderKind::Capsule: found = RayCapsule(lo, ld, g.axis, g.halfSegment, g.radius, t, ln); break;
    case ColliderKind::Mesh:
      if (g.hull) {
        btCollisionWorld::ClosestRayResultCallback cb(origin, origin + dir * reach);
        btCollisionObject tmp;
        tmp.setCollisionShape(s.shape.get());
        tmp.setWorldTransform(pose);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), origin),
                                        btTransform(btQuaternion::getIdentity(), origin + dir * reach), &tmp,
                                        s.shape.get(), pose, cb);
        if (cb.hasHit() && cb.m_closestHitFraction > 0) {
          found = true;
          t = cb.m_closestHitFraction * reach;
          ln = pose.getBasis().transpose() * cb.m_hitNormalWorld;
        }
      } else {
        NearestTriangle cb;
        cb.origin = lo;
        cb.dir = ld;
        cb.backfaces = queriesHitBackfaces;
        cb.best = reach;
        static_cast<btBvhTriangleMeshShape*>(s.shape.get())->performRaycast(&cb, lo, lo + ld * reach);
        if (cb.triangle >= 0) {
          found = true;
          t = cb.best;
          ln = cb.normal;
          triangle = cb.triangle;
        }
      }
      break;
    case ColliderKind::Wheel: break;
  }
  if (!found || t > maxDistance) return false;
  hit = RaycastHit{};
  hit.distance = t;
  hit.point = FromBt(origin + dir * t);
  hit.normal = FromBt((pose.getBasis() * ln).normalized());
  FillHit(c, hit);
  if (triangle >= 0) FillMeshCoordinates(c, triangle, lo + ld * t, hit);
  return true;
}

bool PhysicsWorld::RaycastClosest(const Vector3& origin, const Vector3& dir, float maxDistance,
                                  const QueryFilter& filter, RaycastHit& hit) {
  const Vector3 d = dir.normalized();
  if (d == Vector3::zero() || !(maxDistance >= 0)) return false;
  const float reach = std::isinf(maxDistance) ? kFarDistance : maxDistance;
  std::vector<Collider*> candidates;
  CollectRayCandidates(ToBt(origin), ToBt(origin + d * reach), candidates, filter);
  bool any = false;
  uint64_t bestSeq = 0;
  for (Collider* c : candidates) {
    RaycastHit h;
    if (!RaycastCollider(*c, ToBt(origin), ToBt(d), maxDistance, h)) continue;
    const uint64_t seq = c->state_->sequence;
    if (!any || h.distance < hit.distance || (h.distance == hit.distance && seq < bestSeq)) {
      hit = h;
      bestSeq = seq;
      any = true;
    }
  }
  return any;
}

std::vector<RaycastHit> PhysicsWorld::RaycastEvery(const Vector3& origin, const Vector3& dir, float maxDistance,
                                                   const QueryFilter& filter) {
  std::vector<RaycastHit> out;
  const Vector3 d = dir.normalized();
  if (d == Vector3::zero() || !(maxDistance >= 0)) return out;
  const float reach = std::isinf(maxDistance) ? kFarDistance : maxDistance;
  std::vector<Collider*> candidates;
  CollectRayCandidates(ToBt(origin), ToBt(origin + d * reach), candidates, filter);
  std::vector<std::pair<uint64_t, RaycastHit>> hits;
  for (Collider* c : candidates) {
    RaycastHit h;
    if (RaycastCollider(*c, ToBt(origin), ToBt(d), maxDistance, h)) hits.emplace_back(c->state_->sequence, h);
  }
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    return a.second.distance < b.second.distance || (a.second.distance == b.second.distance && a.first < b.first);
  });
  out.reserve(hits.size());
  for (auto& h : hits) out.push_back(h.second);
  return out;
}

bool PhysicsWorld::SphereCastClosest(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                                     const QueryFilter& filter, RaycastHit& hit) {
  const Vector3 d = dir.normalized();
  if (d == Vector3::zero() || !(maxDistance >= 0) || !(radius > 0)) return false;
  const float reach = std::isinf(maxDistance) ? kFarDistance : maxDistance;
  btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * reach));
  std::vector<PhysicsActor*> actors;
  SweepCandidates sweep;
  sweep.out = &actors;
  dynamics_->convexSweepTest(&sphere, from, to, sweep);
  std::vector<Collider*> all;
  for (PhysicsActor* a : actors) AppendColliders(a, all);

  struct Closest : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
  };
  bool any = false;
  uint64_t bestSeq = 0;
  for (Collider* c : all) {
    if (!Accepts(*c, filter)) continue;
    btTransform pose;
    if (!ColliderWorldPose(*c, pose)) continue;
    btCollisionObject tmp;
    tmp.setCollisionShape(c->state_->shape.get());
    tmp.setWorldTransform(pose);
    Closest cb(from.getOrigin(), to.getOrigin());
    btCollisionWorld::objectQuerySingle(&sphere, from, to, &tmp, c->state_->shape.get(), pose, cb, 0);
    if (!cb.hasHit() || cb.m_closestHitFraction <= 0) continue;
    const float dist = cb.m_closestHitFraction * reach;
    if (dist > maxDistance) continue;
    const uint64_t seq = c->state_->sequence;
    if (any && !(dist < hit.distance || (dist == hit.distance && seq < bestSeq))) continue;
    hit = RaycastHit{};
    hit.distance = dist;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
    FillHit(*c, hit);
    if (c->state_->kind == ColliderKind::Mesh && !c->state_->geom.hull && cb.triangle >= 0)
      FillMeshCoordinates(*c, cb.triangle, pose.inverse() * cb.m_hitPointWorld, hit);
    bestSeq = seq;
    any = true;
  }
  return any;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, const QueryFilter& filter) {
  std::vector<Collider*> out;
  if (!(radius >= 0)) return out;
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  std::vector<Collider*> candidates;
  const btVector3 r(radius, radius, radius);
  CollectAabbCandidates(ToBt(center) - r, ToBt(center) + r, candidates);
  for (Collider* c : candidates) {
    if (!Accepts(*c, filter)) continue;
    btTransform pose;
    if (!ColliderWorldPose(*c, pose)) continue;
    btCollisionObject tmp;
    tmp.setCollisionShape(c->state_->shape.get());
    tmp.setWorldTransform(pose);
    OverlapResult result;
    dynamics_->contactPairTest(&probe, &tmp, result);
    if (result.hit) out.push_back(c);
  }
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->state_->sequence < b->state_->sequence; });
  return out;
}

}  // namespace platform
