#pragma once
// The base of the 2D joints: ties the body on this object to `connectedBody`,
// or to a fixed point of the world when there is none. Disabling the joint
// lets go; enabling it again ties the bodies where they are then. A
// Rigidbody2D on the joint's own object is required.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/physics2d/Physics2D.h"

class b2Body;
class b2Joint;
class b2World;

namespace platform {

class Physics2DSystem;
class Rigidbody2D;

class Joint2D : public Behaviour {
 public:
  Joint2D();
  ~Joint2D() override;

  Rigidbody2D* connectedBody() const;
  void SetConnectedBody(Rigidbody2D* body);
  // Whether the two tied bodies still collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool value);
  Rigidbody2D* attachedRigidbody() const;
  // True while the joint acts in the world.
  bool isConnected() const { return joint_ != nullptr; }
  // What the joint applied to keep the bodies together in the last step.
  Vector2 reactionForce() const;
  float reactionTorque() const;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Settings that need the joint rebuilt call this.
  void MarkJointDirty();
  // Builds the world joint between the two bodies (connected: the body of
  // connectedBody, or the world's fixed ground).
  virtual b2Joint* CreateJoint(b2World& world, b2Body* own, b2Body* connected) = 0;
  b2Joint* worldJoint() const { return joint_; }

 private:
  friend class Physics2DSystem;
  Ref<Rigidbody2D> connected_;
  bool enableCollision_ = false;

  Physics2DSystem* system_ = nullptr;
  b2Joint* joint_ = nullptr;
  b2Body* builtOwn_ = nullptr;
  b2Body* builtConnected_ = nullptr;
  bool jointDirty_ = true;
  bool warnedNoBody_ = false;
};

// A joint with an anchor point on each side: `anchor` in the local space of
// this object, `connectedAnchor` in the local space of the connected body's
// object (world space without one). With autoConfigureConnectedAnchor the
// connected anchor is placed under `anchor` when the joint first connects.
class AnchoredJoint2D : public Joint2D {
 public:
  explicit AnchoredJoint2D(bool autoConfigure = true) : autoConfigureConnectedAnchor_(autoConfigure) {}

  Vector2 anchor() const { return anchor_; }
  void SetAnchor(Vector2 value);
  Vector2 connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(Vector2 value);
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void SetAutoConfigureConnectedAnchor(bool value);

  void Fields(FieldVisitor& v) override;

 protected:
  Vector2 WorldAnchor() const;
  Vector2 WorldConnectedAnchor() const;
  // Places the connected anchor under the anchor on the first connection.
  void ConfigureAnchors();

 private:
  Vector2 anchor_;
  Vector2 connectedAnchor_;
  bool autoConfigureConnectedAnchor_ = true;
  bool anchorsConfigured_ = false;
};

}  // namespace platform
