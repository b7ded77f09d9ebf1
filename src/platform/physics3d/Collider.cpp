/*
 * Ties collider components to the physics world. Enabling hands a collider to the world;
 * disabling, destroying and destruction take it out again, and world_ tells whether it is in. This
 * code only reads world_ and state_; nothing here assigns them. Bounds, body lookup and
 * single-collider rays have the world refresh first, then read its state, with a fallback when
 * there is none.
 */
#include "platform/physics3d/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/physics3d/PhysicMaterial.h"
#include "platform/physics3d/Physics3DSystem.h"
#include "platform/physics3d/PhysicsWorld.h"

namespace platform {

static auto registerCollider = Register<Collider>("Collider");
static auto registerBox = Register<BoxCollider>("BoxCollider");
static auto registerSphere = Register<SphereCollider>("SphereCollider");
static auto registerCapsule = Register<CapsuleCollider>("CapsuleCollider");
static auto registerMesh = Register<MeshCollider>("MeshCollider");

Collider::Collider() = default;

// Covers a collider deleted while still registered. The derived part is already gone, so kind() is
// pure virtual at this point and must not be reached from here.
Collider::~Collider() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("isTrigger", isTrigger)("material", material);
}

void Collider::OnEnable() {
  if (world_) return;
  if (Physics3DSystem* sys = Physics3DSystem::Get()) sys->world().AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::OnDestroy() {
  if (world_) world_->RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (state_ && world_) {
    world_->EnsureShape(const_cast<Collider&>(*this));
    return state_->attached;
  }
  // Not in the world: search the hierarchy instead.
  return GetComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
  if (!transform()) return Bounds();
  if (world_ && state_) {
    world_->EnsureShape(const_cast<Collider&>(*this));
    if (state_->shape) {
      btVector3 lo, hi;
      // The pose comes from the transform now, so a move since the last step already shows.
      state_->shape->getAabb(PhysicsWorld::PoseFromTransform(*this), lo, hi);
      Bounds b;
      b.SetMinMax(FromBt(lo), FromBt(hi));
      return b;
    }
  }
  // Without a shape the result is a zero-size box at the transform's position.
  return Bounds(transform()->position(), Vector3::zero());
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (!world_ || !state_) return false;
  if (!world_->stepping()) world_->Sync(false);
  // Sync ran since the first test, so state_ is tested again.
  if (!state_) return false;
  return world_->RaycastCollider(*this, ToBt(ray.origin), ToBt(ray.direction.normalized()), maxDistance, hit);
}

void BoxCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center)("size", size);
}

void SphereCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center)("radius", radius);
}

void CapsuleCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center)("radius", radius)("height", height)("direction", direction);
}

namespace {
// A function-local static exists from its first use, so a source can be installed during static
// initialisation in any order. It starts empty, and calling an empty std::function throws.
MeshCollider::MeshSource& MeshSourceSlot() {
  static MeshCollider::MeshSource source;
  return source;
}
}  // namespace

void MeshCollider::SetMesh(PhysicsMesh mesh) {
  mesh_ = std::move(mesh);
  ++meshVersion_;
}

void MeshCollider::SetDefaultMeshSource(MeshSource source) { MeshSourceSlot() = std::move(source); }

const MeshCollider::MeshSource& MeshCollider::DefaultMeshSource() { return MeshSourceSlot(); }

void MeshCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("convex", convex)("mesh", mesh_);
}

// The version rises before the base call, so registration already sees the new number.
void MeshCollider::OnEnable() {
  ++meshVersion_;  // the fields may have been read again
  Collider::OnEnable();
}

}  // namespace platform
