// Wheels: a suspension and tyre model of our own on top of the Bullet world.
//
// Each step, before Bullet integrates, every wheel of a body casts a ray down
// its suspension. A wheel on the ground gets
// - a suspension force along the transform's up axis: the body's weight share
//   (so that at rest the wheel sits at `targetPosition`) plus the spring on the
//   offset from there, plus the damper on the compression speed. Both are kept
//   within what one step can follow (the damper never reverses the compression
//   speed in one step, the spring rate stays below a quarter of the wheel's
//   effective mass over dt squared), so stiff settings on light bodies stay
//   stable;
// - tyre impulses along the rolling direction and across it, solved together
//   for all wheels of the body by a few rounds of sequential impulses against
//   the body's predicted velocity (gravity and the forces added so far
//   included). Along the rolling direction the impulse makes the tyre roll
//   without slipping and spins the wheel in return; across it, it stops the
//   sideways slide. Each is limited by the load times the friction curve's
//   grip: the extremum value while the slip is below the extremum slip (grip),
//   the curve beyond it (sliding). Brake torque holds the wheel's spin, and
//   through the tyre stops the car.
//
// Vector conventions: the standard cross product (Cross(up, forward) = right
// in our left-handed world), torque = r x F, point velocity = v + w x r, the
// same formulas Bullet uses, so Bullet's vectors pass straight through. A
// positive spin rolls the wheel forwards: seen along +x, the top of the wheel
// moves towards +z, which is a positive rotation about +x.
#include "platform/physics3d/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/core/Transform.h"
#include "platform/physics3d/PhysicsWorld.h"

namespace platform {

static auto registerWheel = Register<WheelCollider>("WheelCollider");

namespace {

constexpr int kIterations = 10;

// Grip limit at a slip: full extremum grip until the extremum slip, then the
// curve (sliding).
float Grip(const WheelFrictionCurve& curve, float slip) {
  const float s = std::fabs(slip);
  const float value = s <= curve.extremumSlip ? curve.extremumValue : curve.Evaluate(s);
  return std::max(value, 0.0f) * std::max(curve.stiffness, 0.0f);
}

struct WheelContact {
  WheelCollider* wheel = nullptr;
  btVector3 point, r, up, normal, fwd, side;
  btVector3 groundVelocity{0, 0, 0};
  Rigidbody* ground = nullptr;
  float radius = 0.5f;
  float inertia = 1;
  float load = 0;                    // suspension force, newtons
  float limitF = 0, limitS = 0;      // impulse limits this step
  float kF = 1, kS = 1;              // inverse effective masses along fwd and side
  float P = 0, Q = 0, B = 0;         // accumulated tyre and brake impulses
  float forwardSlip = 0, sidewaysSlip = 0;
  float spinBefore = 0;
};

}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
  const float s = std::fabs(slip);
  if (extremumSlip <= 0) return s > 0 ? asymptoteValue : 0.0f;
  if (s <= extremumSlip) return extremumValue * s / extremumSlip;
  if (s < asymptoteSlip && asymptoteSlip > extremumSlip)
    return extremumValue + (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
  return asymptoteValue;
}

void WheelCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center)("radius", radius)("suspensionDistance", suspensionDistance)("suspensionSpring", suspensionSpring);
  v("forceAppPointDistance", forceAppPointDistance)("mass", mass)("wheelDampingRate", wheelDampingRate);
  v("forwardFriction", forwardFriction)("sidewaysFriction", sidewaysFriction);
  v("motorTorque", motorTorque)("brakeTorque", brakeTorque)("steerAngle", steerAngle);
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const Transform* t = transform();
  const Vector3 up = t->up();
  const float sd = std::max(suspensionDistance, 0.0f);
  const float travel = grounded_ ? sd - compression_ : sd;
  position = t->TransformPoint(center) - up * travel;
  rotation = t->rotation() * Quaternion::AngleAxis(steerAngle, Vector3::up()) *
             Quaternion::AngleAxis(spinAngle_, Vector3::right());
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) {
    hit = WheelHit{};
    return false;
  }
  hit = hit_;
  hit.collider = hitCollider_.get();
  return true;
}

float WheelCollider::rpm() const { return spin_ * 60.0f / (2.0f * Mathf::PI); }

void SimulateWheels(PhysicsWorld& world, Rigidbody& body, float dt) {
  BodyState& s = *body.state_;
  btRigidBody* rb = s.rb.get();
  auto& wheels = s.wheels;
  if (wheels.empty() || dt <= 0) return;
  const bool dynamic = !body.isKinematic() && s.inWorld;
  for (WheelCollider* w : wheels)
    if (dynamic && w->motorTorque != 0 && !rb->isActive()) rb->activate(true);
  const bool awake = dynamic && rb->isActive();

  const float g = body.useGravity() ? world.gravity.magnitude() : 0.0f;
  const float share = body.mass() / static_cast<float>(wheels.size());
  const btVector3 com = rb->getCenterOfMassPosition();
  const btVector3 linF = rb->getLinearFactor(), angF = rb->getAngularFactor();
  const btMatrix3x3& invI = rb->getInvInertiaTensorWorld();
  const float invMass = rb->getInvMass();
  const btVector3 v0 = rb->getLinearVelocity(), w0 = rb->getAngularVelocity();
  // Velocity change of the body's point r per unit impulse along d.
  auto response = [&](const btVector3& r, const btVector3& d) {
    const btVector3 rd = r.cross(d);
    return invMass * d.dot(d * linF) + ((invI * rd) * angF).dot(rd);
  };

  std::vector<WheelContact> contacts;
  contacts.reserve(wheels.size());
  for (WheelCollider* wc : wheels) {
    Transform* t = wc->transform();
    const Vector3 up = t->up();
    const Vector3 origin = t->TransformPoint(wc->center);
    const float sd = std::max(wc->suspensionDistance, 0.0f);
    const float radius = std::max(wc->radius, 1e-3f);
    const float inertia = std::max(0.5f * wc->mass * radius * radius, 1e-3f);
    wc->sprungMass_ = share;

    // Slip is judged from the end of the last step, before this step's motor
    // torque: a tyre that rolled last step still grips now.
    const float spinBefore = wc->spin_;
    // The free wheel: motor, and its own bearing drag.
    wc->spin_ += wc->motorTorque * dt / inertia;
    wc->spin_ -= wc->spin_ * std::min(1.0f, std::max(wc->wheelDampingRate, 0.0f) * dt / inertia);

    QueryFilter filter;
    filter.layerMask = world.CollisionMask(wc->gameObject()->layer);
    filter.triggers = false;
    filter.ignoreBody = &body;
    RaycastHit hit;
    if (!world.RaycastClosest(origin, -up, sd + radius, filter, hit)) {
      wc->grounded_ = false;
      wc->compression_ = 0;
      wc->hit_ = WheelHit{};
      wc->hitCollider_ = nullptr;
      const float hold = std::max(wc->brakeTorque, 0.0f) * dt / inertia;
      wc->spin_ = std::fabs(wc->spin_) <= hold ? 0.0f : wc->spin_ - std::copysign(hold, wc->spin_);
      continue;
    }
    const float compression = sd - (hit.distance - radius);  // beyond sd: the tyre sinks in
    wc->compression_ = std::clamp(compression, 0.0f, sd);
    wc->grounded_ = true;
    wc->hitCollider_ = hit.collider;

    WheelContact c;
    c.wheel = wc;
    c.spinBefore = spinBefore;
    c.radius = radius;
    c.inertia = inertia;
    c.up = ToBt(up);
    c.point = ToBt(hit.point);
    c.normal = ToBt(hit.normal);
    c.r = c.point + c.up * wc->forceAppPointDistance - com;
    if (hit.rigidbody && hit.rigidbody->state_) {
      btRigidBody* grb = hit.rigidbody->state_->rb.get();
      c.groundVelocity = grb->getVelocityInLocalPoint(c.point - grb->getCenterOfMassPosition());
      if (!hit.rigidbody->isKinematic()) c.ground = hit.rigidbody;
    }
    const btVector3 vrel = v0 + w0.cross(c.r) - c.groundVelocity;
    const float compressionSpeed = -vrel.dot(c.up);
    const float kUp = response(c.r, c.up);
    const float massUp = kUp > 0 ? 1.0f / kUp : 0.0f;
    const float rest = (1.0f - std::clamp(wc->suspensionSpring.targetPosition, 0.0f, 1.0f)) * sd;
    // A spring too stiff for the step (light bodies) is softened to what one
    // step can follow; the weight share still holds the body at the rest point.
    const float rate = std::min(std::max(wc->suspensionSpring.spring, 0.0f), 0.25f * massUp / (dt * dt));
    const float spring = share * g + rate * (wc->compression_ - rest);
    const float dampLimit = std::fabs(compressionSpeed) * massUp / dt;
    const float damp = std::clamp(wc->suspensionSpring.damper * compressionSpeed, -dampLimit, dampLimit);
    float load = std::max(0.0f, spring + damp);
    if (compression > sd) {
      // Bottomed out: stop the approach, and lift out over a few steps.
      load += std::max(0.0f, compressionSpeed) * massUp / dt + (compression - sd) * massUp / (5.0f * dt * dt);
    }
    c.load = load;

    const Vector3 rolling = t->rotation() * Quaternion::AngleAxis(wc->steerAngle, Vector3::up()) * Vector3::forward();
    btVector3 fwd = ToBt(rolling) - c.normal * c.normal.dot(ToBt(rolling));
    if (fwd.length2() < 1e-8f) fwd = ToBt(rolling);
    c.fwd = fwd.normalized();
    c.side = c.normal.cross(c.fwd).normalized();
    contacts.push_back(c);
  }

  if (!awake) {
    // No forces on a sleeping or kinematic body; the wheels just roll along.
    for (WheelContact& c : contacts) {
      const btVector3 vrel = v0 + w0.cross(c.r) - c.groundVelocity;
      c.wheel->spin_ = vrel.dot(c.fwd) / c.radius;
      c.wheel->hit_ = WheelHit{FromBt(c.point), FromBt(c.normal), FromBt(c.fwd), FromBt(c.side), c.load, 0, 0, nullptr};
    }
  } else {
    // The body's velocity at the end of the step without tyre forces.
    btVector3 vp = v0 + (rb->getTotalForce() * invMass + rb->getGravity() * linF) * dt;
    btVector3 wp = w0 + (invI * rb->getTotalTorque()) * angF * dt;
    auto apply = [&](const btVector3& impulse, const btVector3& r) {
      vp += impulse * invMass * linF;
      wp += (invI * r.cross(impulse)) * angF;
    };
    for (WheelContact& c : contacts) apply(c.up * (c.load * dt), c.r);

    for (WheelContact& c : contacts) {
      const btVector3 vrel = v0 + w0.cross(c.r) - c.groundVelocity;
      const float vlong = vrel.dot(c.fwd);
      c.forwardSlip = vlong - c.spinBefore * c.radius;
      c.sidewaysSlip = vrel.dot(c.side);
      c.limitF = c.load * Grip(c.wheel->forwardFriction, c.forwardSlip) * dt;
      c.limitS = c.load * Grip(c.wheel->sidewaysFriction, c.sidewaysSlip) * dt;
      c.kF = response(c.r, c.fwd);
      c.kS = response(c.r, c.side);
    }

    for (int it = 0; it < kIterations; ++it) {
      for (WheelContact& c : contacts) {
        WheelCollider& wc = *c.wheel;
        if (wc.brakeTorque > 0) {
          const float hold = wc.brakeTorque * dt;
          const float next = std::clamp(c.B - wc.spin_ * c.inertia, -hold, hold);
          wc.spin_ += (next - c.B) / c.inertia;
          c.B = next;
        }
        {
          const float vlong = (vp + wp.cross(c.r) - c.groundVelocity).dot(c.fwd);
          const float denom = c.kF + c.radius * c.radius / c.inertia;
          const float next = std::clamp(c.P + (wc.spin_ * c.radius - vlong) / denom, -c.limitF, c.limitF);
          const float dP = next - c.P;
          c.P = next;
          apply(c.fwd * dP, c.r);
          wc.spin_ -= c.radius * dP / c.inertia;
        }
        if (c.kS > 0) {
          const float vlat = (vp + wp.cross(c.r) - c.groundVelocity).dot(c.side);
          const float next = std::clamp(c.Q - vlat / c.kS, -c.limitS, c.limitS);
          apply(c.side * (next - c.Q), c.r);
          c.Q = next;
        }
      }
    }

    for (WheelContact& c : contacts) {
      const btVector3 force = c.up * c.load + (c.fwd * c.P + c.side * c.Q) / dt;
      rb->applyForce(force, c.r);
      if (c.ground) {
        btRigidBody* grb = c.ground->state_->rb.get();
        grb->applyForce(-force, c.point - grb->getCenterOfMassPosition());
        grb->activate(true);
      }
      c.wheel->hit_ = WheelHit{FromBt(c.point), FromBt(c.normal),  FromBt(c.fwd),     FromBt(c.side),
                               c.load,          c.forwardSlip,     c.sidewaysSlip,    nullptr};
    }
  }

  for (WheelCollider* wc : wheels) wc->spinAngle_ = std::fmod(wc->spinAngle_ + wc->spin_ * dt * Mathf::Rad2Deg, 360.0f);
}

}  // namespace platform
