/*
 * Puts one object's settings, motion and commands in front of a Box2D body that exists only while
 * the physics system keeps one for it. Settings are stored here first and passed on when body_ is
 * set, so they hold either way. While body_ is null, velocities, forces and impulses gather in
 * pending fields, and poses go to the transform instead. OnEnable joins the current system;
 * OnDisable or the destructor leaves it. Callers give angles in degrees, while Box2D and the
 * pending and move fields use radians.
 */
#include "platform/physics2d/Rigidbody2D.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/physics2d/Box2DGlue.h"
#include "platform/physics2d/Physics2DSystem.h"
#include "platform/physics2d/PhysicsMaterial2D.h"

namespace platform {

static auto registerRigidbody2D = Register<Rigidbody2D>("Rigidbody2D")
                                      .Method("WakeUp", &Rigidbody2D::WakeUp)
                                      .Method("Sleep", &Rigidbody2D::Sleep);

using box2d_glue::ToB2;

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
  // The system's lists hold raw pointers, so a body still registered must leave them before its
  // memory goes.
  if (system_) system_->RemoveBody(this);
}

void Rigidbody2D::OnEnable() {
  if (Physics2DSystem* sys = Physics2DSystem::Current()) sys->AddBody(this);
}

void Rigidbody2D::OnDisable() {
  if (system_) system_->RemoveBody(this);
}

void Rigidbody2D::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("bodyType", bodyType_)("simulated", simulated_)("mass", mass_)("drag", drag_)("angularDrag", angularDrag_)(
      "gravityScale", gravityScale_)("constraints", constraints_);
  // "freezeRotation" and the FreezeRotation bit of "constraints" are one switch.
  bool freeze = freezeRotation();
  // Visited after constraints through a local copy, so this value has the last word: constraints
  // of 5 with false here end as 1. A visitor that leaves the copy alone keeps the bit that
  // constraints gave.
  v("freezeRotation", freeze);
  constraints_ = freeze ? (constraints_ | RigidbodyConstraints2D::FreezeRotation)
                        : static_cast<RigidbodyConstraints2D>(static_cast<int32_t>(constraints_) & ~4);
  v("sharedMaterial", material_);
  if (system_) system_->NoteBodyMaterial(this);
  mass_ = std::max(mass_, 1e-4f);
  if (body_) {
    // Fields written into a live body (clones, tools): apply them all.
    body_->SetType(ToB2(bodyType_));
    body_->SetEnabled(simulated_);
    body_->SetLinearDamping(drag_);
    body_->SetAngularDamping(angularDrag_);
    body_->SetGravityScale(gravityScale_);
    body_->SetFixedRotation(freezeRotation());
    // SetType and SetFixedRotation make Box2D recompute mass from the fixtures, so the mass set on
    // this component is applied after both.
    system_->ApplyMass(this);
    checkPose_ = true;
  }
}

// ---------------------------------------------------------------- settings

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  bodyType_ = type;
  if (!body_) return;
  body_->SetType(ToB2(type));
  if (type != RigidbodyType2D::Static) body_->SetAwake(true);
  system_->ApplyMass(this);
}

void Rigidbody2D::SetSimulated(bool value) {
  simulated_ = value;
  if (body_) body_->SetEnabled(value);
}

void Rigidbody2D::SetMass(float value) {
  mass_ = std::max(value, 1e-4f);
  if (body_) system_->ApplyMass(this);
}

void Rigidbody2D::SetGravityScale(float value) {
  gravityScale_ = value;
  if (body_) {
    body_->SetGravityScale(value);
    // Box2D skips sleeping bodies when it applies gravity, so a resting one would not react to the
    // new scale.
    body_->SetAwake(true);
  }
}

void Rigidbody2D::SetDrag(float value) {
  drag_ = std::max(value, 0.0f);
  if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody2D::SetAngularDrag(float value) {
  angularDrag_ = std::max(value, 0.0f);
  if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::SetFreezeRotation(bool value) {
  const int32_t bits = static_cast<int32_t>(constraints_);
  // Only the bit of value 4 changes and the other constraints stay: 3 becomes 7 when set, and 7
  // becomes 3 when cleared.
  SetConstraints(static_cast<RigidbodyConstraints2D>(value ? (bits | 4) : (bits & ~4)));
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D value) {
  constraints_ = value;
  if (!body_) return;
  checkPose_ = true;  // a frozen coordinate is held from the next step on, asleep or not
  body_->SetFixedRotation(freezeRotation());
  system_->ApplyMass(this);
}

PhysicsMaterial2D* Rigidbody2D::sharedMaterial() const { return material_.get(); }

void Rigidbody2D::SetSharedMaterial(PhysicsMaterial2D* material) {
  material_ = material;
  // Colliders notice the new values before the next step.
  if (system_) system_->NoteBodyMaterial(this);
}

// ---------------------------------------------------------------- state

Vector2 Rigidbody2D::velocity() const {
  if (!body_) return pendingVelocity_;
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  // Box2D wakes the body itself for a nonzero velocity; a zero one leaves a sleeper asleep, and a
  // static body ignores both.
  if (body_)
    body_->SetLinearVelocity(b2Vec2(v.x, v.y));
  else
    pendingVelocity_ = v;
}

float Rigidbody2D::angularVelocity() const {
  return (body_ ? body_->GetAngularVelocity() : pendingAngularVelocity_) * Mathf::Rad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  const float w = degreesPerSecond * Mathf::Deg2Rad;
  if (body_)
    body_->SetAngularVelocity(w);
  else
    pendingAngularVelocity_ = w;
}

Vector2 Rigidbody2D::position() const {
  if (body_) {
    const b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
  }
  return transform() ? Vector2(transform()->position()) : Vector2();
}

void Rigidbody2D::SetPosition(Vector2 p) {
  if (body_) {
    // The transform still shows the old pose, so the system must look at this body even if it is
    // asleep after the step.
    checkPose_ = true;
    body_->SetTransform(b2Vec2(p.x, p.y), body_->GetAngle());
    // SetTransform does not wake a body, and one left asleep in mid-air would hang there.
    if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
  } else if (transform()) {
    transform()->SetPosition(Vector3(p.x, p.y, transform()->position().z));
  }
}

float Rigidbody2D::rotation() const {
  if (body_) return body_->GetAngle() * Mathf::Rad2Deg;
  return transform() ? transform()->eulerAngles().z : 0.0f;
}

void Rigidbody2D::SetRotation(float degrees) {
  if (body_) {
    checkPose_ = true;
    body_->SetTransform(body_->GetPosition(), degrees * Mathf::Deg2Rad);
    if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
  } else if (transform()) {
    const Vector3 e = transform()->eulerAngles();
    transform()->SetRotation(Quaternion::Euler(e.x, e.y, degrees));
  }
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
  if (!body_) return position();
  const b2Vec2 c = body_->GetWorldCenter();
  return {c.x, c.y};
}

// Box2D measures this about the body's origin, not its centre of mass: 2 about the centre, with
// mass 3 and the centre 1 away, reads as 2 + 3 * 1 = 5.
float Rigidbody2D::inertia() const { return body_ ? body_->GetInertia() : 0.0f; }

// ---------------------------------------------------------------- commands

void Rigidbody2D::MovePosition(Vector2 target) {
  // With a body, the request waits here for the next step, and a second call before then replaces
  // the target. Without one, the transform is moved at once and the flag taken back, so
  // movePending() does not report a move already done.
  hasMove_ = true;
  moveTarget_ = target;
  if (system_) system_->NoteMove();
  if (!body_ && transform()) {
    // Not in the world yet: it starts there.
    hasMove_ = false;
    transform()->SetPosition(Vector3(target.x, target.y, transform()->position().z));
  }
}

void Rigidbody2D::MoveRotation(float degrees) {
  hasMoveRotation_ = true;
  moveAngle_ = degrees * Mathf::Deg2Rad;
  if (system_) system_->NoteMove();
  if (!body_ && transform()) {
    hasMoveRotation_ = false;
    const Vector3 e = transform()->eulerAngles();
    transform()->SetRotation(Quaternion::Euler(e.x, e.y, degrees));
  }
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  const b2Vec2 f(force.x, force.y);
  if (body_) {
    if (mode == ForceMode2D::Impulse)
      body_->ApplyLinearImpulseToCenter(f, true);
    else
      body_->ApplyForceToCenter(f, true);
  } else if (mode == ForceMode2D::Impulse) {
    // Kept apart from forces because a step scales only those by its length: on 1 kg, an impulse
    // of 10 adds 10 to the speed, a force of 10 over 0.02 s adds 0.2.
    pendingImpulse_ += force;
  } else {
    pendingForce_ += force;
  }
}

void Rigidbody2D::AddRelativeForce(Vector2 localForce, ForceMode2D mode) {
  Vector2 world = localForce;
  if (body_) {
    // Turns the vector without moving it: on a body at 90 degrees, (1, 0) becomes (0, 1).
    const b2Vec2 w = body_->GetWorldVector(b2Vec2(localForce.x, localForce.y));
    world = {w.x, w.y};
  } else if (transform()) {
    world = Vector2(transform()->TransformDirection(Vector3(localForce.x, localForce.y, 0.0f)));
  }
  AddForce(world, mode);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
  // Without a body there is no centre of mass to take a lever arm from, so only the linear push is
  // kept.
  if (!body_) {
    AddForce(force, mode);
    return;
  }
  const b2Vec2 f(force.x, force.y), p(worldPoint.x, worldPoint.y);
  if (mode == ForceMode2D::Impulse)
    body_->ApplyLinearImpulse(f, p, true);
  else
    body_->ApplyForce(f, p, true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (body_) {
    if (mode == ForceMode2D::Impulse)
      body_->ApplyAngularImpulse(torque, true);
    else
      body_->ApplyTorque(torque, true);
  } else if (mode == ForceMode2D::Impulse) {
    pendingAngularImpulse_ += torque;
  } else {
    pendingTorque_ += torque;
  }
}

// Without a body this is false, so IsAwake() reports true before the body is created.
bool Rigidbody2D::IsSleeping() const { return body_ && !body_->IsAwake(); }

void Rigidbody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}

void Rigidbody2D::Sleep() {
  if (!body_) return;
  checkPose_ = true;  // it may have been moved since the last step
  // Box2D also clears the velocities and any gathered force and torque here, so the body wakes at
  // rest.
  body_->SetAwake(false);
}

}  // namespace platform
