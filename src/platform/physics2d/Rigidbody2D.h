#pragma once
// A body of the 2D world: dynamic (gravity and contacts move it), kinematic
// (moved by velocity or MovePosition, pushes dynamic bodies) or static. The
// colliders on its object and below it (down to the next body) are its shape.
// Before each step the object's pose is written into the body when it was
// moved; after the step the body's pose is written back to the object.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics2d/Physics2D.h"

class b2Body;

namespace platform {

class Collider2D;
class PhysicsMaterial2D;
class Physics2DSystem;

class Rigidbody2D : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  // ---- kind and settings (all switchable at run time)
  RigidbodyType2D bodyType() const { return bodyType_; }
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
  // A body that is not simulated takes no part in contacts, triggers or queries.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool value);
  // Kilograms; the colliders give the centre of mass and how mass spreads.
  float mass() const { return mass_; }
  void SetMass(float value);
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float value);
  // Linear and angular damping per second.
  float drag() const { return drag_; }
  void SetDrag(float value);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float value);
  bool freezeRotation() const { return HasFlag(constraints_, RigidbodyConstraints2D::FreezeRotation); }
  void SetFreezeRotation(bool value);
  RigidbodyConstraints2D constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints2D value);
  // Used by its colliders that have no material of their own.
  PhysicsMaterial2D* sharedMaterial() const;
  void SetSharedMaterial(PhysicsMaterial2D* material);

  // ---- state
  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  float angularVelocity() const;  // degrees per second, counter-clockwise
  void SetAngularVelocity(float degreesPerSecond);
  // The body's pose; setting it teleports the body at once (the object follows after the next step).
  Vector2 position() const;
  void SetPosition(Vector2 p);
  float rotation() const;  // degrees, counter-clockwise
  void SetRotation(float degrees);
  Vector2 worldCenterOfMass() const;
  float inertia() const;

  // ---- commands
  // Moves the body to the point during the next step (sweeping through
  // contacts), ending exactly there for kinematic bodies.
  void MovePosition(Vector2 target);
  void MoveRotation(float degrees);
  // A MovePosition or MoveRotation that the next step carries out: until then
  // the world and the object still hold the pose before it.
  bool movePending() const { return hasMove_ || hasMoveRotation_; }
  // Where the body stands once its pending MovePosition is done (its position
  // when none is pending).
  Vector2 movePositionTarget() const { return hasMove_ ? moveTarget_ : position(); }
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddRelativeForce(Vector2 localForce, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  // Newton-metres (Force) or kg m^2 / s (Impulse), counter-clockwise positive.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }
  void WakeUp();
  void Sleep();

  // The enabled colliders that make up this body, in the order they joined.
  const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }
  int attachedColliderCount() const { return static_cast<int>(colliders_.size()); }

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics2DSystem;
  friend class Collider2D;

  // ---- settings
  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  bool simulated_ = true;
  float mass_ = 1.0f;
  float gravityScale_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
  Ref<PhysicsMaterial2D> material_;

  // ---- values kept while there is no body yet
  Vector2 pendingVelocity_;
  float pendingAngularVelocity_ = 0.0f;  // radians per second
  Vector2 pendingImpulse_;
  Vector2 pendingForce_;
  float pendingTorque_ = 0.0f, pendingAngularImpulse_ = 0.0f;

  // ---- world state, owned by the system
  Physics2DSystem* system_ = nullptr;
  b2Body* body_ = nullptr;
  Transform* xf_ = nullptr;  // this object's transform, kept while in a world
  // The body may stand where its transform does not show it yet: it was awake
  // after the last step, or was placed or put to sleep since. A body that
  // slept through a step with this clear has not moved.
  bool checkPose_ = true;
  std::vector<Collider2D*> colliders_;
  // Those of colliders_ on other objects (below this one), whose transforms
  // move with each write-back; the others share this object's transform.
  std::vector<Collider2D*> childColliders_;
  uint64_t poseVersion_ = ~0ull;  // transform version last seen by the system
  // Transform version right after the system last wrote the body's pose to
  // it: colliders on this object that last saw an older one are still in step.
  uint64_t writtenVersion_ = ~0ull;
  Vector3 readPosition_;          // transform world position right after the last sync
  Quaternion readRotation_;
  float eulerX_ = 0.0f, eulerY_ = 0.0f;  // kept when the body's angle is written back
  Vector2 syncedPosition_;               // body pose at the last sync
  float syncedAngle_ = 0.0f;
  bool massDirty_ = false;
  // Places in the system's lists (bodies, bodies to create, masses to set),
  // so that leaving one costs the same however many are in it.
  uint32_t bodySlot_ = ~0u, pendingSlot_ = ~0u, massSlot_ = ~0u;
  bool hasMove_ = false, hasMoveRotation_ = false;
  Vector2 moveTarget_;
  float moveAngle_ = 0.0f;  // radians
  Vector2 velocityBeforeMove_;
  float angularVelocityBeforeMove_ = 0.0f;
  bool moving_ = false;
};

}  // namespace platform
