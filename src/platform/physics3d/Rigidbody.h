#pragma once
// A 3D rigid body: the object moves under gravity, forces and contacts, and
// its transform is written back after each physics step. Kinematic bodies
// follow their transform (or MovePosition) and push dynamic ones. Angular
// velocities are in radians per second, as in every physics call.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics3d/PhysicsTypes.h"

namespace platform {

class PhysicsWorld;
struct BodyState;

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // ---- settings
  float mass() const { return mass_; }
  void SetMass(float value);
  float drag() const { return drag_; }
  void SetDrag(float value);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float value);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool value);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool value);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints value);
  // Local to the body's transform (rotated with it, not scaled). Automatic
  // until set: the volume-weighted centre of the body's colliders.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  // Diagonal of the inertia tensor in the body's frame.
  Vector3 inertiaTensor() const;
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation value) { interpolation_ = value; }
  // Below this mass-normalised kinetic energy the body may fall asleep.
  float sleepThreshold() const { return sleepThreshold_; }
  void SetSleepThreshold(float value);
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float value);

  // ---- motion
  Vector3 velocity() const;
  void SetVelocity(const Vector3& value);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& value);
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  // The body's pose; setting it moves body and transform at once (a teleport).
  Vector3 position() const;
  void SetPosition(const Vector3& value);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& value);
  // Moves the body to the pose during the next step: kinematic bodies sweep
  // there and push what is in the way, dynamic ones are placed there.
  void MovePosition(const Vector3& value);
  void MoveRotation(const Quaternion& value);

  // ---- forces (ignored by kinematic bodies)
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddForce(Vector3(x, y, z), mode); }
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode = ForceMode::Force);

  // ---- sleep
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend void SimulateWheels(PhysicsWorld&, Rigidbody&, float);
  void ConfigChanged();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  Vector3 centerOfMass_;
  bool automaticCenterOfMass_ = true;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  float sleepThreshold_ = 0.005f;
  float maxAngularVelocity_ = 7.0f;
  // Motion while the body has no simulation state (disabled, no engine).
  Vector3 velocity_;
  Vector3 angularVelocity_;

  std::unique_ptr<BodyState> state_;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace platform
