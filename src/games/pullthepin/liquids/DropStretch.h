#pragma once
// Draws a moving drop as a streak: the drop's blob turns along its velocity and
// stretches with its speed, so a falling liquid blurs into a pouring stream
// instead of a row of round balls. Only the picture changes; the drop's
// collider and body are those of its own node and are never touched.
#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

namespace platform {
class Rigidbody2D;
}

namespace PullThePinGame::Water2D {

class DropStretch : public platform::MonoBehaviour {
 public:
  float baseScale = 0.32f;  // the blob's scale at rest
  float stretch = 1.1f;     // extra length at full speed, as a share of baseScale
  float squeeze = 0.3f;     // width lost at full speed, as a share of baseScale
  float fullSpeed = 6.0f;   // units per second at which the streak is longest
  float restSpeed = 0.6f;   // below this the blob stays round

  // The blob's scale and turn (degrees about z) for a drop moving at `velocity`.
  struct Shape {
    float width = 0, length = 0, angle = 0;
  };
  Shape ShapeFor(platform::Vector2 velocity) const;

  void Fields(platform::FieldVisitor& v) override;
  void LateUpdate() override;

 private:
  platform::Rigidbody2D* body_ = nullptr;
  bool looked_ = false;
};

}  // namespace PullThePinGame::Water2D
