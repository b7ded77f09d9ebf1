/*
 * Steers a pet around a centre point in the ground plane and writes the result to its transform.
 * Each frame picks a heading from the distance to the centre, moves the position along it, and
 * turns the visible angle towards it at a limited rate. One of the two init methods has to place
 * the pet first, and the centre may move between frames.
 */
#include "shop/models/ShopPet.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"

namespace {

// Angle from the +z axis towards +x, so the arguments are x then z: (1, 0) gives 90 and (0, 1)
// gives 0.
float Yaw(float x, float z) { return std::atan2(x, z) * platform::Mathf::Rad2Deg; }

}  // namespace

void ShopPet::Awake() {
  if (!cachedTransform) cachedTransform = transform();
}

void ShopPet::InitNew(const platform::Vector3& center, float startAngle) {
  centerPos = center;
  const float rad = startAngle * platform::Mathf::Deg2Rad;
  pos = center + platform::Vector3(std::cos(rad), 0.0f, std::sin(rad)) * walkDistance;
  // Faces along the orbit: a start angle of 90 puts the pet at +z of the centre, and yaw -90 looks
  // towards -x.
  angle = -startAngle;
  UpdateTransform();
}

void ShopPet::Init(const platform::Vector3& position, float startAngle) {
  pos = position;
  angle = startAngle;
  UpdateTransform();
}

void ShopPet::Update() {
  const float dt = platform::Time::deltaTime();
  const platform::Vector3 v = centerPos - pos;
  const float m = v.magnitude();
  float heading = angle;
  if (m < walkDistance - 0.001f) {
    // Inside the orbit: walk straight out, away from the owner.
    if (m > 0.00001f) heading = Yaw(-v.x, -v.z);
  } else {
    // Outside it: follow whichever tangent of the orbit is closer to the current heading.
    const float s = platform::Mathf::Clamp01(walkDistance / m);
    // Sine and cosine of the angle between the centre line and the tangent: at twice the radius s
    // is 0.5, so the tangent lies 30 degrees off. The clamp on s keeps the root real when m is
    // just under the radius.
    const float c = platform::Mathf::Clamp01(std::sqrt(1.0f - s * s));
    const platform::Vector3 n = v / m;
    const float first = Yaw(c * n.x - s * n.z, s * n.x + c * n.z);
    const float second = Yaw(c * n.x + s * n.z, c * n.z - s * n.x);
    const float d1 = std::fabs(platform::Mathf::DeltaAngle(angle, first));
    const float d2 = std::fabs(platform::Mathf::DeltaAngle(angle, second));
    heading = d1 < d2 ? first : second;
  }
  targetAngle = heading;
  angle = platform::Mathf::MoveTowardsAngle(angle, targetAngle, rotateSpeed * dt);
  const float rad = targetAngle * platform::Mathf::Deg2Rad;
  // Moves along the target heading, not the displayed angle, so a slow turn does not bend the
  // path.
  pos += platform::Vector3(std::sin(rad), 0.0f, std::cos(rad)) * (speed * dt);
  UpdateTransform();
}

void ShopPet::UpdateTransform() {
  platform::Transform* t = cachedTransform ? cachedTransform.get() : transform();
  t->SetPositionAndRotation(pos, platform::Quaternion::Euler(0.0f, angle, 0.0f));
}

void ShopPet::Destroy() { platform::Destroy(gameObject()); }

void ShopPet::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("cachedTransform", cachedTransform)("animator", animator)("speed", speed)("walkDistance", walkDistance);
  v("centerPos", centerPos)("pos", pos)("angle", angle)("targetAngle", targetAngle)("rotateSpeed", rotateSpeed);
}

static auto registerShopPet = platform::Register<ShopPet>("ShopPet");
