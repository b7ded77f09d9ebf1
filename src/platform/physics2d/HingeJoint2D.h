#pragma once
// Pins the two anchors together and lets the bodies turn about them,
// optionally within angle limits and driven by a motor. Angles are degrees,
// counter-clockwise, of this body relative to the connected one, 0 where the
// joint last connected.
#include "platform/physics2d/Joint2D.h"
#include "platform/core/Serialization.h"

namespace platform {

struct JointAngleLimits2D : Serializable {
  float min = 0.0f;
  float max = 359.0f;
  void Fields(FieldVisitor& v) override { v("min", min)("max", max); }
};

struct JointMotor2D : Serializable {
  float motorSpeed = 0.0f;        // degrees per second
  float maxMotorTorque = 10000.0f;  // newton-metres
  void Fields(FieldVisitor& v) override { v("motorSpeed", motorSpeed)("maxMotorTorque", maxMotorTorque); }
};

class HingeJoint2D : public AnchoredJoint2D {
 public:
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool value);
  JointAngleLimits2D limits() const { return limits_; }
  void SetLimits(JointAngleLimits2D value);
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool value);
  JointMotor2D motor() const { return motor_; }
  void SetMotor(JointMotor2D value);

  float jointAngle() const;  // degrees
  float jointSpeed() const;  // degrees per second

  void Fields(FieldVisitor& v) override;

 protected:
  b2Joint* CreateJoint(b2World& world, b2Body* own, b2Body* connected) override;

 private:
  void ApplySettings();
  bool useLimits_ = false;
  JointAngleLimits2D limits_;
  bool useMotor_ = false;
  JointMotor2D motor_;
};

}  // namespace platform
