/*
 * Turns colliders and rigidbodies into Bullet objects and keeps both in step with their settings.
 * RefreshCollider finds the owning body, reduces the collider to a ShapeKey and, when key, owner
 * or trigger role has changed, unplaces, rebuilds and places it again, as a collision object of
 * its own or as a child of the body's compound. Placing a child just marks the compound dirty and
 * RefreshBody rebuilds it, so colliders must be refreshed before bodies. Bullet's body frame sits
 * at the centre of mass while the transform sits at its pivot, so body poses are shifted by `com`
 * on the way in and out.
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

// The pose inside the compound: relative to the transform, shifted so that
// the body's frame sits at its centre of mass.
btTransform InBodyFrame(const btTransform& relative, const Vector3& com) {
  return btTransform(relative.getBasis(), relative.getOrigin() - ToBt(com));
}

}  // namespace

// ------------------------------------------------------------------ shapes

Rigidbody* PhysicsWorld::FindBody(const Collider& collider) const {
  // The search starts at the collider's own object, so the nearest Rigidbody wins. If that one has
  // no state the answer is null; an ancestor further up is not tried.
  for (const Transform* t = collider.transform(); t; t = t->parent()) {
    if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb->state_ ? rb : nullptr;
  }
  return nullptr;
}

// Collects the values the geometry is built from, so that comparing two keys tells whether a
// rebuild is due. The meaning of a, b and c depends on the kind: sizes for a box, radius, height
// and direction for a capsule.
ShapeKey PhysicsWorld::KeyOf(const Collider& c, const Rigidbody* body) {
  ShapeKey k;
  k.kind = c.kind();
  ColliderState& s = *c.state_;
  const uint64_t version = c.transform()->poseVersion();
  // The world scale is read again only after the pose version has moved; otherwise the cached one
  // serves. This relies on the version changing whenever the scale does.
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
      // Bullet's triangle meshes are meant for bodies that forces do not move, so a dynamic body
      // gets a hull even if `convex` is off. Toggling isKinematic can therefore change the key.
      k.hull = m.convex || (body && !body->isKinematic());
      break;
    }
    case ColliderKind::Wheel: k.scale = Vector3::one(); break;
  }
  return k;
}

// Destroys the old shape first, so nothing in Bullet may still point to it; RefreshCollider
// unplaces the collider beforehand. May end without a shape, which PlaceCollider handles.
void PhysicsWorld::BuildShape(Collider& c, ColliderState& s, const ShapeKey& key) {
  // The shape goes before the array, because a triangle mesh shape reads through it.
  s.shape.reset();
  s.meshArray.reset();
  s.geom = ColliderGeometry{};
  s.key = key;
  // Set even when no shape comes out below, so a bad mesh is not processed and logged again until
  // its key changes.
  s.built = true;
  const Vector3 as(std::fabs(key.scale.x), std::fabs(key.scale.y), std::fabs(key.scale.z));
  const float maxScale = std::max({as.x, as.y, as.z});
  ColliderGeometry& g = s.geom;
  switch (key.kind) {
    case ColliderKind::Box: {
      // Size 2 at scale -3 gives |-6| * 0.5 = 3. The floor of 1e-4 keeps a zero size from
      // producing a degenerate box.
      g.halfExtents = btVector3(std::max(std::fabs(key.a * as.x) * 0.5f, 1e-4f),
                                std::max(std::fabs(key.b * as.y) * 0.5f, 1e-4f),
                                std::max(std::fabs(key.c * as.z) * 0.5f, 1e-4f));
      auto box = std::make_unique<btBoxShape>(g.halfExtents);
      const float minHalf = g.halfExtents.minAxis() == 0   ? g.halfExtents.x()
                            : g.halfExtents.minAxis() == 1 ? g.halfExtents.y()
                                                           : g.halfExtents.z();
      // Bullet's default margin is 0.04, more than half of any half extent under 0.08. A half
      // extent of 0.05 gets a margin of 0.025; the outer size stays the same.
      if (minHalf < 0.08f) box->setMargin(minHalf * 0.5f);
      g.volume = 8.0f * g.halfExtents.x() * g.halfExtents.y() * g.halfExtents.z();
      s.shape = std::move(box);
      break;
    }
    case ColliderKind::Sphere: {
      // A sphere cannot be stretched, so the largest axis scale applies: radius 0.5 at scale (1,
      // 2, 3) becomes 1.5.
      g.radius = std::max(std::fabs(key.a) * maxScale, 1e-4f);
      s.shape = std::make_unique<btSphereShape>(g.radius);
      g.volume = 4.0f / 3.0f * SIMD_PI * g.radius * g.radius * g.radius;
      break;
    }
    case ColliderKind::Capsule: {
      g.axis = std::clamp(static_cast<int>(key.c), 0, 2);
      const float axial = as[g.axis];
      // The two axes across the capsule share one radius, so the larger of their scales is taken.
      const float radial = std::max(as[(g.axis + 1) % 3], as[(g.axis + 2) % 3]);
      g.radius = std::max(std::fabs(key.a) * radial, 1e-4f);
      // The height includes both caps, while Bullet wants the length between the cap centres.
      // Radius 0.5 and height 2 give a half segment of 0.5 and len 1. Height 0.6 is raised to 1,
      // which leaves len 0, a plain ball.
      const float height = std::max(std::fabs(key.b) * axial, 2.0f * g.radius);
      g.halfSegment = height * 0.5f - g.radius;
      const float len = 2.0f * g.halfSegment;
      if (g.axis == 0)
        s.shape = std::make_unique<btCapsuleShapeX>(g.radius, len);
      else if (g.axis == 2)
        s.shape = std::make_unique<btCapsuleShapeZ>(g.radius, len);
      else
        s.shape = std::make_unique<btCapsuleShape>(g.radius, len);
      // A cylinder of length len plus the two caps, which together make one full sphere.
      g.volume = SIMD_PI * g.radius * g.radius * (len + 4.0f / 3.0f * g.radius);
      break;
    }
    case ColliderKind::Mesh: {
      auto& mc = static_cast<MeshCollider&>(c);
      // Declared outside the `if` because `src` may point to it until the end of the case.
      PhysicsMesh fromSource;
      const PhysicsMesh* src = &mc.sharedMesh();
      if (src->empty() && MeshCollider::DefaultMeshSource()) {
        fromSource = MeshCollider::DefaultMeshSource()(mc);
        src = &fromSource;
      }
      if (src->empty()) break;
      // Must come before any use of the indices, since Bullet follows them into the vertex list
      // without checking.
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
        // The signed scale is baked into the vertices, so the Bullet shape needs no scaling of its
        // own and a negative scale really mirrors the mesh.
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
      // The volume of the bounding box, not of the mesh: extents 2, 1 and 3 count as 6.
      // RebuildCompound uses it as this collider's weight in the centre of mass.
      const btVector3 ext = hi - lo;
      g.volume = ext.x() * ext.y() * ext.z();
      const int numVerts = static_cast<int>(src->vertices.size());
      if (key.hull) {
        auto hull = std::make_unique<btConvexHullShape>(g.vertices.data(), numVerts, 3 * sizeof(btScalar));
        // The margin is added outside the hull, so a small one keeps contacts close to the visible
        // surface.
        hull->setMargin(0.005f);
        s.shape = std::move(hull);
      } else {
        // Bullet keeps raw pointers into g.indices and g.vertices here. Neither may be resized or
        // freed while this array and its shape exist.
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

// The scale moves the centre through TransformPoint but is absent from the pose itself, because
// BuildShape has already put it into the shape.
btTransform PhysicsWorld::PoseFromTransform(const Collider& c) {
  const Transform* t = c.transform();
  return btTransform(ToBt(t->rotation()), ToBt(t->TransformPoint(CenterOf(c))));
}

// Undoes the body's position and rotation but not its scale, so the offset stays in world units,
// as the unscaled compound needs. With an unrotated body at x = 1 and a collider centre at x = 3,
// the offset is 2.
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
    // Cleared before the rebuild, because RebuildCompound picks its children by placement and
    // would otherwise take this collider in again.
    s.placement = ColliderState::Placement::None;
    s.childIndex = -1;
    // The compound must drop the shape before it may go.
    if (s.attached && s.attached->state_) RebuildCompound(*s.attached);
  } else if (s.placement == ColliderState::Placement::Own) {
    // The object itself is kept, so that PlaceCollider can use it again.
    if (s.objectInWorld) dynamics_->removeCollisionObject(s.object.get());
    s.objectInWorld = false;
    s.placement = ColliderState::Placement::None;
  }
}

void PhysicsWorld::PlaceCollider(Collider& collider) {
  ColliderState& s = *collider.state_;
  // Without a shape the placement stays None, so RefreshCollider comes back here on each refresh,
  // but builds again only for a new key.
  if (!s.shape) {
    s.placement = ColliderState::Placement::None;
    return;
  }
  // A trigger gets its own object even under a body, so it never adds to the body's compound, mass
  // or contacts. Sync moves that object along with the transform.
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
    // The rebuild is left to RefreshBody, so several colliders joining one body share it.
    s.attached->state_->compoundDirty = true;
  }
}

void PhysicsWorld::RefreshCollider(Collider& collider) {
  ColliderState& s = *collider.state_;
  Rigidbody* body = FindBody(collider);
  const bool trigger = collider.isTrigger && s.kind != ColliderKind::Wheel;
  // A wheel has no collision shape and is not placed; it just needs to know its body, from which
  // Sync fills the wheel lists.
  if (s.kind == ColliderKind::Wheel) {
    s.attached = body;
    s.built = true;
    return;
  }
  const ShapeKey key = KeyOf(collider, body);
  const bool needShape = !s.built || !(key == s.key);
  if (needShape || body != s.attached || trigger != s.trigger || s.placement == ColliderState::Placement::None) {
    // Has to run while s.attached and s.shape are still the old ones: the old body's compound must
    // let go of the shape before BuildShape destroys it.
    UnplaceCollider(collider);
    if (needShape) BuildShape(collider, s, key);
    s.attached = body;
    s.trigger = trigger;
    PlaceCollider(collider);
  }
  const int layer = collider.gameObject()->layer;
  if (layer != s.actor.layer) {
    s.actor.layer = layer;
    // A child has no object of its own here; its pairs belong to the body, whose layer RefreshBody
    // watches.
    if (s.placement == ColliderState::Placement::Own) CleanPairs(s.object.get());
  }
}

// ------------------------------------------------------------------ bodies

void PhysicsWorld::ApplyMassProperties(Rigidbody& body) {
  BodyState& s = *body.state_;
  btRigidBody* rb = s.rb.get();
  if (body.isKinematic_) {
    // Zero mass keeps forces from moving the body. Velocities are cleared so that none is left
    // over when it turns dynamic again, and deactivation is disabled so that it never falls
    // asleep.
    rb->setMassProps(0, btVector3(0, 0, 0));
    rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Bullet reads mass 0 as immovable, so a dynamic body always keeps a tiny positive mass.
    const float mass = std::max(body.mass_, 1e-7f);
    btVector3 inertia;
    if (!s.children.empty() && s.compound) {
      s.compound->calculateLocalInertia(mass, inertia);
    } else {
      // From 2/5 * m * r^2 with r = 0.5: 0.4 * 0.25 = 0.1 per unit of mass.
      inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;  // a solid ball of radius 0.5
    }
    rb->setMassProps(mass, inertia);
    rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // An ordinary state change cannot leave DISABLE_DEACTIVATION, so it is forced; otherwise a
    // formerly kinematic body could never sleep.
    if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
    rb->activate(true);
  }
  rb->updateInertiaTensor();
  // The unclamped value is stored, since ApplyBodySettings compares it with mass_; a clamped one
  // would differ on each refresh for mass 0.
  s.appliedMass = body.mass_;
}

void PhysicsWorld::ApplyBodySettings(Rigidbody& body) {
  BodyState& s = *body.state_;
  btRigidBody* rb = s.rb.get();
  if (s.appliedKinematic != body.isKinematic_) {
    // Bullet sorts a body into static or moving when it is added, so it must leave and re-enter
    // around the change.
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
    // The factors act on later impulses only, so existing speed on a frozen axis is removed here:
    // (3, 2, 0) with Y frozen becomes (3, 0, 0).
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
  // With com (0, 1, 0), position (5, 0, 0) and a half turn about Z, Bullet's origin lands at (5,
  // -1, 0).
  const btTransform t(ToBt(q), ToBt(position + q * s.com));
  btRigidBody* rb = s.rb.get();
  rb->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between its interpolation pose and its
  // new pose. A teleport closes that gap, so the jump does not count as motion.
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
  // Marks the transform as already taken over, so RefreshBody will not apply it again; it should
  // hold this same pose by then.
  s.poseVersion = body.transform()->poseVersion();
}

void PhysicsWorld::RebuildCompound(Rigidbody& body) {
  BodyState& s = *body.state_;
  btRigidBody* rb = s.rb.get();
  // The pose of the transform, taken from Bullet before the frame moves.
  const btTransform old = rb->getWorldTransform();
  const Quaternion rot = FromBt(old.getRotation());
  // Uses the old com, so it must run before s.com is replaced below.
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
  // Volumes 1 at x = 0 and 3 at x = 4 put the centre at 12 / 4 = 3.
  s.autoCom = volume > 0 ? weighted / volume : Vector3::zero();
  s.com = body.automaticCenterOfMass_ ? s.autoCom : body.centerOfMass_;
  s.appliedAutoCom = body.automaticCenterOfMass_;
  s.appliedCom = body.centerOfMass_;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.children.size()));
  for (size_t i = 0; i < s.children.size(); ++i) {
    ColliderState& cs = *s.children[i]->state_;
    // Must match the child's place in both s.children and the compound; ColliderOf and
    // ColliderWorldPose look children up that way.
    cs.childIndex = static_cast<int>(i);
    compound->addChildShape(InBodyFrame(cs.relative, s.com), cs.shape.get());
  }
  // The body is pointed at the new shape before the old compound is freed by the move below.
  rb->setCollisionShape(s.children.empty() ? static_cast<btCollisionShape*>(s.empty.get()) : compound.get());
  s.compound = std::move(compound);
  s.compoundDirty = false;
  // A new shape leaves a sleeping body asleep.
  const bool sleeping = rb->getActivationState() == ISLAND_SLEEPING;
  // The inertia comes from the new compound, so this follows its assignment. This call and the
  // next can wake the body, which is why `sleeping` was read before them.
  ApplyMassProperties(body);
  // The same transform pose with the new com: Bullet's origin shifts, the visible object does not.
  SetBulletPose(s, pos, rot, true);
  if (sleeping && !body.isKinematic_) rb->setActivationState(ISLAND_SLEEPING);
}

// Settings come first, then the compound, then the pose, because each pose depends on the com the
// earlier steps may change. Move targets are used only when forStep is set.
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
    // An ordinary move is no teleport, so Bullet gives the body a velocity that pushes others.
    // Only the ~0 mark left by a kinematic switch makes it jump.
    SetBulletPose(s, p, q, s.poseVersion == ~0ull);
    s.poseVersion = t->poseVersion();
  } else {
    // A differing version means the transform was changed from outside since the last sync or
    // read-back, and then it overrides the simulated pose.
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
    // The offset depends on both transforms, so it can be skipped only if neither has changed.
    if (childVersion == cs.relativeVersion && bodyVersion == cs.relativeBodyVersion) continue;
    cs.relativeVersion = childVersion;
    cs.relativeBodyVersion = bodyVersion;
    const btTransform rel = RelativePose(body, *s.children[i]);
    // When the whole body moves, both versions change but the offset does not. Without this test
    // the activate call below would keep a moving body awake for good.
    if (NearPose(rel, cs.relative)) continue;
    cs.relative = rel;
    // `false` puts off the bounds update, which then runs once after the loop.
    s.compound->updateChildTransform(static_cast<int>(i), InBodyFrame(rel, s.com), false);
    moved = true;
  }
  if (moved) {
    s.compound->recalculateLocalAabb();
    rb->activate(true);
    if (s.inWorld) dynamics_->updateSingleAabb(rb);
  }
}

}  // namespace platform
