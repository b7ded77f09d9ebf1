// Bodies: resting contact, kinds switched at run time, manual stepping,
// commands, and the same result for the same scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Physics2DTestUtil.h"
#include "platform/physics2d/Physics2DSystem.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace physics2d_test;

namespace {

// Walks its object sideways in the fixed step, the way characters do.
class Walker : public MonoBehaviour {
 public:
  float speed = 0.0f;
  void FixedUpdate() override { transform()->Translate(Vector3(speed * Time::deltaTime(), 0.0f, 0.0f)); }
};

struct RestCase {
  const char* name;
  float startHeight;  // capsule bottom above the floor
  bool parented;      // under a parent that is offset and rotated by 0
  float walkSpeed;
  bool freezeRotation;
  bool onKinematicPin = false;  // standing on a kinematic body at rest instead of the static floor
};

}  // namespace

TEST(Bodies2D, CapsuleOnFlatGroundShowsNoDescentForTenSeconds) {
  const RestCase cases[] = {
      {"placed on the ground", 0.0f, false, 0.0f, true},
      {"dropped and settled", 0.3f, false, 0.0f, true},
      {"under an offset parent", 0.0f, true, 0.0f, true},
      {"walking by its transform", 0.0f, true, 1.0f, true},
      {"free to rotate", 0.0f, false, 0.0f, false},
      {"on a kinematic pin at rest", 0.0f, false, 0.0f, true, true},
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    GameObject* floor = MakeFloor(0.0f, 100.0f);
    if (c.onKinematicPin) AddBody(floor, RigidbodyType2D::Kinematic);
    GameObject* parent = Make("Characters", Vector2(3.25f, 1.75f));
    GameObject* hero = Make("Hero", Vector2(0.0f, 0.5f + c.startHeight));
    if (c.parented) hero->transform()->SetParent(parent->transform(), true);
    Rigidbody2D* rb = AddBody(hero);
    rb->SetFreezeRotation(c.freezeRotation);
    hero->AddComponent<CapsuleCollider2D>()->SetSize(Vector2(0.5f, 1.0f));
    hero->AddComponent<Walker>()->speed = c.walkSpeed;
    t.Step(50);  // one second to land
    float last = hero->transform()->position().y;
    int descents = 0;
    for (int step = 0; step < 500; ++step) {
      t.Step();
      const float y = hero->transform()->position().y;
      if (y < last) ++descents;
      last = y;
    }
    EXPECT_EQ(descents, 0);
    EXPECT_NEAR(last, 0.5f, 0.02f);
    if (c.walkSpeed > 0) {
      EXPECT_NEAR(hero->transform()->position().x, c.walkSpeed * 11.0f, 0.05f);
    }
  }
}

TEST(Bodies2D, BodyTypeSwitchesAtRunTime) {
  testing_support::TestEngine t;
  GameObject* ball = Make("Ball", Vector2(0.0f, 10.0f));
  Rigidbody2D* rb = AddBody(ball);
  AddCircle(ball, 0.5f);
  t.Step(10);
  const float falling = rb->velocity().y;
  EXPECT_LT(falling, -1.0f);

  // Kinematic: gravity lets go, the velocity it has stays.
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  const float y0 = ball->transform()->position().y;
  t.Step(10);
  EXPECT_FLOAT_EQ(rb->velocity().y, falling);
  EXPECT_NEAR(ball->transform()->position().y, y0 + falling * 0.2f, 1e-3f);

  // Static: it stays where it is.
  rb->SetBodyType(RigidbodyType2D::Static);
  const float y1 = ball->transform()->position().y;
  t.Step(10);
  EXPECT_EQ(ball->transform()->position().y, y1);

  // Dynamic again: it falls from rest.
  rb->SetBodyType(RigidbodyType2D::Dynamic);
  t.Step(10);
  EXPECT_LT(ball->transform()->position().y, y1 - 0.1f);
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
}

namespace {
class FixedCounter : public MonoBehaviour {
 public:
  int fixedSteps = 0;
  void FixedUpdate() override { ++fixedSteps; }
};
}  // namespace

TEST(Bodies2D, AutoSimulationOffFreezesBodiesWhileHooksRun) {
  testing_support::TestEngine t;
  GameObject* ball = Make("Ball", Vector2(0.0f, 10.0f));
  AddBody(ball);
  AddCircle(ball, 0.5f);
  auto* counter = ball->AddComponent<FixedCounter>();
  t.Step(5);
  const float before = ball->transform()->position().y;
  EXPECT_LT(before, 10.0f);

  Physics2D::SetAutoSimulation(false);
  const int hooksBefore = counter->fixedSteps;
  t.Step(20);
  EXPECT_EQ(ball->transform()->position().y, before);
  EXPECT_EQ(counter->fixedSteps, hooksBefore + 20);

  // Stepping by hand still works while automatic stepping is off.
  EXPECT_TRUE(Physics2D::Simulate(0.02f));
  EXPECT_LT(ball->transform()->position().y, before);

  Physics2D::SetAutoSimulation(true);
  const float resumed = ball->transform()->position().y;
  t.Step(5);
  EXPECT_LT(ball->transform()->position().y, resumed);
}

TEST(Bodies2D, KinematicMovePositionEndsExactlyOnTargetAndPushesDynamics) {
  testing_support::TestEngine t;
  Physics2D::SetGravity(Vector2(0.0f, 0.0f));
  GameObject* pin = Make("Pin", Vector2(0.0f, 0.0f));
  Rigidbody2D* rb = AddBody(pin, RigidbodyType2D::Kinematic);
  AddBox(pin, Vector2(1.0f, 1.0f));
  GameObject* crate = Make("Crate", Vector2(1.5f, 0.0f));
  AddBody(crate);
  AddBox(crate, Vector2(1.0f, 1.0f));

  const Vector2 targets[] = {{0.1f, 0.0f}, {0.3f, 0.0f}, {0.7f, 0.0f}, {1.0f, 0.0f}};
  for (Vector2 target : targets) {
    rb->MovePosition(target);
    t.Step();
    EXPECT_EQ(pin->transform()->position().x, target.x);
    EXPECT_EQ(rb->position().x, target.x);
  }
  EXPECT_EQ(rb->velocity(), Vector2(0.0f, 0.0f));
  EXPECT_GT(crate->transform()->position().x, 1.9f);  // pushed along
}

TEST(Bodies2D, ForcesImpulsesAndVelocityUnits) {
  testing_support::TestEngine t;
  Physics2D::SetGravity(Vector2(0.0f, 0.0f));
  GameObject* a = Make("A", Vector2(0.0f, 0.0f));
  Rigidbody2D* rbA = AddBody(a);
  AddCircle(a, 0.5f);
  rbA->SetMass(2.0f);
  // Given before the body is in the world: applied when it joins.
  rbA->AddForce(Vector2(1.0f, 0.0f), ForceMode2D::Impulse);
  t.Step();
  EXPECT_NEAR(rbA->velocity().x, 0.5f, 1e-5f);  // 1 N s / 2 kg

  // A force acts for one step: dv = F / m * dt.
  rbA->SetVelocity(Vector2());
  rbA->AddForce(Vector2(0.0f, 10.0f));
  t.Step(3);
  EXPECT_NEAR(rbA->velocity().y, 10.0f / 2.0f * 0.02f, 1e-5f);

  // Angular velocity in degrees per second; rotation follows in degrees.
  rbA->SetVelocity(Vector2());
  rbA->SetAngularDrag(0.0f);
  rbA->SetAngularVelocity(90.0f);
  EXPECT_NEAR(rbA->angularVelocity(), 90.0f, 1e-3f);
  const float r0 = rbA->rotation();
  t.Step(50);
  EXPECT_NEAR(rbA->rotation() - r0, 90.0f, 0.01f);
  EXPECT_NEAR(a->transform()->eulerAngles().z, std::fmod(rbA->rotation() + 360.0f, 360.0f), 0.01f);

  // Frozen rotation ignores torque.
  rbA->SetAngularVelocity(0.0f);
  rbA->SetFreezeRotation(true);
  rbA->AddTorque(50.0f, ForceMode2D::Impulse);
  t.Step(5);
  EXPECT_EQ(rbA->angularVelocity(), 0.0f);
  EXPECT_TRUE(HasFlag(rbA->constraints(), RigidbodyConstraints2D::FreezeRotation));
}

TEST(Bodies2D, TransformMovesTeleportAndWakeSleepingBodies) {
  testing_support::TestEngine t;
  MakeFloor(0.0f);
  GameObject* box = Make("Box", Vector2(0.0f, 0.5f));
  Rigidbody2D* rb = AddBody(box);
  AddBox(box, Vector2(1.0f, 1.0f));
  t.Step(100);
  ASSERT_TRUE(rb->IsSleeping());
  box->transform()->SetPosition(Vector3(5.0f, 4.0f, 0.0f));
  t.Step();
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_NEAR(rb->position().x, 5.0f, 1e-6f);
  EXPECT_LT(box->transform()->position().y, 4.0f);  // falling again
}

namespace {
std::vector<float> RunPile() {
  testing_support::TestEngine t;
  MakeFloor(0.0f);
  for (float x : {-3.0f, 3.0f}) {
    GameObject* wall = Make("Wall", Vector2(x, 3.0f));
    AddBox(wall, Vector2(0.2f, 6.0f));
  }
  std::vector<GameObject*> pieces;
  for (int i = 0; i < 60; ++i) {
    GameObject* go = Make("Piece", Vector2(-2.0f + 0.37f * static_cast<float>(i % 11), 1.0f + 0.45f * static_cast<float>(i / 11)));
    go->transform()->SetEulerAngles(Vector3(0.0f, 0.0f, 7.0f * static_cast<float>(i)));
    AddBody(go);
    if (i % 3 == 0)
      AddBox(go, Vector2(0.3f, 0.2f));
    else
      AddCircle(go, 0.15f);
    pieces.push_back(go);
  }
  t.Step(300);
  std::vector<float> state;
  for (GameObject* go : pieces) {
    const Vector3 p = go->transform()->position();
    const Quaternion q = go->transform()->rotation();
    state.insert(state.end(), {p.x, p.y, q.z, q.w});
  }
  return state;
}
}  // namespace

TEST(Bodies2D, SameSceneGivesTheSamePositionsBitForBit) {
  const std::vector<float> first = RunPile();
  const std::vector<float> second = RunPile();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // And the pile did settle somewhere else than where it started.
  EXPECT_LT(first[1], 1.0f);
}

namespace {
// How a drop of the row below goes, and when.
enum class Goes {
  Stays,
  WholeAfterAStep,        // its object, once it has been stepped
  WholeInTheFrameMade,    // its object, before its body was ever made
  ColliderThenObject,     // its collider, a step later its object
  ColliderOnly,           // its collider; the body falls on alone
  BodyOnly,               // its body; the collider stays, static
};
struct RowCase {
  const char* name;
  std::vector<Goes> pattern;  // repeated along a row of 24 drops
};
}  // namespace

// Drops leave the world in every way at once, in the middle of a row: the ones
// left keep falling, are found where they are, and the counts follow.
TEST(Bodies2D, DropsLeavingInAnyOrderLeaveTheRestInPlay) {
  const RowCase cases[] = {
      {"every other whole", {Goes::Stays, Goes::WholeAfterAStep}},
      {"all but the last", {Goes::WholeAfterAStep, Goes::WholeAfterAStep, Goes::WholeAfterAStep, Goes::Stays}},
      {"mixed",
       {Goes::WholeInTheFrameMade, Goes::Stays, Goes::ColliderThenObject, Goes::ColliderOnly, Goes::BodyOnly,
        Goes::WholeAfterAStep, Goes::Stays}},
  };
  for (const RowCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    testing_support::TestEngine t;
    auto* physics = Physics2DSystem::Current();
    ASSERT_NE(physics, nullptr);
    const int kDrops = 24;
    std::vector<GameObject*> drops;
    std::vector<Goes> fate;
    for (int i = 0; i < kDrops; ++i) {
      GameObject* go = Make("Drop" + std::to_string(i), Vector2(2.0f * static_cast<float>(i), 10.0f));
      AddBody(go);
      AddCircle(go, 0.2f);
      drops.push_back(go);
      fate.push_back(tc.pattern[static_cast<size_t>(i) % tc.pattern.size()]);
    }
    for (int i = 0; i < kDrops; ++i)
      if (fate[i] == Goes::WholeInTheFrameMade) Destroy(drops[i]);
    t.Step();
    for (int i = 0; i < kDrops; ++i) {
      GameObject* go = drops[i];
      if (fate[i] == Goes::WholeAfterAStep) Destroy(go);
      if (fate[i] == Goes::ColliderThenObject || fate[i] == Goes::ColliderOnly) Destroy(go->GetComponent<CircleCollider2D>());
      if (fate[i] == Goes::BodyOnly) Destroy(go->GetComponent<Rigidbody2D>());
    }
    t.Step();
    for (int i = 0; i < kDrops; ++i)
      if (fate[i] == Goes::ColliderThenObject) Destroy(drops[i]);
    t.Step();
    size_t bodies = 0, colliders = 0;
    for (int i = 0; i < kDrops; ++i) {
      const Goes f = fate[i];
      const bool objectLeft = f == Goes::Stays || f == Goes::ColliderOnly || f == Goes::BodyOnly;
      bodies += objectLeft && f != Goes::BodyOnly;
      colliders += objectLeft && f != Goes::ColliderOnly;
    }
    EXPECT_EQ(physics->bodyCount(), bodies);
    EXPECT_EQ(physics->colliderCount(), colliders);
    std::vector<float> before(kDrops, 0.0f);
    for (int i = 0; i < kDrops; ++i)
      if (fate[i] == Goes::Stays || fate[i] == Goes::ColliderOnly || fate[i] == Goes::BodyOnly)
        before[i] = drops[i]->transform()->position().y;
    t.Step(20);
    for (int i = 0; i < kDrops; ++i) {
      SCOPED_TRACE(i);
      const Goes f = fate[i];
      const float x = 2.0f * static_cast<float>(i);
      if (f == Goes::Stays || f == Goes::ColliderOnly) {
        const float y = drops[i]->transform()->position().y;
        EXPECT_LT(y, before[i] - 0.5f);  // still falling with the world
        EXPECT_EQ(Physics2D::OverlapPoint(Vector2(x, y)) != nullptr, f == Goes::Stays);
      } else if (f == Goes::BodyOnly) {
        // Its collider stays where the body left it, now static.
        EXPECT_EQ(drops[i]->transform()->position().y, before[i]);
        EXPECT_NE(Physics2D::OverlapPoint(Vector2(x, before[i])), nullptr);
      } else {
        for (float y = 0.0f; y <= 10.5f; y += 0.25f) ASSERT_EQ(Physics2D::OverlapPoint(Vector2(x, y)), nullptr);
      }
    }
  }
}
