// Wheel colliders on a four-wheeled car: it settles on its springs, drives,
// steers the right way, brakes to rest and climbs a gentle ramp.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

using namespace platform;
using namespace physics3d_test;

namespace {

// A 1000 kg car, 1.8 x 0.5 x 4 body, wheels of radius 0.35 with 0.3 of
// travel. At rest its origin sits 0.2 above the ground.
struct Car {
  Rigidbody* body = nullptr;
  WheelCollider* wheels[4] = {};  // front left, front right, rear left, rear right

  // Signed speed along the car's own forward axis: negative when it rolls backwards, and blind to
  // sideways sliding. The standstill check therefore takes its absolute value.
  float speed() const { return Vector3::Dot(body->velocity(), body->transform()->forward()); }
  void Drive(float torque) {
    // Rear-wheel drive: slots 2 and 3 push, and the front pair is set to zero on each call. Brake
    // torque is left alone, so a test going from driving to braking calls both.
    for (int i = 0; i < 4; ++i) wheels[i]->motorTorque = i >= 2 ? torque : 0.0f;
  }
  void Brake(float torque) {
    for (WheelCollider* w : wheels) w->brakeTorque = torque;
  }
  void Steer(float degrees) { wheels[0]->steerAngle = wheels[1]->steerAngle = degrees; }
};

// Follows from MakeCar's numbers: pivot height 0.3, less half the travel (0.15), less the radius
// (0.35), is -0.2, so the origin rides 0.2 up. Change one of them and this changes too.
constexpr float kRestHeight = 0.2f;

Car MakeCar(Vector3 position) {
  Car car;
  GameObject* root = GameObject::Create("Car");
  root->transform()->SetPosition(position);
  car.body = root->AddComponent<Rigidbody>();
  car.body->SetMass(1000);
  auto* box = root->AddComponent<BoxCollider>();
  box->center = {0, 0.45f, 0};
  box->size = {1.8f, 0.5f, 4.0f};
  car.body->SetCenterOfMass({0, 0.2f, 0});
  // The order must match the slots of Car::wheels, since Drive and Steer pick wheels by index. The
  // spots mirror each other around the centre of mass, so each wheel bears a quarter of the
  // weight.
  const Vector3 spots[4] = {{-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = GameObject::Create("Wheel" + std::to_string(i));
    w->transform()->SetParent(root->transform(), false);
    w->transform()->SetLocalPosition(spots[i]);
    auto* wc = w->AddComponent<WheelCollider>();
    wc->radius = 0.35f;
    wc->suspensionDistance = 0.3f;
    car.wheels[i] = wc;
  }
  return car;
}

float TiltDegrees(const Rigidbody* body) { return Vector3::Angle(body->transform()->up(), Vector3::up()); }

using WheelTest = PhysicsTest;

TEST_F(WheelTest, CarSettlesOnItsSuspension) {
  GameObject* floor = MakeFloor();
  // Dropped from 0.4 above rest, where even fully extended wheels hang 0.25 clear of the floor, so
  // the springs have a landing to absorb.
  Car car = MakeCar({0, kRestHeight + 0.4f, 0});
  Steps(150);

  const Vector3 p = car.body->transform()->position();
  EXPECT_NEAR(p.y, kRestHeight, 0.01f);
  EXPECT_NEAR(p.x, 0.0f, 0.01f);
  EXPECT_NEAR(p.z, 0.0f, 0.01f);
  EXPECT_LT(car.body->velocity().magnitude(), 0.01f);
  EXPECT_LT(car.body->angularVelocity().magnitude(), 0.01f);
  EXPECT_LT(TiltDegrees(car.body), 0.5f);
  for (WheelCollider* w : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_TRUE(w->isGrounded());
    EXPECT_EQ(hit.collider, floor->GetComponent<Collider>());
    // A quarter of the weight is 2452.5, with 3 percent of slack.
    EXPECT_NEAR(hit.force, 1000 * 9.81f / 4, 1000 * 9.81f / 4 * 0.03f);
    EXPECT_NEAR(w->sprungMass(), 250.0f, 1e-3f);
    // Half way down its travel, the wheel touching the ground.
    Vector3 pos;
    Quaternion rot;
    w->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 0.35f, 0.01f);
    const Vector3 top = w->transform()->position();
    EXPECT_NEAR(top.y - pos.y, 0.15f, 0.01f);
    // The anti-roll reading of the travel: 0.5 of the suspension distance.
    const float travel = (-w->transform()->InverseTransformPoint(hit.point).y - w->radius) / w->suspensionDistance;
    // At rest the contact lies 0.5 below the pivot: (0.5 - 0.35) / 0.3 = 0.5.
    EXPECT_NEAR(travel, 0.5f, 0.03f);
  }
}

TEST_F(WheelTest, CarAcceleratesThenBrakesToRest) {
  MakeFloor(200);
  Car car = MakeCar({0, kRestHeight, 0});
  Steps(50);
  car.Drive(600);
  Steps(150);
  EXPECT_GT(car.speed(), 6.0f);
  EXPECT_NEAR(car.body->transform()->position().x, 0.0f, 0.1f);
  EXPECT_LT(TiltDegrees(car.body), 3.0f);
  // Rolling, not spinning: the rear wheels turn at the ground speed.
  const float rolling = car.speed() / 0.35f * 60.0f / (2.0f * Mathf::PI);
  // The driven wheels get twice the tolerance of the free front ones, because pushing the car
  // takes some slip.
  EXPECT_NEAR(car.wheels[2]->rpm(), rolling, rolling * 0.1f);
  EXPECT_NEAR(car.wheels[0]->rpm(), rolling, rolling * 0.05f);

  car.Drive(0);
  car.Brake(3000);
  Steps(200);
  EXPECT_LT(std::fabs(car.speed()), 0.02f);
  const float stoppedAt = car.body->transform()->position().z;
  Steps(50);
  // Compared with the first reading to catch a slow creep that the speed check would let through.
  EXPECT_NEAR(car.body->transform()->position().z, stoppedAt, 0.01f);
  EXPECT_NEAR(car.body->transform()->position().y, kRestHeight, 0.02f);
  EXPECT_LT(TiltDegrees(car.body), 0.5f);
  EXPECT_NEAR(car.wheels[2]->rpm(), 0.0f, 1.0f);
}

TEST_F(WheelTest, PositiveSteerAngleTurnsRight) {
  MakeFloor(200);
  Car car = MakeCar({0, kRestHeight, 0});
  car.Steer(15);
  car.Drive(400);
  Steps(150);
  const float yaw = car.body->transform()->eulerAngles().y;
  EXPECT_GT(yaw, 10.0f);
  // The upper bound rejects a left turn, which would read as, say, 350 degrees.
  EXPECT_LT(yaw, 180.0f);
  EXPECT_GT(car.body->transform()->position().x, 0.5f);
  EXPECT_LT(TiltDegrees(car.body), 5.0f);
}

TEST_F(WheelTest, CarClimbsAGentleRampAndHoldsOnItsBrakes) {
  MakeFloor(200);
  // An 8 degree ramp, 20 long, whose top face starts at floor level at z = 6.
  const Quaternion pitch = Quaternion::Euler(-8, 0, 0);
  // Places the box by the near edge of its top face: the centre is that edge's point minus its
  // turned local offset, about (0, 1.29, 15.92).
  GameObject* ramp = MakeBox("Ramp", Vector3(0, 0, 6) - pitch * Vector3(0, 0.1f, -10), {4, 0.2f, 20});
  ramp->transform()->SetRotation(pitch);
  Car car = MakeCar({0, kRestHeight, 0});
  Steps(25);
  car.Drive(800);
  int frames = 0;
  // The frame limit ends the loop for a car that stalls or slides back.
  while (car.body->transform()->position().z < 16.0f && frames < 600) {
    Steps(1);
    ++frames;
  }
  ASSERT_LT(frames, 600) << "the car did not get up the ramp";
  const Vector3 p = car.body->transform()->position();
  const float rampHeight = (p.z - 6.0f) * std::tan(8.0f * Mathf::Deg2Rad);
  // The origin sits 0.2 off the slope along its normal, which is 0.2 / cos 8 measured straight up.
  // At z = 16 the surface itself is about 1.41 high.
  EXPECT_NEAR(p.y, rampHeight + kRestHeight / std::cos(8.0f * Mathf::Deg2Rad), 0.1f);
  EXPECT_NEAR(car.body->transform()->forward().y, std::sin(8.0f * Mathf::Deg2Rad), 0.03f);
  EXPECT_NEAR(p.x, 0.0f, 0.2f);
  WheelHit hit;
  ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
  EXPECT_EQ(hit.collider, ramp->GetComponent<Collider>());

  car.Drive(0);
  car.Brake(3000);
  Steps(150);
  EXPECT_LT(car.body->velocity().magnitude(), 0.02f);
  const float heldAt = car.body->transform()->position().z;
  Steps(100);
  EXPECT_NEAR(car.body->transform()->position().z, heldAt, 0.01f);
}

}  // namespace
