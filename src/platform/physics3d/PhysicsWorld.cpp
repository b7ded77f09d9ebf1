/*
 * Builds the Bullet world and keeps the register of bodies and colliders that take part in it. Its
 * constructor plugs in subclasses of Bullet's filter, dispatcher and solver, which apply the layer
 * matrix and the collider materials. Adding a body puts it into Bullet at once; adding a collider
 * only records it and leaves shape and placement to a later sync. Bullet holds raw pointers into
 * the state objects, so an object must leave the Bullet world before its state is freed.
 */
#include "platform/physics3d/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/physics3d/PhysicMaterial.h"
#include "platform/physics3d/PhysicsWorldShared.h"
#include "platform/physics3d/WheelCollider.h"

namespace platform {

using namespace physics3d_detail;

namespace {

// A missing collider or material gives no bounce, and the two mode helpers fall back to averaging,
// so bare colliders need no special case in the solver.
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

}  // namespace

// ------------------------------------------------------------------ filters

// Pairs of objects meet only when the layer matrix lets their layers collide.
class PhysicsWorld::LayerFilter : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Each side's group must be in the other's mask. An object with an empty mask, as triggers
    // have, therefore forms no pair at all.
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
    // Bullet's own test still has its say, for instance when both objects are asleep or a body is
    // told to ignore the other.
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
    // This has to come before the base call, which copies the combined values from the manifold
    // points into its contact constraints. It runs on each solve, so a changed material also
    // reaches contacts that already exist.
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
  // The dynamics world keeps raw pointers to the parts made above and owns none of them, so they
  // must outlive it.
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<LayerFilter>(*this);
  dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
  dynamics_->setGravity(ToBt(gravity));
  // Bullet now refreshes the boxes of active objects only. A static or sleeping object that is
  // moved by hand needs its box updated explicitly.
  dynamics_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  // All objects leave Bullet before any state is freed, because the world's arrays and pairs point
  // into those states.
  for (Collider* c : colliders_) {
    if (c->state_->object && c->state_->objectInWorld) dynamics_->removeCollisionObject(c->state_->object.get());
  }
  for (Rigidbody* b : bodies_) {
    if (b->state_->inWorld) dynamics_->removeRigidBody(b->state_->rb.get());
    b->velocity_ = FromBt(b->state_->rb->getLinearVelocity());
    b->angularVelocity_ = FromBt(b->state_->rb->getAngularVelocity());
  }
  // Bodies are freed before colliders: their compounds point to shapes that the collider states
  // own.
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
  // Reads row a, bit b. If row 8 is 0xfffffeff, layers 8 and 8 pass each other while 8 and 9
  // collide. A layer outside 0 to 31 has no row and collides with everything.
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
    // Both rows are written so that the order of the two layers does not matter. For layers 2 and
    // 5, row 2 gets bit 5 (0x20) and row 5 gets bit 2 (0x04).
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
  // Frees the contact algorithm, and with it the manifold, of each cached pair of this object. The
  // pairs themselves stay, so the next dispatch asks needsCollision again. An object outside the
  // world has no handle and is skipped.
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
  // Bullet takes a mass of zero to mean a static body, hence the small lower limit. The empty
  // shape lets the body exist before it has any colliders.
  btRigidBody::btRigidBodyConstructionInfo info(std::max(body.mass_, 1e-7f), nullptr, s->empty.get(),
                                                btVector3(1, 1, 1));
  info.m_friction = 0.6f;
  s->rb = std::make_unique<btRigidBody>(info);
  btRigidBody* rb = s->rb.get();
  // The actor sits inside the heap-allocated state, so this address survives the move into
  // body.state_ below.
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
  // Resumes the velocity that RemoveBody saved. The factors remove motion along locked axes, and
  // are read only after ApplyBodySettings has run.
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
    // All colliders are searched, not just the body's children, because triggers and wheels can be
    // attached too. A child loses its placement along with the compound; a collider with an object
    // of its own keeps it and only forgets the body.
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

// With no built shape and no placement, the new collider stays out of Bullet for now. Sequence
// numbers only rise, so a collider that is disabled and enabled again counts as the newest when
// queries break ties.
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
  // The body lists its wheels by raw pointer, so the entry must go before the collider does.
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

// The casts rely on the dynamic type, so this must be called before the Collider or Rigidbody part
// of the object is destroyed. A component that has already left has a null world and is ignored.
void PhysicsWorld::ObjectDestroyed(Object* obj) {
  if (auto* c = dynamic_cast<Collider*>(obj)) {
    if (c->world_ == this) RemoveCollider(*c);
  } else if (auto* b = dynamic_cast<Rigidbody*>(obj)) {
    if (b->world_ == this) RemoveBody(*b);
  }
}

}  // namespace platform
