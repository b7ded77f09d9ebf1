/*
 * Welds two bodies together through a Box2D weld joint, rigid or springy in rotation; changes to
 * frequency or damping take effect through a rebuild, which captures the relative angle anew.
 */
#include "platform/physics2d/FixedJoint2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

static auto registerFixedJoint2D = Register<FixedJoint2D>("FixedJoint2D");

void FixedJoint2D::Fields(FieldVisitor& v) {
  AnchoredJoint2D::Fields(v);
  v("frequency", frequency_)("dampingRatio", dampingRatio_);
}

void FixedJoint2D::SetFrequency(float value) {
  frequency_ = std::max(value, 0.0f);
  MarkJointDirty();
}

void FixedJoint2D::SetDampingRatio(float value) {
  dampingRatio_ = std::max(value, 0.0f);
  MarkJointDirty();
}

b2Joint* FixedJoint2D::CreateJoint(b2World& world, b2Body* own, b2Body* connected) {
  ConfigureAnchors();
  const Vector2 a = WorldAnchor(), b = WorldConnectedAnchor();
  b2WeldJointDef def;
  def.bodyA = connected;
  def.bodyB = own;
  def.localAnchorA = connected->GetLocalPoint(b2Vec2(b.x, b.y));
  def.localAnchorB = own->GetLocalPoint(b2Vec2(a.x, a.y));
  // The present relative angle becomes the rest pose: own at 50 degrees and connected at 20 hold a
  // difference of 30.
  def.referenceAngle = own->GetAngle() - connected->GetAngle();
  // Derives the spring from the bodies' inertia, so bodyA and bodyB must be set first. Without it
  // stiffness stays 0, which Box2D treats as rigid.
  if (frequency_ > 0.0f) b2AngularStiffness(def.stiffness, def.damping, frequency_, dampingRatio_, def.bodyA, def.bodyB);
  def.collideConnected = enableCollision();
  return world.CreateJoint(&def);
}

}  // namespace platform
