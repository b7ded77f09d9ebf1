/*
 * Keeps a collider's settings and passes each change to the physics system, which holds the
 * matching fixtures. Edits do not touch Box2D directly: they queue a refresh, and bounds and
 * OverlapPoint call Prepare first when one is waiting, so they answer for the current settings.
 * `system_` is set only while the collider is in a world, hence the null checks throughout. The
 * Collision2D accessors at the end resolve the references held by a contact report.
 */
#include "platform/physics2d/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Serialization.h"
#include "platform/physics2d/Collision2D.h"
#include "platform/physics2d/Physics2DSystem.h"
#include "platform/physics2d/PhysicsMaterial2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace platform {

Collider2D::Collider2D() = default;

Collider2D::~Collider2D() {
  // Covers a collider destroyed while still in a world, so that the system is not left with a
  // dangling pointer.
  if (system_) system_->RemoveCollider(this);
}

void Collider2D::OnEnable() {
  if (Physics2DSystem* sys = Physics2DSystem::Current()) sys->AddCollider(this);
}

void Collider2D::OnDisable() {
  if (system_) system_->RemoveCollider(this);
}

void Collider2D::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("offset", offset_)("isTrigger", isTrigger_)("sharedMaterial", material_);
  MarkShapeDirty();
}

void Collider2D::MarkShapeDirty() {
  // The flag is set even outside a world, so the edit is still on record when the collider joins
  // one.
  shapeDirty_ = true;
  if (system_) system_->QueueRefresh(this);
}

void Collider2D::SetOffset(Vector2 value) {
  offset_ = value;
  MarkShapeDirty();
}

void Collider2D::SetIsTrigger(bool value) {
  if (isTrigger_ == value) return;
  isTrigger_ = value;
  MarkShapeDirty();
}

PhysicsMaterial2D* Collider2D::sharedMaterial() const { return material_.get(); }

void Collider2D::SetSharedMaterial(PhysicsMaterial2D* material) {
  material_ = material;
  // Queues a refresh without setting `shapeDirty_`, as a material changes the surface and not the
  // geometry.
  if (system_) system_->QueueRefresh(this);
}

float Collider2D::friction() const {
  if (const PhysicsMaterial2D* m = material_.get()) return m->friction;
  if (const Rigidbody2D* rb = attachedRigidbody())
    if (const PhysicsMaterial2D* m = rb->sharedMaterial()) return m->friction;
  return PhysicsMaterial2D::kDefaultFriction;
}

float Collider2D::bounciness() const {
  if (const PhysicsMaterial2D* m = material_.get()) return m->bounciness;
  if (const Rigidbody2D* rb = attachedRigidbody())
    if (const PhysicsMaterial2D* m = rb->sharedMaterial()) return m->bounciness;
  return PhysicsMaterial2D::kDefaultBounciness;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // `attached_` can be relied on only when no refresh is waiting; until then the parent walk below
  // finds the body.
  if (system_ && !queued_) return attached_;
  // Not placed in the world yet: the body it is about to join.
  for (const Transform* t = transform(); t; t = t->parent()) {
    Rigidbody2D* rb = t->gameObject()->GetComponent<Rigidbody2D>();
    // A body on an inactive object is passed over and the search goes on further up.
    if (rb && rb->gameObject()->activeInHierarchy()) return rb;
  }
  return nullptr;
}

Bounds Collider2D::bounds() const {
  if (system_ && queued_) system_->Prepare();
  Bounds out;
  const float z = transform() ? transform()->position().z : 0.0f;
  // Without fixtures the result is a box at the object's position, with the extents a default
  // Bounds has.
  if (fixtures_.empty() || !body_) {
    out.center = transform() ? transform()->position() : Vector3();
    return out;
  }
  const b2Transform& xf = body_->GetTransform();
  bool first = true;
  Vector3 lo, hi;
  for (const b2Fixture* f : fixtures_) {
    b2AABB box;
    // Computed from the shape at the body's present pose, not taken from the broad phase, whose
    // boxes are enlarged. Child 0 is enough, as circles and polygons have a single child.
    f->GetShape()->ComputeAABB(&box, xf, 0);
    const Vector3 a(box.lowerBound.x, box.lowerBound.y, z), b(box.upperBound.x, box.upperBound.y, z);
    // The first box seeds both corners; starting from default vectors could pull the world origin
    // into the result.
    lo = first ? a : Vector3::Min(lo, a);
    hi = first ? b : Vector3::Max(hi, b);
    first = false;
  }
  out.SetMinMax(lo, hi);
  return out;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
  if (system_ && queued_) system_->Prepare();
  // One hit is enough, since the collider is the union of its pieces.
  for (const b2Fixture* f : fixtures_)
    if (f->TestPoint(b2Vec2(point.x, point.y))) return true;
  return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const { return system_ && system_->IsTouching(this, other); }

bool Collider2D::IsTouchingLayers(uint32_t layerMask) const {
  return system_ && system_->IsTouchingLayers(this, layerMask);
}

// ---------------------------------------------------------------- Collision2D

Collider2D* Collision2D::collider() const { return collider_.get(); }
Collider2D* Collision2D::otherCollider() const { return otherCollider_.get(); }
Rigidbody2D* Collision2D::rigidbody() const { return rigidbody_.get(); }
Rigidbody2D* Collision2D::otherRigidbody() const { return otherRigidbody_.get(); }

// The body's object comes first, so a hit on a child collider reports the object that carries the
// Rigidbody2D. Null when neither reference resolves.
GameObject* Collision2D::gameObject() const {
  if (Rigidbody2D* rb = rigidbody_.get()) return rb->gameObject();
  if (Collider2D* c = collider_.get()) return c->gameObject();
  return nullptr;
}

Transform* Collision2D::transform() const {
  GameObject* go = gameObject();
  return go ? go->transform() : nullptr;
}

}  // namespace platform
