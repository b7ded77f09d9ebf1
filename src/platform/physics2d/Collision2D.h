#pragma once
// What a collision hook receives: the other collider and body, and the
// contact points as they were at the end of the physics step.
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace platform {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

struct ContactPoint2D {
  Vector2 point;
  Vector2 normal;  // unit, pointing from the other collider towards the receiving one
  float separation = 0.0f;  // negative when the shapes overlap
  float normalImpulse = 0.0f;
  float tangentImpulse = 0.0f;
};

// Seen from the receiving side: `collider` is the other collider,
// `otherCollider` the receiver's own. Valid for the current hook only; keep
// `Ref`s to what you need later.
class Collision2D {
 public:
  Collider2D* collider() const;
  Collider2D* otherCollider() const;
  Rigidbody2D* rigidbody() const;
  Rigidbody2D* otherRigidbody() const;
  // The other body's object when it has a body, otherwise the other collider's.
  GameObject* gameObject() const;
  Transform* transform() const;
  // Velocity of the other body relative to the receiver's (other minus own).
  // Enter: as the shapes met, before the step resolved the impact; Stay and
  // Exit: at the end of the step.
  Vector2 relativeVelocity() const { return relativeVelocity_; }
  const std::vector<ContactPoint2D>& contacts() const { return contacts_; }
  int contactCount() const { return static_cast<int>(contacts_.size()); }
  ContactPoint2D GetContact(int index) const { return contacts_.at(static_cast<size_t>(index)); }
  int GetContacts(std::vector<ContactPoint2D>& out) const {
    out = contacts_;
    return contactCount();
  }

 private:
  friend class Physics2DSystem;
  Ref<Collider2D> collider_, otherCollider_;
  Ref<Rigidbody2D> rigidbody_, otherRigidbody_;
  Vector2 relativeVelocity_;
  std::vector<ContactPoint2D> contacts_;
};

}  // namespace platform
