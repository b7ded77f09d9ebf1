// Joints: distance (rod and rope), hinge with limits, fixed; switched off and
// on, and letting go when the connected body goes.
#include <gtest/gtest.h>

#include "Physics2DTestUtil.h"
#include "platform/physics2d/DistanceJoint2D.h"
#include "platform/physics2d/FixedJoint2D.h"
#include "platform/physics2d/HingeJoint2D.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace physics2d_test;

// Hangs or welds bodies with joints, lets gravity act for a number of steps and judges each joint
// by where the bodies end up. A joint sits on the moving object and ties it to the body given to
// SetConnectedBody, or to a point of the world when none is given. The checks allow small
// tolerances, and the tests that release a joint first make sure it was connected.
TEST(Joints2D, DistanceJointHoldsAtItsDistanceAndLetsGoWhenDisabled) {
  testing_support::TestEngine t;
  GameObject* holder = Make("Holder", Vector2(0.0f, 5.0f));
  Rigidbody2D* holderBody = AddBody(holder, RigidbodyType2D::Static);
  GameObject* weight = Make("Weight", Vector2(1.0f, 3.0f));
  AddBody(weight);
  AddCircle(weight, 0.2f);
  auto* rod = weight->AddComponent<DistanceJoint2D>();
  // No distance is set, so the joint takes the present one: from (1, 3) to (0, 5) is the root of 1
  // + 4, about 2.236.
  rod->SetConnectedBody(holderBody);
  t.Step(100);
  EXPECT_TRUE(rod->isConnected());
  EXPECT_NEAR(rod->distance(), std::sqrt(5.0f), 1e-4f);  // measured when it connected
  auto gap = [&] { return Vector2::Distance(weight->transform()->position(), holder->transform()->position()); };
  EXPECT_NEAR(gap(), std::sqrt(5.0f), 0.01f);
  EXPECT_LT(weight->transform()->position().x, 1.0f);  // swinging

  // Cut: it falls freely.
  rod->SetEnabled(false);
  // Checked before any step: disabling disconnects at once.
  EXPECT_FALSE(rod->isConnected());
  t.Step(50);
  // One second of free fall covers nearly 5 m, far more than the rod's 2.236 would allow.
  EXPECT_GT(gap(), 4.0f);
}

TEST(Joints2D, RopeOnlyStopsTheEndsFromPartingFurther) {
  testing_support::TestEngine t;
  GameObject* weight = Make("Weight", Vector2(0.0f, 4.0f));
  AddBody(weight);
  AddCircle(weight, 0.2f);
  auto* rope = weight->AddComponent<DistanceJoint2D>();
  // Both automatic settings are turned off in favour of given values: the rope is 3 long, while
  // the weight starts only 1 below the anchor.
  rope->SetAutoConfigureConnectedAnchor(false);
  rope->SetConnectedAnchor(Vector2(0.0f, 5.0f));  // a point of the world
  rope->SetAutoConfigureDistance(false);
  rope->SetDistance(3.0f);
  rope->SetMaxDistanceOnly(true);
  t.Step(10);
  EXPECT_LT(weight->transform()->position().y, 3.9f);  // slack: falling
  t.Step(100);
  // The anchor's height of 5 less the rope's 3.
  EXPECT_NEAR(weight->transform()->position().y, 2.0f, 0.02f);  // taut
}

TEST(Joints2D, HingeTurnsAboutItsAnchorWithinItsLimits) {
  struct Case {
    const char* name;
    bool limits;
  };
  for (const Case& c : {Case{"limited", true}, Case{"free", false}}) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    // A plank 2 m long hinged to the world at its left end.
    GameObject* plank = Make("Plank", Vector2(1.0f, 0.0f));
    AddBody(plank);
    AddBox(plank, Vector2(2.0f, 0.2f));
    auto* hinge = plank->AddComponent<HingeJoint2D>();
    // In the plank's own space: its centre is at x 1, so the hinge sits at the world's origin.
    hinge->SetAnchor(Vector2(-1.0f, 0.0f));
    JointAngleLimits2D limits;
    limits.min = -30.0f;
    limits.max = 30.0f;
    hinge->SetLimits(limits);
    // The limits are set in both cases; only this switch differs.
    hinge->SetUseLimits(c.limits);
    t.Step(100);
    // The pivot stays where it was.
    const Vector3 pivot = plank->transform()->TransformPoint(Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(pivot.x, 0.0f, 0.01f);
    EXPECT_NEAR(pivot.y, 0.0f, 0.01f);
    if (c.limits) {
      // Gravity pulls the right end down, a negative turn, until the lower limit stops it.
      EXPECT_NEAR(hinge->jointAngle(), -30.0f, 1.0f);
    } else {
      EXPECT_LT(hinge->jointAngle(), -45.0f);
    }
  }
}

TEST(Joints2D, FixedJointKeepsTheRelativePose) {
  testing_support::TestEngine t;
  MakeFloor(0.0f);
  GameObject* a = Make("A", Vector2(0.0f, 3.0f));
  Rigidbody2D* bodyA = AddBody(a);
  AddBox(a, Vector2(1.0f, 1.0f));
  GameObject* b = Make("B", Vector2(1.5f, 3.5f));
  AddBody(b);
  AddCircle(b, 0.25f);
  auto* weld = b->AddComponent<FixedJoint2D>();
  weld->SetConnectedBody(bodyA);
  t.Step(150);
  // Measured in A's space, so the pair may tumble together without failing the test.
  const Vector3 rel = a->transform()->InverseTransformPoint(b->transform()->position());
  EXPECT_NEAR(rel.x, 1.5f, 0.02f);
  EXPECT_NEAR(rel.y, 0.5f, 0.02f);
  // Without this, a pair that never moved would pass too.
  EXPECT_LT(a->transform()->position().y, 2.0f);  // they fell together
}

TEST(Joints2D, JointLetsGoWhenTheConnectedBodyIsDestroyed) {
  testing_support::TestEngine t;
  GameObject* holder = Make("Holder", Vector2(0.0f, 5.0f));
  Rigidbody2D* holderBody = AddBody(holder, RigidbodyType2D::Kinematic);
  GameObject* weight = Make("Weight", Vector2(0.0f, 3.0f));
  AddBody(weight);
  AddCircle(weight, 0.2f);
  auto* rod = weight->AddComponent<DistanceJoint2D>();
  rod->SetConnectedBody(holderBody);
  t.Step(20);
  ASSERT_TRUE(rod->isConnected());
  Destroy(holder);
  t.Step(30);
  EXPECT_FALSE(rod->isConnected());
  // The rod would have kept the weight at 3, so being below 2 shows that it really fell.
  EXPECT_LT(weight->transform()->position().y, 2.0f);
}
