#pragma once
// Plain records and switches of 3D physics: force modes, axis locks, query
// options, ray hits and the collision report that contact hooks receive.
// Pointers in these records are valid for the current call only; keep a
// `Ref` to hold on to a collider or body.
#include <cstdint>
#include <vector>

#include "platform/core/Serialization.h"
#include "platform/math/Math.h"

namespace platform {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// How AddForce and AddTorque read their argument.
enum class ForceMode {
  Force = 0,           // newtons, spread over the next step (mass counts)
  Impulse = 1,         // newton-seconds, at once (mass counts)
  VelocityChange = 2,  // metres per second, at once (mass ignored)
  Acceleration = 5,    // metres per second squared over the next step (mass ignored)
};

// Axis locks of a rigid body, in world axes. Combine with |.
enum class RigidbodyConstraints : int32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<int32_t>(a) & 126);
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

// Kept for content; poses are always taken straight from the last step.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal = 0,  // as Physics::queriesHitTriggers() says
  Ignore = 1,
  Collide = 2,
};

// One hit of a ray or sphere cast.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  // Mesh colliders only: the triangle hit, the hit's weights on its three
  // corners and the texture coordinate interpolated from the corners' uvs.
  int triangleIndex = -1;
  Vector3 barycentricCoordinate;
  Vector2 textureCoord;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
  Transform* transform = nullptr;  // the body's transform, else the collider's
  // The collider's object (its scene is the scene of the hit).
  GameObject* gameObject() const;
};

// One point of a contact between two colliders.
struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // points from the other collider towards this one
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0.0f;  // negative while the shapes overlap
};

// What OnCollisionEnter/Stay/Exit receive: the other side of the contact.
class Collision {
 public:
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // its body, if any
  GameObject* gameObject = nullptr;  // the other body's object, else the other collider's
  Transform* transform = nullptr;    // likewise
  std::vector<ContactPoint> contacts;  // empty on exit
  Vector3 relativeVelocity;  // the other side's velocity minus this side's, before the step
  Vector3 impulse;           // total impulse the step applied to this side

  int contactCount() const { return static_cast<int>(contacts.size()); }
  ContactPoint GetContact(int index) const {
    return index >= 0 && index < contactCount() ? contacts[static_cast<size_t>(index)] : ContactPoint{};
  }
};

// Spring and damper of a wheel's suspension. `targetPosition` is the rest
// point along the suspension travel: 0 fully compressed, 1 fully extended.
struct JointSpring : Serializable {
  float spring = 35000.0f;  // newtons per metre
  float damper = 4500.0f;   // newtons per metre per second
  float targetPosition = 0.5f;
  void Fields(FieldVisitor& v) override { v("spring", spring)("damper", damper)("targetPosition", targetPosition); }
};

// Tyre grip against slip: rises linearly to the extremum, then falls to the
// asymptote and stays there. Slip is in metres per second; values are
// multiples of the wheel's load, scaled by `stiffness`.
struct WheelFrictionCurve : Serializable {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
  WheelFrictionCurve() = default;
  WheelFrictionCurve(float eSlip, float eValue, float aSlip, float aValue, float stiff = 1.0f)
      : extremumSlip(eSlip), extremumValue(eValue), asymptoteSlip(aSlip), asymptoteValue(aValue), stiffness(stiff) {}
  // The grip multiple at a slip (its sign ignored).
  float Evaluate(float slip) const;
  void Fields(FieldVisitor& v) override {
    v("extremumSlip", extremumSlip)("extremumValue", extremumValue)("asymptoteSlip", asymptoteSlip);
    v("asymptoteValue", asymptoteValue)("stiffness", stiffness);
  }
};

// A wheel's contact with the ground, as of the last physics step.
struct WheelHit {
  Vector3 point;
  Vector3 normal;
  Vector3 forwardDir;
  Vector3 sidewaysDir;
  float force = 0.0f;  // suspension force, newtons
  float forwardSlip = 0.0f;
  float sidewaysSlip = 0.0f;
  Collider* collider = nullptr;
};

}  // namespace platform
