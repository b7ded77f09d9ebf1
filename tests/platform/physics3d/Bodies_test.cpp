// Rigid bodies: falling and resting, force modes, axis locks, kinematic
// moves, teleports by transform, manual stepping and determinism.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace platform;
using namespace physics3d_test;

namespace {

using BodyTest = PhysicsTest;

// The box is dropped from a height that keeps it clear of the floor for the whole first second, so
// the free-fall check is not mixed with contact. 50 steps of 0.02 s give a drop of 9.81 * 0.0004 *
// 1275 = 5.003 m, which leaves the centre near 4.997 and the underside near 4.5.
TEST_F(BodyTest, FallsUnderGravityAndComesToRestOnTheFloor) {
  MakeFloor();
  Rigidbody* box = MakeBody("Box", {0, 10, 0}, Vector3::one());
  Steps(50);
  // One second of semi-implicit Euler steps: g dt^2 (1 + 2 + ... + 50).
  EXPECT_NEAR(box->transform()->position().y, 10.0f - 9.81f * 0.02f * 0.02f * 1275.0f, 1e-3f);
  EXPECT_NEAR(box->velocity().y, -9.81f, 1e-3f);

  // Six more seconds cover the remaining fall, the impact and the quiet time a body needs before
  // it falls asleep.
  Steps(300);
  // The floor's top is at 0 and the cube is 1 high, so its centre rests at half its edge.
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
  EXPECT_LT(box->velocity().magnitude(), 0.01f);
  EXPECT_TRUE(box->IsSleeping());
  EXPECT_LT(Quaternion::Angle(box->transform()->rotation(), Quaternion::identity()), 0.5f);
}

// Expected values follow from mass 2, push 1 and dt 0.02. Force gives 1 / 2 * 0.02 = 0.01,
// Acceleration leaves out the mass (0.02), Impulse leaves out the time (1 / 2 = 0.5), and
// VelocityChange leaves out both.
TEST_F(BodyTest, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float expected;  // x velocity after one step, mass 2, push of 1
  };
  const Case cases[] = {
      {ForceMode::Force, 0.01f},
      {ForceMode::Acceleration, 0.02f},
      {ForceMode::Impulse, 0.5f},
      {ForceMode::VelocityChange, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody* rb = MakeBody("Puck", {0, 50, 0}, Vector3::one(), 2.0f);
    rb->SetUseGravity(false);
    // Angular drag would shave the turn rate during the step, and the check below allows an error
    // of just 1e-5.
    rb->SetAngularDrag(0);
    rb->AddForce(Vector3(1, 0, 0), c.mode);
    rb->AddTorque(Vector3(0, 1, 0), ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-5f);
    EXPECT_NEAR(rb->angularVelocity().y, 1.0f, 1e-5f);
    Destroy(rb->gameObject());
    // Gives the destruction a frame to take effect. The next puck starts at the same spot, and an
    // overlap with the old one would disturb its velocity.
    Steps(1);
  }
}

TEST_F(BodyTest, ForceAtAPointAlsoTurnsTheBody) {
  Rigidbody* rb = MakeBody("Plank", {0, 50, 0}, {2, 0.2f, 0.2f});
  rb->SetUseGravity(false);
  rb->AddForceAtPosition(Vector3(0, 0, 1), Vector3(1, 50, 0), ForceMode::Impulse);
  // Read without a step in between: the test relies on an impulse changing the velocity at once.
  EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-5f);
  // r x J = (1,0,0) x (0,0,1) = (0,-1,0): a turn about -y.
  EXPECT_LT(rb->angularVelocity().y, -0.1f);
  // The lever arm lies along x, so r x J has no x part. About y, a solid 2 x 0.2 x 0.2 box of mass
  // 1 has inertia 4.04 / 12 = 0.337 and would turn at about -2.97 rad/s; the check above asks just
  // for the sign and a clear size.
  EXPECT_NEAR(rb->angularVelocity().x, 0.0f, 1e-5f);
}

TEST_F(BodyTest, ConstraintsFreezeTheirAxes) {
  struct Case {
    const char* what;
    RigidbodyConstraints freeze;
  };
  const Case cases[] = {
      {"x and z position, all rotation", RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                                             RigidbodyConstraints::FreezeRotation},
      {"y position only", RigidbodyConstraints::FreezePositionY},
      {"everything", RigidbodyConstraints::FreezeAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rigidbody* rb = MakeBody("Locked", {1, 20, 2}, Vector3::one());
    rb->SetConstraints(c.freeze);
    const Vector3 p0 = rb->transform()->position();
    for (int i = 0; i < 30; ++i) {
      // The push is renewed before each step. On a free axis it adds 5 * 0.02 = 0.1 m/s per step,
      // so after 30 steps x has moved about 0.002 * 465 = 0.93 m.
      rb->AddForce(Vector3(5, 5, 5));
      rb->AddTorque(Vector3(3, 2, 1));
      Steps(1);
    }
    const Vector3 p = rb->transform()->position();
    const bool fx = HasFlag(c.freeze, RigidbodyConstraints::FreezePositionX);
    const bool fy = HasFlag(c.freeze, RigidbodyConstraints::FreezePositionY);
    const bool fz = HasFlag(c.freeze, RigidbodyConstraints::FreezePositionZ);
    const bool rotationFrozen = HasFlag(c.freeze, RigidbodyConstraints::FreezeRotation);
    // Compared for exact equality in both directions: a frozen axis may not drift by even one bit,
    // and a free one has to have moved.
    EXPECT_EQ(p.x == p0.x, fx);
    EXPECT_EQ(p.y == p0.y, fy);
    EXPECT_EQ(p.z == p0.z, fz);
    // A free x or z must also move the way it was pushed. Free y gets no such check, because
    // gravity outweighs the push of 5 and the body sinks.
    EXPECT_TRUE(fx || p.x > p0.x + 0.1f);
    EXPECT_TRUE(fz || p.z > p0.z + 0.1f);
    EXPECT_EQ(rb->transform()->rotation() == Quaternion::identity(), rotationFrozen);
    Destroy(rb->gameObject());
    Steps(1);
  }
}

TEST_F(BodyTest, KinematicBodyFollowsMovePositionAndPushesDynamicOnes) {
  MakeFloor();
  Rigidbody* pusher = MakeBody("Pusher", {-3, 0.5f, 0}, Vector3::one());
  pusher->SetIsKinematic(true);
  Rigidbody* crate = MakeBody("Crate", {0, 0.5f, 0}, Vector3::one());
  // Lets the crate settle on the floor before the pusher sets off.
  Steps(10);
  for (int i = 0; i < 100; ++i) {
    // One move per step, so that each target builds on the place the last step reached. 100 moves
    // of 0.05 take the pusher from -3 to 2; its front face starts 2 m short of the crate and
    // reaches it after about 40 moves.
    pusher->MovePosition(pusher->position() + Vector3(0.05f, 0, 0));
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-5f);  // no gravity, no push back
  // With the pusher at 2, its front face is at 2.5 and the crate's centre should be near 3; 2.8
  // leaves room for slight overlap.
  EXPECT_GT(crate->transform()->position().x, 2.8f);             // pushed ahead of it
}

TEST_F(BodyTest, MovingTheTransformTeleportsADynamicBody) {
  Rigidbody* rb = MakeBody("Ball", {0, 5, 0}, Vector3::one());
  Steps(10);
  // Taken before the teleport, because the height check below proves that the fall speed survives
  // it. Ten steps give -1.962 m/s, so the next step ends at 30 - 2.1582 * 0.02 = 29.957.
  const Vector3 v = rb->velocity();
  rb->transform()->SetPosition({20, 30, 40});
  Steps(1);
  EXPECT_NEAR(rb->transform()->position().x, 20.0f, 1e-4f);
  EXPECT_NEAR(rb->transform()->position().z, 40.0f, 1e-4f);
  EXPECT_NEAR(rb->transform()->position().y, 30.0f + (v.y - 9.81f * 0.02f) * 0.02f, 1e-4f);
  // The body and its transform must agree after the teleport, in whichever of the two the position
  // is read.
  EXPECT_NEAR(rb->position().y, rb->transform()->position().y, 1e-5f);
}

TEST_F(BodyTest, CenterOfMassIsAutomaticUntilSet) {
  GameObject* go = GameObject::Create("Car");
  go->transform()->SetPosition({0, 10, 0});
  auto* rb = go->AddComponent<Rigidbody>();
  auto* box = go->AddComponent<BoxCollider>();
  // The body is added before the box, and the box is shaped later still, so the automatic centre
  // has to take in changes made after the body exists.
  box->center = {0, 1, 0};
  box->size = {2, 1, 4};
  Steps(1);
  EXPECT_NEAR(Vector3::Distance(rb->centerOfMass(), Vector3(0, 1, 0)), 0.0f, 1e-5f);
  rb->SetCenterOfMass({0, 0.25f, 0.5f});
  EXPECT_NEAR(Vector3::Distance(rb->centerOfMass(), Vector3(0, 0.25f, 0.5f)), 0.0f, 1e-5f);
  // The car has not turned, so the local offset can be added to its position without rotating it.
  EXPECT_NEAR(Vector3::Distance(rb->worldCenterOfMass(), go->transform()->position() + Vector3(0, 0.25f, 0.5f)), 0.0f,
              1e-4f);
  // Changing the centre of mass does not move the body.
  const Vector3 before = go->transform()->position();
  rb->SetUseGravity(false);
  // With gravity off and the velocity cleared, a shift during the next step could come just from
  // the new centre.
  rb->SetVelocity(Vector3::zero());
  Steps(1);
  EXPECT_NEAR(Vector3::Distance(go->transform()->position(), before), 0.0f, 1e-4f);
}

class FixedCounter : public MonoBehaviour {
 public:
  // Shows that frames and their fixed updates go on while the simulation is switched off.
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST_F(BodyTest, WithoutAutomaticSimulationBodiesWaitForSimulate) {
  Rigidbody* rb = MakeBody("Ball", {0, 5, 0}, Vector3::one());
  auto* counter = rb->gameObject()->AddComponent<FixedCounter>();
  Physics::SetAutoSimulation(false);
  Steps(10);
  EXPECT_EQ(counter->steps, 10);
  // Exact comparison is right here: a body that is not simulated keeps its start values untouched.
  EXPECT_EQ(rb->transform()->position().y, 5.0f);
  EXPECT_EQ(rb->velocity().y, 0.0f);

  Physics::Simulate(0.02f);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-5f);
  EXPECT_LT(rb->transform()->position().y, 5.0f);

  Physics::SetAutoSimulation(true);
  Steps(1);
  // The ten idle steps are not made up for. The manual step and this one give 0.04 s of fall, or
  // -0.392 m/s; with the idle ones it would be 0.24 s.
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.04f, 1e-5f);
}

TEST_F(BodyTest, SleepAndWakeUp) {
  Rigidbody* rb = MakeBody("Ball", {0, 5, 0}, Vector3::one());
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  Steps(5);
  // A sleeping body hangs in mid-air, as gravity does not wake it.
  EXPECT_EQ(rb->transform()->position().y, 5.0f);
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
  Steps(5);
  EXPECT_LT(rb->transform()->position().y, 5.0f);
}

// A small pile-up, run twice from scratch: identical to the last bit.
std::vector<Vector3> RunPile() {
  // The engine is local and made before the objects, so each run starts with a new world and the
  // first is torn down before the second begins.
  testing_support::TestEngine engine;
  MakeFloor();
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 6; ++i) {
    // The offsets and turns make the pile topple through many uneven contacts. Body 3, for
    // example, starts at (0.3, 4.3, 0.3), turned by 51 degrees about y and 15 about z.
    Rigidbody* rb = MakeBody("B" + std::to_string(i), {0.3f * static_cast<float>(i % 2), 1.0f + 1.1f * i, 0.1f * i},
                             Vector3::one());
    rb->transform()->SetRotation(Quaternion::Euler(0, 17.0f * i, 5.0f * i));
    bodies.push_back(rb);
  }
  engine.Step(200, 0.02f);
  std::vector<Vector3> out;
  // Positions are copied out by value, since the engine goes away on return and the body pointers
  // should not be used after that.
  for (Rigidbody* rb : bodies) out.push_back(rb->transform()->position());
  return out;
}

TEST(BodyDeterminism, SameInputsGiveTheSameResult) {
  const std::vector<Vector3> a = RunPile();
  const std::vector<Vector3> b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Plain equality on purpose: a tolerance would hide a small divergence.
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
    EXPECT_EQ(a[i].z, b[i].z);
  }
}

}  // namespace
