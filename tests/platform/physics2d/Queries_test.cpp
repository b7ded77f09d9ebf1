// Ray casts, overlap queries and the picking ray of the pointer events.
#include <gtest/gtest.h>

#include "Physics2DTestUtil.h"
#include "platform/physics2d/EdgeCollider2D.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace physics2d_test;

namespace {

// No Rigidbody2D is added, so the collider is static. The box is centred on `at`, which puts its
// faces half of `size` away; the expected distances below rest on that.
GameObject* StaticBox(const char* name, Vector2 at, Vector2 size = {1.0f, 1.0f}, int layer = 0, bool trigger = false) {
  GameObject* go = Make(name, at);
  go->layer = layer;
  AddBox(go, size, trigger);
  return go;
}

// Keeps the order of the hits, so comparing the names checks sorting as well as membership. A hit
// whose collider is gone becomes "-".
std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
  std::vector<std::string> out;
  for (auto& h : hits) out.push_back(h.collider ? h.collider->gameObject()->name : "-");
  return out;
}

// Unlike the version for hits, this one has no "-" fallback: each collider in the list must be
// alive.
std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
  std::vector<std::string> out;
  for (auto* c : cs) out.push_back(c->gameObject()->name);
  return out;
}

}  // namespace

TEST(Queries2D, RayStartingInsideABoxReportsItAtDistanceZero) {
  testing_support::TestEngine t;
  StaticBox("Inner", Vector2(0.0f, 0.0f), Vector2(2.0f, 2.0f));
  StaticBox("Far", Vector2(5.0f, 0.0f));

  // Inner spans -1 to 1 on both axes, so the origin (0.2, 0.1) lies inside it.
  RaycastHit2D hit = Physics2D::Raycast(Vector2(0.2f, 0.1f), Vector2(1.0f, 0.0f), 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject()->name, "Inner");
  EXPECT_EQ(hit.distance, 0.0f);
  EXPECT_EQ(hit.fraction, 0.0f);
  EXPECT_EQ(hit.point, Vector2(0.2f, 0.1f));
  // No surface is crossed at the start, so the normal is the ray direction reversed and the point
  // is the origin itself.
  EXPECT_EQ(hit.normal, Vector2(-1.0f, 0.0f));
  EXPECT_EQ(Names(Physics2D::RaycastAll(Vector2(0.2f, 0.1f), Vector2(1.0f, 0.0f), 10.0f)),
            (std::vector<std::string>{"Inner", "Far"}));

  // With the option off the box around the origin is not seen at all.
  Physics2D::SetQueriesStartInColliders(false);
  // Inner is skipped entirely; the face at x = 1, where the ray leaves it, gives no hit either.
  hit = Physics2D::Raycast(Vector2(0.2f, 0.1f), Vector2(1.0f, 0.0f), 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject()->name, "Far");
  // Far's left face is at 5 - 0.5 = 4.5, and the ray starts at x = 0.2, which leaves 4.3.
  EXPECT_NEAR(hit.distance, 4.3f, 1e-4f);
}

TEST(Queries2D, RaycastAllIsSortedByDistanceAndFiltered) {
  testing_support::TestEngine t;
  // Made out of order on purpose.
  StaticBox("Six", Vector2(6.0f, 0.0f));
  StaticBox("Two", Vector2(2.0f, 0.0f));
  StaticBox("Four", Vector2(4.0f, 0.0f), {1.0f, 1.0f}, 8);
  // Spans y from 2.5 to 3.5, so a ray along y = 0 passes below it.
  StaticBox("Above", Vector2(3.0f, 3.0f));

  // The direction is normalised by the query.
  auto hits = Physics2D::RaycastAll(Vector2(0.0f, 0.0f), Vector2(5.0f, 0.0f), 20.0f);
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Two", "Four", "Six"}));
  // Left faces of the unit boxes: 2 - 0.5, 4 - 0.5 and 6 - 0.5.
  const float expected[] = {1.5f, 3.5f, 5.5f};
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_NEAR(hits[i].distance, expected[i], 1e-4f);
    // The fraction is the distance over the maximum distance, not over the length of the direction
    // given: 1.5 / 20 = 0.075 for Two.
    EXPECT_NEAR(hits[i].fraction, expected[i] / 20.0f, 1e-5f);
    EXPECT_NEAR(hits[i].point.x, expected[i], 1e-4f);
    EXPECT_EQ(hits[i].normal, Vector2(-1.0f, 0.0f));
    EXPECT_EQ(hits[i].transform.get(), hits[i].collider->transform());
  }
  EXPECT_EQ(Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f)).collider->gameObject()->name, "Two");

  struct Case {
    const char* name;
    float distance;
    uint32_t mask;
    std::vector<std::string> want;
  };
  // A mask has one bit per layer, so 1u << 8 selects Four alone and its complement drops only
  // Four. The short ray ends at 3, past Two's face at 1.5 but before Four's at 3.5.
  const Case cases[] = {
      {"short ray", 3.0f, Physics2D::AllLayers, {"Two"}},
      {"layer 8 left out", 20.0f, ~(1u << 8), {"Two", "Six"}},
      {"only layer 8", 20.0f, 1u << 8, {"Four"}},
      {"infinite", Mathf::Infinity, Physics2D::DefaultRaycastLayers, {"Two", "Four", "Six"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Names(Physics2D::RaycastAll(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), c.distance, c.mask)), c.want);
  }
  EXPECT_FALSE(Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(-1.0f, 0.0f), 20.0f));
}

TEST(Queries2D, TriggersAreSeenOnlyWhileQueriesHitTriggers) {
  testing_support::TestEngine t;
  StaticBox("Sensor", Vector2(2.0f, 0.0f), {1.0f, 1.0f}, 0, true);
  StaticBox("Wall", Vector2(4.0f, 0.0f));
  // Sensor's face at 1.5 comes before Wall's at 3.5, so the trigger hides the wall until triggers
  // are left out.
  EXPECT_EQ(Physics2D::Raycast(Vector2(), Vector2(1.0f, 0.0f)).collider->gameObject()->name, "Sensor");
  EXPECT_EQ(Physics2D::OverlapPoint(Vector2(2.0f, 0.0f))->gameObject()->name, "Sensor");
  Physics2D::SetQueriesHitTriggers(false);
  EXPECT_EQ(Physics2D::Raycast(Vector2(), Vector2(1.0f, 0.0f)).collider->gameObject()->name, "Wall");
  EXPECT_EQ(Physics2D::OverlapPoint(Vector2(2.0f, 0.0f)), nullptr);
}

TEST(Queries2D, OverlapQueriesFindShapesByArea) {
  testing_support::TestEngine t;
  GameObject* back = StaticBox("Back", Vector2(0.0f, 0.0f), {2.0f, 2.0f});
  // Only z changes. Back was made first but now lies behind Front at z = 0, so creation order
  // cannot explain the sorted lists below.
  back->transform()->SetPosition(Vector3(0.0f, 0.0f, 5.0f));
  StaticBox("Front", Vector2(0.5f, 0.0f), {1.0f, 1.0f});
  GameObject* ring = Make("Ring", Vector2(4.0f, 0.0f));
  AddCircle(ring, 0.5f);
  GameObject* line = Make("Line", Vector2(0.0f, -3.0f));
  line->AddComponent<EdgeCollider2D>()->SetPoints({{-1.0f, 0.0f}, {1.0f, 0.0f}});
  GameObject* tilted = Make("Tilted", Vector2(0.0f, 4.0f));
  tilted->transform()->SetEulerAngles(Vector3(0.0f, 0.0f, 45.0f));
  AddBox(tilted, Vector2(1.0f, 1.0f));

  // Lists come in order of world z.
  EXPECT_EQ(Names(Physics2D::OverlapPointAll(Vector2(0.6f, 0.0f))), (std::vector<std::string>{"Front", "Back"}));
  EXPECT_EQ(Physics2D::OverlapPoint(Vector2(0.6f, 0.0f))->gameObject()->name, "Front");
  EXPECT_EQ(Physics2D::OverlapPoint(Vector2(2.5f, 0.0f)), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint(Vector2(4.45f, 0.0f))->gameObject()->name, "Ring");
  // The point is 0.45 off the centre on both axes, about 0.64 away. That is inside the circle's
  // bounding square but beyond its radius of 0.5, so the exact shape must be tested.
  EXPECT_EQ(Physics2D::OverlapPoint(Vector2(4.45f, 0.45f)), nullptr);  // outside the circle's round
  // An edge has no inside, but areas touch it.
  EXPECT_EQ(Physics2D::OverlapPoint(Vector2(0.0f, -3.0f)), nullptr);
  // The centre is 0.2 below the edge, within the radius of 0.3.
  EXPECT_EQ(Physics2D::OverlapCircle(Vector2(0.0f, -3.2f), 0.3f)->gameObject()->name, "Line");
  // The circle covers x from 0.95 to 3.55, just reaching the right faces of Back and Front at 1
  // and Ring's left side at 3.5.
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll(Vector2(2.25f, 0.0f), 1.3f)),
            (std::vector<std::string>{"Front", "Ring", "Back"}));
  // A box turned by 45 degrees reaches 0.707 along the axes.
  EXPECT_EQ(Physics2D::OverlapBox(Vector2(0.0f, 4.0f + 0.65f), Vector2(0.05f, 0.05f), 0.0f)->gameObject()->name,
            "Tilted");
  // An unturned box would contain this point, 0.45 off the centre on both axes. Turned, the box
  // only covers offsets whose absolute x and y add up to at most 0.707, and here they add up to
  // 0.9.
  EXPECT_EQ(Physics2D::OverlapBox(Vector2(0.45f, 4.45f), Vector2(0.05f, 0.05f), 0.0f), nullptr);
  // The area overlaps three shapes, as the next check shows, but none of them is on layer 3.
  EXPECT_EQ(Physics2D::OverlapBox(Vector2(2.5f, 0.0f), Vector2(4.0f, 0.2f), 0.0f, 1u << 3), nullptr);
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll(Vector2(2.5f, 0.0f), Vector2(4.0f, 0.2f), 0.0f)),
            (std::vector<std::string>{"Front", "Ring", "Back"}));
  // Turned by 90 degrees, the area covers x from 2.4 to 2.6 and y from -2 to 2, which fits in the
  // gap between Front and Ring.
  EXPECT_TRUE(Physics2D::OverlapBoxAll(Vector2(2.5f, 0.0f), Vector2(4.0f, 0.2f), 90.0f).empty());
}

TEST(Queries2D, RayIntersectionPicksCollidersInTheirOwnPlanesNearestFirst) {
  testing_support::TestEngine t;
  GameObject* far = StaticBox("Far", Vector2(0.0f, 0.0f), {2.0f, 2.0f});
  far->transform()->SetPosition(Vector3(0.0f, 0.0f, 5.0f));
  GameObject* near = StaticBox("Near", Vector2(0.0f, 0.0f), {2.0f, 2.0f});
  GameObject* pin = Make("Pin", Vector2(3.0f, 0.0f));
  Rigidbody2D* pinBody = AddBody(pin, RigidbodyType2D::Kinematic);
  AddBox(pin, Vector2(1.0f, 1.0f), true);  // a touch area
  pin->layer = 9;

  // Far was made before Near, so the order of the hits must come from distance along the ray. Pin
  // starts at x = 2.5 and is missed.
  auto hits = Physics2D::GetRayIntersectionAll(Ray(Vector3(0.5f, 0.5f, -10.0f), Vector3(0.0f, 0.0f, 1.0f)),
                                               Mathf::Infinity, Physics2D::AllLayers);
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Near", "Far"}));
  // The ray starts at z = -10, so the planes at z = 0 and z = 5 are 10 and 15 away.
  EXPECT_NEAR(hits[0].distance, 10.0f, 1e-4f);
  EXPECT_NEAR(hits[1].distance, 15.0f, 1e-4f);
  EXPECT_EQ(hits[0].point, Vector2(0.5f, 0.5f));
  EXPECT_EQ(near->GetComponent<BoxCollider2D>(), hits[0].collider.get());

  // A slanted ray meets each plane at its own point.
  // It passes beside Near (x = -1.2 at z = 0) and into Far (x = 0.8 at z = 5, 16.16 along the ray).
  const Ray slanted(Vector3(-5.2f, 0.0f, -10.0f), Vector3(0.4f, 0.0f, 1.0f));
  EXPECT_EQ(Names(Physics2D::GetRayIntersectionAll(slanted, 100.0f, Physics2D::AllLayers)),
            (std::vector<std::string>{"Far"}));
  // The limit is measured along the ray, not along z: Far's plane is only 15 away in z, yet 16.16
  // along the slant, so 16 falls short.
  EXPECT_TRUE(Physics2D::GetRayIntersectionAll(slanted, 16.0f, Physics2D::AllLayers).empty());

  auto onPin = Physics2D::GetRayIntersectionAll(Ray(Vector3(3.2f, 0.0f, -1.0f), Vector3(0.0f, 0.0f, 1.0f)), 50.0f,
                                                1u << 9);
  ASSERT_EQ(onPin.size(), 1u);
  // A hit on a collider with a body also carries that body.
  EXPECT_EQ(onPin[0].rigidbody.get(), pinBody);
  EXPECT_EQ(onPin[0].transform.get(), pin->transform());
}

TEST(Queries2D, NewCollidersAreQueryableAtOnceAndHitsForgetDestroyedOnes) {
  testing_support::TestEngine t;
  GameObject* box = StaticBox("Fresh", Vector2(2.0f, 0.0f));
  // No step has run since the box was made, so the query itself must see new colliders.
  RaycastHit2D hit = Physics2D::Raycast(Vector2(), Vector2(1.0f, 0.0f));
  ASSERT_TRUE(hit);
  Destroy(box);
  t.Step();
  // This is the hit stored before the box was destroyed. It turns false by itself, so a hit kept
  // across steps must be tested again before its collider is used.
  EXPECT_FALSE(hit);
  EXPECT_FALSE(Physics2D::Raycast(Vector2(), Vector2(1.0f, 0.0f)));
}
