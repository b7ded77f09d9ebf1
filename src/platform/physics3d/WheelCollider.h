#pragma once
// A wheel of a vehicle: a ray-cast suspension with spring and damper, a wheel
// spun by motor torque and held by brake torque, and tyre friction along and
// across its rolling direction. It needs a rigid body on its object or above;
// it has no collision shape of its own (the body's colliders keep the car off
// the ground when the suspension bottoms out).
//
// The suspension hangs from `center` along the transform's down direction:
// the wheel's centre travels from there down to `suspensionDistance`, and the
// ray reaches `radius` further. Steering turns the rolling direction about the
// transform's up axis; positive angles turn towards the right (+x).
#include "platform/physics3d/Collider.h"

namespace platform {

class WheelCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  JointSpring suspensionSpring;
  // How far above the contact the tyre forces act (0: at the contact).
  float forceAppPointDistance = 0.0f;
  float mass = 20.0f;
  float wheelDampingRate = 0.25f;  // torque per unit of spin that slows a free wheel
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque = 0.0f;  // newton metres; positive drives forwards
  float brakeTorque = 0.0f;  // newton metres, always opposes the spin
  float steerAngle = 0.0f;   // degrees about the transform's up axis

  // Where the visible wheel goes: its centre, and the transform's rotation
  // turned by the steering and the accumulated spin.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  // False when the wheel is in the air.
  bool GetGroundHit(WheelHit& hit) const;
  bool isGrounded() const { return grounded_; }
  // Spin in revolutions per minute (positive rolling forwards).
  float rpm() const;
  // The share of the body's weight that this wheel's spring carries at rest.
  float sprungMass() const { return sprungMass_; }

  ColliderKind kind() const override { return ColliderKind::Wheel; }
  void Fields(FieldVisitor& v) override;

 private:
  friend class PhysicsWorld;
  friend void SimulateWheels(PhysicsWorld&, Rigidbody&, float);
  // Per-step state of the wheel.
  float spin_ = 0.0f;         // radians per second
  float spinAngle_ = 0.0f;    // degrees, for the visible wheel
  float compression_ = 0.0f;  // metres of travel used (0: fully extended)
  bool grounded_ = false;
  float sprungMass_ = 0.0f;
  WheelHit hit_;
  Ref<Collider> hitCollider_;
};

}  // namespace platform
