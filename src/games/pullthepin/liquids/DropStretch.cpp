/*
 * Shapes a drop's picture from the velocity of the physics body at or above its node. LateUpdate
 * finds that body once, passes its velocity to ShapeFor and writes the result to this node's
 * transform. ShapeFor changes no state, so it can be called for any velocity.
 */
#include "games/pullthepin/liquids/DropStretch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace PullThePinGame::Water2D {

using platform::Vector2;
using platform::Vector3;

namespace {
const auto kRegisterStretch = platform::Register<DropStretch>("PullThePinGame.Water2D.DropStretch");
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void DropStretch::Fields(platform::FieldVisitor& v) {
  platform::MonoBehaviour::Fields(v);
  v("baseScale", baseScale)("stretch", stretch)("squeeze", squeeze)("fullSpeed", fullSpeed)("restSpeed", restSpeed);
}

DropStretch::Shape DropStretch::ShapeFor(Vector2 velocity) const {
  const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
  Shape s{baseScale, baseScale, 0.0f};
  // Written as negations so that a NaN speed also gives the round shape; the second test prevents
  // a division by zero below.
  if (!(speed > restSpeed) || !(fullSpeed > restSpeed)) return s;
  // With the default fields a speed of 3.3 gives t = 2.7 / 5.4 = 0.5, so the length is 0.32 * 1.55
  // = 0.496 and the width 0.32 * 0.85 = 0.272.
  const float t = std::clamp((speed - restSpeed) / (fullSpeed - restSpeed), 0.0f, 1.0f);
  s.length = baseScale * (1.0f + stretch * t);
  // The floor of 0.2 keeps a large squeeze from making the width zero or negative.
  s.width = baseScale * std::max(0.2f, 1.0f - squeeze * t);
  // The blob's local y runs along the motion.
  s.angle = std::atan2(velocity.y, velocity.x) * kRadToDeg - 90.0f;
  return s;
}

void DropStretch::LateUpdate() {
  // A failed search is remembered too, so a body added later is not picked up.
  if (!looked_) {
    looked_ = true;
    body_ = GetComponentInParent<platform::Rigidbody2D>();
  }
  if (!body_) return;
  const Shape s = ShapeFor(body_->velocity());
  transform()->SetRotation(platform::Quaternion::Euler(0.0f, 0.0f, s.angle));
  transform()->SetLocalScale(Vector3{s.width, s.length, 1.0f});
}

}  // namespace PullThePinGame::Water2D
