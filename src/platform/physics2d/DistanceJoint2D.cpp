/*
 * Creates and adjusts a Box2D distance joint that acts as a rod or a rope. CreateJoint settles the
 * anchors, measures the distance if it is still open, and fills the definition; SetDistance
 * changes a live joint in place, while switching between rod and rope marks it for a rebuild.
 */
#include "platform/physics2d/DistanceJoint2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

static auto registerDistanceJoint2D = Register<DistanceJoint2D>("DistanceJoint2D");

void DistanceJoint2D::Fields(FieldVisitor& v) {
  AnchoredJoint2D::Fields(v);
  v("distance", distance_)("autoConfigureDistance", autoConfigureDistance_)("maxDistanceOnly", maxDistanceOnly_);
}

void DistanceJoint2D::SetDistance(float value) {
  distance_ = std::max(value, 0.0f);
  distanceConfigured_ = true;  // given by hand: keep it
  if (auto* j = static_cast<b2DistanceJoint*>(worldJoint())) {
    const float len = std::max(distance_, b2_linearSlop);
    // Going from 5 to 2, a minimum still at 5 would hold the new maximum at 5.
    j->SetMinLength(0.0f);  // widen first: each setter clamps to the others
    j->SetMaxLength(len);
    j->SetLength(len);
    j->SetMinLength(maxDistanceOnly_ ? 0.0f : len);
  }
}

// Read only when a joint is created, and without effect once a distance is configured.
void DistanceJoint2D::SetAutoConfigureDistance(bool value) { autoConfigureDistance_ = value; }

void DistanceJoint2D::SetMaxDistanceOnly(bool value) {
  maxDistanceOnly_ = value;
  MarkJointDirty();
}

b2Joint* DistanceJoint2D::CreateJoint(b2World& world, b2Body* own, b2Body* connected) {
  ConfigureAnchors();
  const Vector2 a = WorldAnchor(), b = WorldConnectedAnchor();
  // Needs the anchors configured above. Later rebuilds keep this distance instead of measuring
  // again.
  if (autoConfigureDistance_ && !distanceConfigured_) distance_ = Vector2::Distance(a, b);
  distanceConfigured_ = true;
  b2DistanceJointDef def;
  def.bodyA = own;
  def.bodyB = connected;
  def.localAnchorA = own->GetLocalPoint(b2Vec2(a.x, a.y));
  def.localAnchorB = connected->GetLocalPoint(b2Vec2(b.x, b.y));
  // Box2D needs a length above zero, so a distance of 0 becomes the linear slop.
  const float len = std::max(distance_, b2_linearSlop);
  def.length = len;
  def.maxLength = len;
  // A rope only stops the anchors from parting further.
  def.minLength = maxDistanceOnly_ ? 0.0f : len;
  def.stiffness = 0.0f;
  def.damping = 0.0f;
  def.collideConnected = enableCollision();
  return world.CreateJoint(&def);
}

}  // namespace platform
