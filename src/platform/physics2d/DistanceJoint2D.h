#pragma once
// Keeps the two anchors at `distance` (a rigid rod), or at most that far
// apart with maxDistanceOnly (a rope). With autoConfigureDistance the
// distance is measured when the joint first connects. Its connected anchor
// is not configured by default: the connected body's origin (or the world's).
#include "platform/physics2d/Joint2D.h"

namespace platform {

class DistanceJoint2D : public AnchoredJoint2D {
 public:
  DistanceJoint2D() : AnchoredJoint2D(false) {}
  float distance() const { return distance_; }
  void SetDistance(float value);
  bool autoConfigureDistance() const { return autoConfigureDistance_; }
  void SetAutoConfigureDistance(bool value);
  bool maxDistanceOnly() const { return maxDistanceOnly_; }
  void SetMaxDistanceOnly(bool value);

  void Fields(FieldVisitor& v) override;

 protected:
  b2Joint* CreateJoint(b2World& world, b2Body* own, b2Body* connected) override;

 private:
  float distance_ = 1.0f;
  bool autoConfigureDistance_ = true;
  bool maxDistanceOnly_ = false;
  bool distanceConfigured_ = false;
};

}  // namespace platform
