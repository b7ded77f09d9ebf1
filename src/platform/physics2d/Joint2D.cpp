/*
 * Ties a joint component's life to the physics system and keeps its anchors. Enabling hands the
 * joint to the current system; disabling or destroying it takes it out again. Most setters only
 * store a value and set a dirty flag, leaving the live joint as it is until it is rebuilt.
 */
#include "platform/physics2d/Joint2D.h"

#include <box2d/box2d.h>

#include "platform/core/GameObject.h"
#include "platform/core/Serialization.h"
#include "platform/core/Time.h"
#include "platform/physics2d/Physics2DSystem.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace platform {

Joint2D::Joint2D() = default;

Joint2D::~Joint2D() {
  if (system_) system_->RemoveJoint(this);
}

void Joint2D::OnEnable() {
  // With no current system the joint is not added, and nothing here tries again until the next
  // enable.
  if (Physics2DSystem* sys = Physics2DSystem::Current()) sys->AddJoint(this);
}

void Joint2D::OnDisable() {
  // Uses the system the joint belongs to, which need not be the current one.
  if (system_) system_->RemoveJoint(this);
}

void Joint2D::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("connectedBody", connected_)("enableCollision", enableCollision_);
  MarkJointDirty();
}

void Joint2D::MarkJointDirty() { jointDirty_ = true; }

Rigidbody2D* Joint2D::connectedBody() const { return connected_.get(); }

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
  connected_ = body;
  MarkJointDirty();
}

void Joint2D::SetEnableCollision(bool value) {
  enableCollision_ = value;
  MarkJointDirty();
}

Rigidbody2D* Joint2D::attachedRigidbody() const { return GetComponent<Rigidbody2D>(); }

Vector2 Joint2D::reactionForce() const {
  if (!joint_) return {};
  // Box2D keeps impulses and multiplies them by the inverse step: at 0.02 s the factor is 50, so
  // an impulse of 2 reads as a force of 100.
  const b2Vec2 f = joint_->GetReactionForce(1.0f / Time::fixedDeltaTime());
  return {f.x, f.y};
}

float Joint2D::reactionTorque() const { return joint_ ? joint_->GetReactionTorque(1.0f / Time::fixedDeltaTime()) : 0.0f; }

// ---------------------------------------------------------------- anchors

void AnchoredJoint2D::Fields(FieldVisitor& v) {
  Joint2D::Fields(v);
  v("anchor", anchor_)("connectedAnchor", connectedAnchor_)("autoConfigureConnectedAnchor",
                                                            autoConfigureConnectedAnchor_);
}

// Once the anchors are configured, moving this one leaves the connected anchor where it was.
void AnchoredJoint2D::SetAnchor(Vector2 value) {
  anchor_ = value;
  MarkJointDirty();
}

void AnchoredJoint2D::SetConnectedAnchor(Vector2 value) {
  connectedAnchor_ = value;
  anchorsConfigured_ = true;  // given by hand: keep it
  MarkJointDirty();
}

void AnchoredJoint2D::SetAutoConfigureConnectedAnchor(bool value) {
  autoConfigureConnectedAnchor_ = value;
  MarkJointDirty();
}

Vector2 AnchoredJoint2D::WorldAnchor() const {
  return Vector2(transform()->TransformPoint(Vector3(anchor_.x, anchor_.y, 0.0f)));
}

Vector2 AnchoredJoint2D::WorldConnectedAnchor() const {
  if (Rigidbody2D* other = connectedBody())
    return Vector2(other->transform()->TransformPoint(Vector3(connectedAnchor_.x, connectedAnchor_.y, 0.0f)));
  return connectedAnchor_;
}

void AnchoredJoint2D::ConfigureAnchors() {
  if (autoConfigureConnectedAnchor_ && !anchorsConfigured_) {
    // The connected body's own z is used, so a difference in depth between the objects does not
    // enter its local anchor.
    const Vector2 world = WorldAnchor();
    if (Rigidbody2D* other = connectedBody())
      connectedAnchor_ = Vector2(other->transform()->InverseTransformPoint(
          Vector3(world.x, world.y, other->transform()->position().z)));
    else
      connectedAnchor_ = world;
  }
  // Set even when nothing was placed, so turning auto-configuration on after the first connection
  // does not move the connected anchor.
  anchorsConfigured_ = true;
}

}  // namespace platform
