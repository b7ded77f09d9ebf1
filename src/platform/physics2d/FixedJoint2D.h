#pragma once
// Holds the two bodies in the pose they had when the joint connected. A
// `frequency` above 0 makes the angular hold springy (with `dampingRatio`);
// 0 is rigid.
#include "platform/physics2d/Joint2D.h"

namespace platform {

class FixedJoint2D : public AnchoredJoint2D {
 public:
  float frequency() const { return frequency_; }
  void SetFrequency(float value);
  float dampingRatio() const { return dampingRatio_; }
  void SetDampingRatio(float value);

  void Fields(FieldVisitor& v) override;

 protected:
  b2Joint* CreateJoint(b2World& world, b2Body* own, b2Body* connected) override;

 private:
  float frequency_ = 0.0f;
  float dampingRatio_ = 0.0f;
};

}  // namespace platform
