/*
 * Gives game code a rigid body whose real motion lives in a Bullet body held by `state_`. Enabling
 * hands the component to the physics world, and disabling, destroying or destructing it takes it
 * out again. While `state_` exists, motion is read from and written to Bullet; without it,
 * velocities fall back to stored fields and poses to the transform, and forces are dropped.
 * Settings live in the fields in both cases, and several setters then ask the world to apply them
 * to the live body.
 */
#include "platform/physics3d/Rigidbody.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/physics3d/Physics3DSystem.h"
#include "platform/physics3d/PhysicsWorld.h"

namespace platform {

static auto registerRigidbody = Register<Rigidbody>("Rigidbody")
                                    .Method("WakeUp", &Rigidbody::WakeUp)
                                    .Method("Sleep", &Rigidbody::Sleep)
                                    .Method("SetIsKinematic", &Rigidbody::SetIsKinematic)
                                    .Method("SetUseGravity", &Rigidbody::SetUseGravity);

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(*this);
}

// Settings only: the stored velocities, `state_` and `world_` are not visited.
void Rigidbody::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("mass", mass_)("drag", drag_)("angularDrag", angularDrag_)("useGravity", useGravity_)("isKinematic", isKinematic_);
  v("interpolation", interpolation_)("constraints", constraints_)("centerOfMass", centerOfMass_);
  v("automaticCenterOfMass", automaticCenterOfMass_)("sleepThreshold", sleepThreshold_);
  v("maxAngularVelocity", maxAngularVelocity_);
}

void Rigidbody::OnEnable() {
  // A body already held by a world is not added twice.
  if (world_) return;
  if (Physics3DSystem* sys = Physics3DSystem::Get()) sys->world().AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::ConfigChanged() {
  // Without a world or a Bullet body the new value just stays in its field.
  if (world_ && state_) world_->ApplyBodySettings(*this);
}

// ---------------------------------------------------------------- settings

void Rigidbody::SetMass(float value) {
  // The floor keeps the mass above zero, which Bullet treats as a static body: SetMass(0) stores
  // 1e-7.
  mass_ = std::max(value, 1e-7f);
  ConfigChanged();
}
// Stored without ConfigChanged, so this call does not touch the Bullet body.
void Rigidbody::SetDrag(float value) { drag_ = std::max(value, 0.0f); }
void Rigidbody::SetAngularDrag(float value) { angularDrag_ = std::max(value, 0.0f); }
void Rigidbody::SetUseGravity(bool value) {
  useGravity_ = value;
  // Bullet does not integrate a sleeping body, so one resting in mid-air would not start to fall
  // when gravity is switched on.
  WakeUp();
}
void Rigidbody::SetIsKinematic(bool value) {
  isKinematic_ = value;
  ConfigChanged();
}
void Rigidbody::SetConstraints(RigidbodyConstraints value) {
  constraints_ = value;
  ConfigChanged();
}
// Without a world this returns the last value set, even in automatic mode, because
// ResetCenterOfMass leaves `centerOfMass_` as it was.
Vector3 Rigidbody::centerOfMass() const { return world_ ? world_->BodyCenterOfMass(*this) : centerOfMass_; }
void Rigidbody::SetCenterOfMass(const Vector3& local) {
  centerOfMass_ = local;
  automaticCenterOfMass_ = false;
  ConfigChanged();
}
void Rigidbody::ResetCenterOfMass() {
  automaticCenterOfMass_ = true;
  ConfigChanged();
}
Vector3 Rigidbody::worldCenterOfMass() const {
  if (state_) return FromBt(state_->rb->getCenterOfMassPosition());
  // Rotated but not scaled: an unrotated transform at (0, 2, 0) with a local centre of (0, 0.5, 0)
  // gives (0, 2.5, 0).
  return transform()->position() + transform()->rotation() * centerOfMass_;
}
Vector3 Rigidbody::inertiaTensor() const { return state_ ? FromBt(state_->rb->getLocalInertia()) : Vector3::zero(); }
void Rigidbody::SetSleepThreshold(float value) {
  sleepThreshold_ = std::max(value, 0.0f);
  ConfigChanged();
}
void Rigidbody::SetMaxAngularVelocity(float value) { maxAngularVelocity_ = std::max(value, 0.0f); }

// ---------------------------------------------------------------- motion

Vector3 Rigidbody::velocity() const { return state_ ? FromBt(state_->rb->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vector3& value) {
  if (!state_) {
    velocity_ = value;
    return;
  }
  if (isKinematic_) return;
  btRigidBody* rb = state_->rb.get();
  // setLinearVelocity does not apply the linear factor itself. A factor of (1, 0, 1) turns (3, 4,
  // 5) into (3, 0, 5), so a locked axis stays still.
  rb->setLinearVelocity(ToBt(value) * rb->getLinearFactor());
  rb->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return state_ ? FromBt(state_->rb->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
  if (!state_) {
    angularVelocity_ = value;
    return;
  }
  if (isKinematic_) return;
  btRigidBody* rb = state_->rb.get();
  rb->setAngularVelocity(ToBt(value) * rb->getAngularFactor());
  rb->activate(true);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // The spin adds w x r: turning at (0, 1, 0) with the point at offset (0, 0, 2) adds (2, 0, 0).
  if (!state_) return velocity_ + Vector3::Cross(angularVelocity_, worldPoint - worldCenterOfMass());
  const btRigidBody* rb = state_->rb.get();
  // Despite its name, the Bullet call takes an offset from the centre of mass in world axes.
  return FromBt(rb->getVelocityInLocalPoint(ToBt(worldPoint) - rb->getCenterOfMassPosition()));
}

Vector3 Rigidbody::position() const {
  if (!state_) return transform()->position();
  const btTransform& t = state_->rb->getWorldTransform();
  // Bullet's origin is the centre of mass, so the rotated offset is taken off to get the
  // transform's position: (0, 2.5, 0) with `com` (0, 0.5, 0) and no rotation gives (0, 2, 0).
  return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * state_->com;
}

void Rigidbody::SetPosition(const Vector3& value) {
  // Taken from the body, not the transform, while Bullet state exists, so the teleport keeps the
  // simulated orientation.
  const Quaternion q = rotation();
  transform()->SetPosition(value);
  if (world_) world_->TeleportBody(*this, value, q);
}

Quaternion Rigidbody::rotation() const {
  if (!state_) return transform()->rotation();
  return FromBt(state_->rb->getWorldTransform().getRotation());
}

void Rigidbody::SetRotation(const Quaternion& value) {
  // This is the transform's origin, not the centre of mass, so the body turns about its origin.
  const Vector3 p = position();
  transform()->SetRotation(value);
  if (world_) world_->TeleportBody(*this, p, value);
}

void Rigidbody::MovePosition(const Vector3& value) {
  if (!state_) {
    transform()->SetPosition(value);
    return;
  }
  // Only records the target; a second call before it is consumed replaces the first.
  state_->hasMovePosition = true;
  state_->movePosition = value;
  state_->rb->activate(true);
}

void Rigidbody::MoveRotation(const Quaternion& value) {
  if (!state_) {
    transform()->SetRotation(value);
    return;
  }
  state_->hasMoveRotation = true;
  state_->moveRotation = value.normalized();
  state_->rb->activate(true);
}

// ---------------------------------------------------------------- forces

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody* rb = state_->rb.get();
  const btVector3 f = ToBt(force);
  // Acceleration multiplies by mass so that mass cancels out: 3 on a mass of 2 becomes a force of
  // 6. VelocityChange writes the velocity directly and must apply the linear factor itself, which
  // Bullet's force and impulse calls already do.
  switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(f); break;
    case ForceMode::Acceleration: rb->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor()); break;
  }
  rb->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody* rb = state_->rb.get();
  const btVector3 t = ToBt(torque);
  // The same angular acceleration whatever the inertia: I * alpha in world axes.
  auto scaledByInertia = [&](const btVector3& a) {
    // The local inertia is a diagonal, valid only in body axes, so the vector is turned into them,
    // scaled and turned back. Unrotated, inertia (2, 4, 4) and acceleration (1, 1, 0) give torque
    // (2, 4, 0).
    const btMatrix3x3& r = rb->getWorldTransform().getBasis();
    return r * (rb->getLocalInertia() * (r.transpose() * a));
  };
  switch (mode) {
    case ForceMode::Force: rb->applyTorque(t); break;
    case ForceMode::Acceleration: rb->applyTorque(scaledByInertia(t)); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor()); break;
  }
  rb->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody* rb = state_->rb.get();
  const btVector3 f = ToBt(force);
  // The lever arm from the centre of mass; a force whose line passes through that centre adds no
  // spin.
  const btVector3 rel = ToBt(worldPosition) - rb->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb->applyForce(f, rel); break;
    case ForceMode::Acceleration: rb->applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: rb->applyImpulse(f, rel); break;
    // An impulse, not a velocity write as in AddForce, so the off-centre push also spins the body.
    // The linear change is still `force` on unlocked axes, while the spin depends on the inertia.
    case ForceMode::VelocityChange: rb->applyImpulse(f * mass_, rel); break;
  }
  rb->activate(true);
}

// ---------------------------------------------------------------- sleep

bool Rigidbody::IsSleeping() const { return state_ && state_->rb->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() {
  if (state_ && !isKinematic_) state_->rb->activate(true);
}

void Rigidbody::Sleep() {
  if (!state_ || isKinematic_) return;
  btRigidBody* rb = state_->rb.get();
  // Cleared first so that the body does not resume its old motion when it is woken.
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->setActivationState(ISLAND_SLEEPING);
}

}  // namespace platform
