/*
 * Runs a physics step and turns its contacts into events. Step has Sync push settings and
 * transforms into Bullet, applies gravity, drag and wheels, lets Bullet simulate, and has ReadBack
 * write the poses to the transforms. GatherContacts and GatherTriggers then compare the touching
 * pairs with those kept from the previous step and add enter, stay and exit events to queue_. Step
 * itself calls no event handlers; DeliverQueued empties the queue separately, so handlers find the
 * step finished.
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

// A manifold point closer than this counts as touching.
constexpr float kContactOffset = 0.01f;

int Depth(const Transform* t) {
  int d = 0;
  for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
  return d;
}

// An object marked for destruction already counts as gone, though it can still be reached.
bool Alive(const Ref<Collider>& c) { return c && !c->IsDestroyPending(); }

// The three events of one family of pairs.
struct PairKinds {
  QueuedContact::Kind enter, stay, exit;
};
constexpr PairKinds kCollisionKinds{QueuedContact::Kind::CollisionEnter, QueuedContact::Kind::CollisionStay,
                                    QueuedContact::Kind::CollisionExit};
constexpr PairKinds kTriggerKinds{QueuedContact::Kind::TriggerEnter, QueuedContact::Kind::TriggerStay,
                                  QueuedContact::Kind::TriggerExit};

// The events of one step's pairs against the last step's: enter for a pair
// that is new, stay for one that was there, exit for one that is gone while
// both its colliders live. `fill` adds what the family carries beyond the
// four references (`touching` is false for an exit).
template <class PairMap, class Fill>
void QueuePairChanges(const PairMap& now, const PairMap& before, const PairKinds& kinds,
                      std::vector<QueuedContact>& queue, Fill fill) {
  auto queueOne = [&](QueuedContact::Kind kind, const auto& p, bool touching) {
    QueuedContact ev;
    ev.kind = kind;
    ev.a = p.a;
    ev.b = p.b;
    ev.bodyA = p.bodyA;
    ev.bodyB = p.bodyB;
    fill(ev, p, touching);
    queue.push_back(std::move(ev));
  };
  // With pairs {P, Q} before and {Q, R} now, this queues stay for Q and enter for R, and the loop
  // below queues exit for P. Exits thus come after the others of their family.
  for (const auto& [key, p] : now) queueOne(before.count(key) ? kinds.stay : kinds.enter, p, true);
  for (const auto& [key, p] : before)
    if (!now.count(key) && Alive(p.a) && Alive(p.b)) queueOne(kinds.exit, p, false);
}

}  // namespace

// ------------------------------------------------------------------ stepping

void PhysicsWorld::Sync(bool forStep) {
  // Colliders go first: this sets their owners and marks compounds dirty, which the wheel lists
  // and RefreshBody below depend on.
  for (size_t i = 0; i < colliders_.size(); ++i) RefreshCollider(*colliders_[i]);
  // The lists are refilled from scratch each time, so a wheel that changed body or lost it leaves
  // no stale entry.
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
    // Compares with the pose Bullet holds, not with the last one seen, so tiny moves add up until
    // they pass the tolerance.
    if (NearPose(pose, s.object->getWorldTransform())) continue;
    s.object->setWorldTransform(pose);
    dynamics_->updateSingleAabb(s.object.get());
  }
}

void PhysicsWorld::Step(float dt) {
  // A call from inside a running step is ignored, as is a zero or negative dt.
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
    // Set per body after the world's gravity, because the world call overwrites the gravity of its
    // active bodies and would undo useGravity_ being off.
    rb->setGravity(b->useGravity_ ? g : btVector3(0, 0, 0));
    if (rb->isActive()) {
      // Drag 2 at dt 0.02 scales the velocity by 0.96. Drag 100 would give -1 and reverse the
      // motion, so the factor stops at 0.
      rb->setLinearVelocity(rb->getLinearVelocity() * std::max(0.0f, 1.0f - b->drag_ * dt));
      rb->setAngularVelocity(rb->getAngularVelocity() * std::max(0.0f, 1.0f - b->angularDrag_ * dt));
    }
    // Kept because the solver changes velocities on impact; collision events report the speed at
    // which the bodies met.
    s.preStepVelocity = rb->getLinearVelocity();
  }
  // Runs after the drag loop and before Bullet's step, so whatever the wheels apply takes effect
  // in this same step.
  for (Rigidbody* b : bodies_)
    if (!b->state_->wheels.empty()) SimulateWheels(*this, *b, dt);
  // Zero substeps makes Bullet advance exactly once by dt, with no leftover time carried over and
  // no interpolation.
  dynamics_->stepSimulation(dt, 0, dt);
  ReadBack();
  // Bullet's boxes date from its collision pass, before the bodies moved. They are brought up to
  // date for the trigger search below.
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
      // RefreshBody gave the move target to Bullet but left the transform alone. It is written
      // here, after the step, and the request is then used up.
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
    // A body that fell asleep in this step is still written once, so its transform gets the final
    // resting pose.
    if (!active && !s.wasActive) continue;
    s.wasActive = active;
    const btVector3 w = rb->getAngularVelocity();
    const float limit = std::max(b->maxAngularVelocity_, 0.0f);
    // At limit 7 a spin of 14 is scaled by 0.5. With limit 0 this branch needs a nonzero spin, so
    // the division is never by zero.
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
    // The reverse of SetBulletPose: it goes from the centre of mass back to the pivot.
    b->transform()->SetPositionAndRotation(FromBt(t.getOrigin()) - q * s.com, q);
    // Takes note of this write, so the next RefreshBody does not mistake it for a change from
    // outside and teleport the body.
    s.poseVersion = b->transform()->poseVersion();
  }
}

// Finds the collider behind one side of a contact point. Static colliders and triggers name it
// directly; for a body it has to be worked out from the compound's child.
Collider* PhysicsWorld::ColliderOf(const PhysicsActor& actor, int partId, int index) const {
  if (actor.kind != PhysicsActor::Kind::Body) return actor.collider;
  if (!actor.body || !actor.body->state_) return nullptr;
  const auto& children = actor.body->state_->children;
  if (children.empty()) return nullptr;
  // A negative part id means that the index is the compound's child index, which RebuildCompound
  // keeps equal to the place in `children`. Triangle contacts carry a part id of 0 or more.
  if (partId < 0 && index >= 0 && static_cast<size_t>(index) < children.size()) return children[static_cast<size_t>(index)];
  // A triangle of a mesh child: the compound's own index was overwritten.
  for (Collider* c : children)
    if (c->state_->kind == ColliderKind::Mesh) return c;
  return children.front();
}

Vector3 PhysicsWorld::VelocityBefore(const Rigidbody* body) const {
  // Static colliders have no body and count as standing still.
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
      // Bullet may list the two in either order. Sorting by instance id gives a pair the same key
      // in each step, which the comparison with contacts_ needs.
      const bool swap = c0->GetInstanceID() > c1->GetInstanceID();
      Collider* first = swap ? c1 : c0;
      Collider* second = swap ? c0 : c1;
      // Creates the entry at the first point and finds it again for later ones, so points from
      // several manifolds gather in one pair.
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
      // Sums the normal impulses only; friction is not part of it.
      p.impulseOnA += towardFirst * cp.getAppliedImpulse();
    }
  }
  QueuePairChanges(now, contacts_, kCollisionKinds, queue_,
                   [&](QueuedContact& ev, const ContactPair& p, bool touching) {
                     if (touching) {
                       ev.points = p.points;
                       ev.impulseOnA = p.impulseOnA;
                     }
                     // The velocity of B as seen from A, also filled in for an exit. With A static
                     // and B falling at 5 it is (0, -5, 0).
                     ev.relativeVelocity = VelocityBefore(p.bodyB.get()) - VelocityBefore(p.bodyA.get());
                   });
  // Done last, because the comparison above still needs the previous step's pairs.
  contacts_ = std::move(now);
}

// Reads the pose from Bullet rather than from the transform, so tests use the place where the
// simulation has the shape. Returns false, with `pose` untouched, for a collider that is not
// placed.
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
    // Both factors are relative to the centre of mass, so the shift cancels out and leaves the
    // collider's own pose.
    pose = b.rb->getWorldTransform() * b.compound->getChildTransform(s->childIndex);
    return true;
  }
  return false;
}

bool PhysicsWorld::Overlaps(const Collider& a, const Collider& b) {
  btTransform pa, pb;
  if (!ColliderWorldPose(a, pa) || !ColliderWorldPose(b, pb)) return false;
  // Temporary objects that never enter the world: a child collider has no collision object of its
  // own, and this way both placements are tested alike.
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
    // The bounding box narrows the search cheaply; Overlaps then makes the exact test on what is
    // left.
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
      // Triggers are added with an empty collision mask, so Bullet filters nothing for them and
      // the layers have to be checked here.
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
  // Trigger events carry nothing beyond the four references, so there is nothing to fill in.
  QueuePairChanges(now, triggers_, kTriggerKinds, queue_,
                   [](QueuedContact&, const TriggerPair&, bool) {});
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
    // Copied first, because a hook may add or remove components while the loop runs.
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

// Builds the collision as one side sees it. Values are stored from A's point of view, so side B
// gets velocity, impulse and normals with the sign reversed.
void PhysicsWorld::SendCollision(QueuedContact& ev, bool sideA) {
  Collider* self = sideA ? ev.a.get() : ev.b.get();
  Collider* other = sideA ? ev.b.get() : ev.a.get();
  Rigidbody* selfBody = sideA ? ev.bodyA.get() : ev.bodyB.get();
  Rigidbody* otherBody = sideA ? ev.bodyB.get() : ev.bodyA.get();
  Collision col;
  col.collider = other;
  col.rigidbody = otherBody;
  // With a body this is the body's object, which may be a parent of the one holding the collider.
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
  // Watched during delivery: once a handler destroys the other collider, the remaining components
  // are not called.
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
  // A handler that calls this gets nothing delivered at once; the outer loop picks up whatever was
  // queued.
  if (delivering_) return;
  delivering_ = true;
  // Callbacks may step the world again; what that queues is delivered too.
  while (!queue_.empty()) {
    std::vector<QueuedContact> batch = std::move(queue_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before handlers
    // can queue more.
    queue_.clear();
    for (QueuedContact& ev : batch) {
      const bool collision = ev.kind == QueuedContact::Kind::CollisionEnter ||
                             ev.kind == QueuedContact::Kind::CollisionStay ||
                             ev.kind == QueuedContact::Kind::CollisionExit;
      for (bool sideA : {true, false}) {
        // Checked again for each side, since side A's handlers may have destroyed either collider.
        // The rest of that event is then dropped.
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

}  // namespace platform
