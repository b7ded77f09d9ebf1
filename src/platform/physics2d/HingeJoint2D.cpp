/*
 * Connects two bodies with a Box2D revolute joint and converts between the degrees used here and
 * Box2D's radians. CreateJoint copies the stored settings into a new joint, and ApplySettings
 * pushes the same settings into a live one. Limit and motor changes therefore need no rebuild and
 * keep the angle's zero point.
 */
#include "platform/physics2d/HingeJoint2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/Registry.h"

namespace platform {

static auto registerHingeJoint2D = Register<HingeJoint2D>("HingeJoint2D");

void HingeJoint2D::Fields(FieldVisitor& v) {
  AnchoredJoint2D::Fields(v);
  v("useLimits", useLimits_)("limits", limits_)("useMotor", useMotor_)("motor", motor_);
  ApplySettings();
}

void HingeJoint2D::SetUseLimits(bool value) {
  useLimits_ = value;
  ApplySettings();
}

void HingeJoint2D::SetLimits(JointAngleLimits2D value) {
  limits_ = value;
  ApplySettings();
}

void HingeJoint2D::SetUseMotor(bool value) {
  useMotor_ = value;
  ApplySettings();
}

void HingeJoint2D::SetMotor(JointMotor2D value) {
  motor_ = value;
  ApplySettings();
}

// Without a live joint the values just stay stored until CreateJoint reads them. A setting added
// here belongs in CreateJoint too, or a rebuild would lose it.
void HingeJoint2D::ApplySettings() {
  auto* j = static_cast<b2RevoluteJoint*>(worldJoint());
  if (!j) return;
  j->EnableLimit(useLimits_);
  // Box2D requires lower <= upper, so limits given as 90 and -45 are applied as -45 to 90.
  j->SetLimits(std::min(limits_.min, limits_.max) * Mathf::Deg2Rad, std::max(limits_.min, limits_.max) * Mathf::Deg2Rad);
  j->EnableMotor(useMotor_);
  j->SetMotorSpeed(motor_.motorSpeed * Mathf::Deg2Rad);
  j->SetMaxMotorTorque(motor_.maxMotorTorque);
}

// Reads 0 while there is no live joint, the same as a joint at its zero angle.
float HingeJoint2D::jointAngle() const {
  auto* j = static_cast<b2RevoluteJoint*>(worldJoint());
  return j ? j->GetJointAngle() * Mathf::Rad2Deg : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
  auto* j = static_cast<b2RevoluteJoint*>(worldJoint());
  return j ? j->GetJointSpeed() * Mathf::Rad2Deg : 0.0f;
}

b2Joint* HingeJoint2D::CreateJoint(b2World& world, b2Body* own, b2Body* connected) {
  ConfigureAnchors();
  const Vector2 a = WorldAnchor(), b = WorldConnectedAnchor();
  b2RevoluteJointDef def;
  // Angles read as this body's turn relative to the connected one.
  def.bodyA = connected;
  def.bodyB = own;
  def.localAnchorA = connected->GetLocalPoint(b2Vec2(b.x, b.y));
  def.localAnchorB = own->GetLocalPoint(b2Vec2(a.x, a.y));
  // Makes the current pose read as 0: own at 30 degrees and connected at 10 store 20, and 30 - 10
  // - 20 is 0.
  def.referenceAngle = own->GetAngle() - connected->GetAngle();
  def.enableLimit = useLimits_;
  def.lowerAngle = std::min(limits_.min, limits_.max) * Mathf::Deg2Rad;
  def.upperAngle = std::max(limits_.min, limits_.max) * Mathf::Deg2Rad;
  def.enableMotor = useMotor_;
  def.motorSpeed = motor_.motorSpeed * Mathf::Deg2Rad;
  def.maxMotorTorque = motor_.maxMotorTorque;
  def.collideConnected = enableCollision();
  return world.CreateJoint(&def);
}

}  // namespace platform
