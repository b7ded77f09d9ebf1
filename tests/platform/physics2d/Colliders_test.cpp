// Colliders: shapes rebuilt when they or their pose change, which body they
// belong to, convex splitting, layers and the collision matrix, materials,
// and the serialised field names.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Physics2DTestUtil.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics2d/ConvexDecomposition.h"
#include "platform/physics2d/DistanceJoint2D.h"
#include "platform/physics2d/FixedJoint2D.h"
#include "platform/physics2d/HingeJoint2D.h"
#include "platform/physics2d/EdgeCollider2D.h"
#include "platform/physics2d/PhysicsMaterial2D.h"
#include "platform/physics2d/Physics2DSystem.h"
#include "platform/physics2d/PolygonCollider2D.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace physics2d_test;

namespace {

// Checks how colliders become simulated shapes and stay in step with their fields, pose, owning
// body, layer and material. The usual pattern is to build objects, change something, run t.Step()
// and then compare the collider's own answers with world queries or with where bodies come to
// rest. The step matters: shape counts and attached bodies are read after it, since pending
// changes are applied there. ExpectBounds compares the world-space box of a collider by centre and
// full size, not half extents. Tests that need project settings or assets write them to a
// temporary resource folder before the engine starts.
void ExpectBounds(const Collider2D* c, Vector2 center, Vector2 size, float tolerance = 0.03f) {
  const Bounds b = c->bounds();
  EXPECT_NEAR(b.center.x, center.x, tolerance);
  EXPECT_NEAR(b.center.y, center.y, tolerance);
  EXPECT_NEAR(b.size().x, size.x, tolerance);
  EXPECT_NEAR(b.size().y, size.y, tolerance);
}

}  // namespace

TEST(Colliders2D, AChildColliderMovedRelativeToItsBodyIsRebuilt) {
  testing_support::TestEngine t;
  // Without gravity the cart stays at (1, 0), so the world positions in the table hold for each
  // row.
  Physics2D::SetGravity(Vector2());
  GameObject* cart = Make("Cart", Vector2(1.0f, 0.0f));
  Rigidbody2D* rb = AddBody(cart);
  GameObject* bumper = Make("Bumper", Vector2(1.0f, 0.0f));
  // Passing true keeps the world position: the bumper stays at x = 1 with a local position of 0.
  // Keeping the local position instead would put it at x = 2 and fail the first bounds check.
  bumper->transform()->SetParent(cart->transform(), true);
  BoxCollider2D* box = AddBox(bumper, Vector2(2.0f, 0.5f));
  t.Step();
  EXPECT_EQ(box->attachedRigidbody(), rb);
  ExpectBounds(box, Vector2(1.0f, 0.0f), Vector2(2.0f, 0.5f));

  struct Case {
    const char* name;
    // The pose is relative to the cart at x = 1. In "moved", 1 + 3 gives centre 4, and the half
    // width of 1 covers 3 to 5, so 4.9 is inside and 2.5 is not. In "scaled", the 2 by 0.5 box
    // becomes 2 * 2 by 0.5 * 3, that is 4 by 1.5.
    Vector3 localPosition;
    float localAngle;
    Vector3 localScale;
    Vector2 center, size;
    // World points close to the expected border, so a shape left in its former pose fails at least
    // one of the checks in the loop.
    Vector2 inside, outside;
  };
  const Case cases[] = {
      {"moved", {3.0f, 0.0f, 0.0f}, 0.0f, {1, 1, 1}, {4.0f, 0.0f}, {2.0f, 0.5f}, {4.9f, 0.0f}, {2.5f, 0.0f}},
      {"turned", {0.0f, 0.0f, 0.0f}, 90.0f, {1, 1, 1}, {1.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.9f}, {1.9f, 0.0f}},
      {"scaled", {0.0f, 0.0f, 0.0f}, 0.0f, {2, 3, 1}, {1.0f, 0.0f}, {4.0f, 1.5f}, {2.9f, 0.7f}, {3.1f, 0.0f}},
      {"mirrored", {0.0f, 0.0f, 0.0f}, 0.0f, {-1, 1, 1}, {1.0f, 0.0f}, {2.0f, 0.5f}, {0.1f, 0.0f}, {2.1f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Position, angle and scale are all set for each row, so nothing carries over from the row
    // before.
    bumper->transform()->SetLocalPosition(c.localPosition);
    bumper->transform()->SetLocalEulerAngles(Vector3(0.0f, 0.0f, c.localAngle));
    bumper->transform()->SetLocalScale(c.localScale);
    t.Step();
    // A rebuild has to replace the old shape; a count of 2 would mean the former one was left on
    // the body.
    EXPECT_EQ(box->shapeCount(), 1);
    ExpectBounds(box, c.center, c.size);
    EXPECT_TRUE(box->OverlapPoint(c.inside));
    EXPECT_FALSE(box->OverlapPoint(c.outside));
    // Asks the world rather than the collider, which shows that the rebuilt shape is also found by
    // queries.
    EXPECT_EQ(Physics2D::OverlapPoint(c.inside), box);
    EXPECT_NEAR(cart->transform()->position().x, 1.0f, 1e-5f);  // the body stays put
  }
}

TEST(Colliders2D, MirroredPolygonKeepsItsAreaWithTheWindingFixed) {
  testing_support::TestEngine t;
  GameObject* go = Make("Ramp", Vector2(0.0f, 0.0f));
  auto* poly = go->AddComponent<PolygonCollider2D>();
  // The slanted edge is x / 2 + y = 1. The point (0.5, 0.2) gives 0.45 and so lies inside.
  poly->SetPoints({{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 1.0f}});
  t.Step();
  EXPECT_TRUE(poly->OverlapPoint(Vector2(0.5f, 0.2f)));
  // One negative factor reverses the order of the corners from counter-clockwise to clockwise, so
  // the outline cannot be used in its given order.
  go->transform()->SetLocalScale(Vector3(-1.0f, 1.0f, 1.0f));
  t.Step();
  EXPECT_EQ(poly->shapeCount(), 1);
  EXPECT_TRUE(poly->OverlapPoint(Vector2(-0.5f, 0.2f)));
  EXPECT_FALSE(poly->OverlapPoint(Vector2(0.5f, 0.2f)));
  // Two negative factors amount to a half turn and keep the winding. The corners are now (0, 0),
  // (-2, 0) and (0, -2).
  go->transform()->SetLocalScale(Vector3(-1.0f, -2.0f, 1.0f));
  t.Step();
  // This point lies exactly on the slanted edge, as 0.5 + 1.5 = 2, so the check also relies on the
  // border counting as inside.
  EXPECT_TRUE(poly->OverlapPoint(Vector2(-0.5f, -1.5f)));
}

TEST(Colliders2D, ShapeFieldsRebuildBeforeTheNextStep) {
  testing_support::TestEngine t;
  GameObject* go = Make("Thing", Vector2(0.0f, 0.0f));
  BoxCollider2D* box = AddBox(go, Vector2(1.0f, 1.0f));
  // No step has run yet: a collider that was just added must already give its bounds.
  ExpectBounds(box, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
  box->SetSize(Vector2(4.0f, 2.0f));
  box->SetOffset(Vector2(1.0f, 0.0f));
  t.Step();
  ExpectBounds(box, Vector2(1.0f, 0.0f), Vector2(4.0f, 2.0f));
  // The radius grows the box on both sides of each axis: 4 + 2 * 0.5 = 5 and 2 + 2 * 0.5 = 3.
  box->SetEdgeRadius(0.5f);
  t.Step();
  ExpectBounds(box, Vector2(1.0f, 0.0f), Vector2(5.0f, 3.0f));

  CircleCollider2D* circle = AddCircle(Make("Ball", Vector2(5.0f, 0.0f)), 0.5f);
  circle->SetRadius(2.0f);
  t.Step();
  ExpectBounds(circle, Vector2(5.0f, 0.0f), Vector2(4.0f, 4.0f), 1e-3f);

  auto* capsule = Make("Pill", Vector2(-5.0f, 0.0f))->AddComponent<CapsuleCollider2D>();
  capsule->SetSize(Vector2(0.5f, 2.0f));
  t.Step();
  ExpectBounds(capsule, Vector2(-5.0f, 0.0f), Vector2(0.5f, 2.0f));
  // The caps have radius 0.25 and the upper one is centred at y = 0.75. At y = 0.95 it reaches
  // only sqrt(0.0625 - 0.04) = 0.15 sideways, so a point 0.23 off the axis is outside there but
  // inside at y = 0.
  EXPECT_TRUE(capsule->OverlapPoint(Vector2(-5.0f, 0.95f)));
  EXPECT_FALSE(capsule->OverlapPoint(Vector2(-4.77f, 0.95f)));  // the rounded end
  EXPECT_TRUE(capsule->OverlapPoint(Vector2(-4.77f, 0.0f)));
  // The length now runs along x and is 0.5, against a width of 2.
  capsule->SetDirection(CapsuleDirection2D::Horizontal);
  t.Step();
  // Not longer than wide across its length now: a circle of the larger side.
  ExpectBounds(capsule, Vector2(-5.0f, 0.0f), Vector2(2.0f, 2.0f));
}

// Ownership is worked out again when a body appears on the object or above it, when one goes away,
// and when the object gets a new parent.
TEST(Colliders2D, CollidersFollowTheNearestBodyAboveThem) {
  testing_support::TestEngine t;
  Physics2D::SetGravity(Vector2());
  GameObject* holder = Make("Holder", Vector2(0.0f, 0.0f));
  GameObject* part = Make("Part", Vector2(0.0f, 0.0f));
  part->transform()->SetParent(holder->transform(), true);
  BoxCollider2D* box = AddBox(part, Vector2(1.0f, 1.0f));
  t.Step();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);  // static

  Rigidbody2D* outer = AddBody(holder, RigidbodyType2D::Kinematic);
  t.Step();
  EXPECT_EQ(box->attachedRigidbody(), outer);
  outer->SetVelocity(Vector2(1.0f, 0.0f));
  t.Step(10);
  // Ten steps of 0.02 s at 1 unit per second carry the collider 0.2 along with its body.
  EXPECT_NEAR(box->bounds().center.x, 0.2f, 1e-4f);

  Rigidbody2D* inner = AddBody(part, RigidbodyType2D::Kinematic);
  t.Step();
  EXPECT_EQ(box->attachedRigidbody(), inner);
  // The collider outlives its body and has to fall back to the next one up the hierarchy, not
  // become static.
  Destroy(inner);
  t.Step();
  EXPECT_EQ(box->attachedRigidbody(), outer);

  GameObject* other = Make("Other", Vector2(10.0f, 0.0f));
  Rigidbody2D* otherBody = AddBody(other, RigidbodyType2D::Kinematic);
  part->transform()->SetParent(other->transform(), true);
  t.Step();
  EXPECT_EQ(box->attachedRigidbody(), otherBody);
  // The counts show that the collider left the old body's list and is not registered with both.
  EXPECT_EQ(outer->attachedColliderCount(), 0);
  EXPECT_EQ(otherBody->attachedColliderCount(), 1);
}

TEST(Colliders2D, ConcaveOutlinesSplitIntoConvexPiecesOfAtMostEight) {
  // A "U": the notch between the arms is outside.
  const std::vector<Vector2> u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  // A 20-sided disc, clockwise.
  std::vector<Vector2> disc;
  for (int i = 0; i < 20; ++i) {
    // The minus sign makes the corners run clockwise, 18 degrees apart, so the splitter is also
    // given an outline wound the other way from the U.
    const float a = -static_cast<float>(i) * Mathf::PI * 2.0f / 20.0f;
    disc.emplace_back(std::cos(a), std::sin(a));
  }
  for (const auto& outline : {u, disc}) {
    auto pieces = DecomposeConvex(outline, 8);
    ASSERT_FALSE(pieces.empty());
    for (auto& p : pieces) {
      EXPECT_LE(p.size(), 8u);
      EXPECT_GE(p.size(), 3u);
    }
  }
  // Neighbouring pieces share two corners, so n pieces of eight cover at most 6n + 2 corners. Two
  // reach 14 and three reach 20, which makes three the fewest possible for this disc.
  EXPECT_LE(DecomposeConvex(disc, 8).size(), 3u);

  testing_support::TestEngine t;
  GameObject* go = Make("Cup", Vector2(0.0f, 0.0f));
  auto* poly = go->AddComponent<PolygonCollider2D>();
  poly->SetPoints(u);
  t.Step();
  // The three points tested as inside below cannot see one another without crossing the notch, so
  // no convex piece holds two of them and at least three pieces are needed.
  EXPECT_GE(poly->shapeCount(), 3);
  EXPECT_TRUE(poly->OverlapPoint(Vector2(0.5f, 2.5f)));
  EXPECT_TRUE(poly->OverlapPoint(Vector2(2.5f, 2.5f)));
  EXPECT_TRUE(poly->OverlapPoint(Vector2(1.5f, 0.5f)));
  // A single hull around the outline would fill the notch and fail here.
  EXPECT_FALSE(poly->OverlapPoint(Vector2(1.5f, 2.0f)));
  // A ball dropped into the notch stays in it.
  GameObject* ball = Make("Ball", Vector2(1.5f, 4.0f));
  AddBody(ball);
  AddCircle(ball, 0.3f);
  t.Step(100);
  // The notch floor is at y = 1 and the ball's radius is 0.3, so its centre rests at 1.3.
  EXPECT_NEAR(ball->transform()->position().y, 1.3f, 0.05f);

  // A bow tie crosses itself: its convex hull stands in.
  auto bow = DecomposeConvex({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 8);
  // The four points are the corners of a 2 by 2 square, so the hull keeps all of them in one
  // piece.
  ASSERT_EQ(bow.size(), 1u);
  EXPECT_EQ(bow[0].size(), 4u);
  // Too few points: nothing.
  poly->SetPoints({{0, 0}, {1, 0}});
  t.Step(2);
  // The pieces of the earlier outline have to go as well, or the old cup would still collide.
  EXPECT_EQ(poly->shapeCount(), 0);
}

TEST(Colliders2D, ShapesTooSmallToSimulateAreLeftOutWithOneWarning) {
  testing_support::TestEngine t;
  // Must exist before the first step, because the warning it counts comes from building the shape.
  LogCapture cap;
  BoxCollider2D* flat = AddBox(Make("Flat", Vector2()), Vector2(1.0f, 0.0f));
  t.Step(3);
  // Changing a field asks for another build that fails in the same way, yet the count below stays
  // at one.
  flat->SetOffset(Vector2(0.5f, 0.0f));
  t.Step(3);
  EXPECT_EQ(flat->shapeCount(), 0);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(cap.Contains("too small or flat"));
  // Being left out is not final: once the size is usable the shape is built at the next step.
  flat->SetSize(Vector2(1.0f, 1.0f));
  t.Step();
  EXPECT_EQ(flat->shapeCount(), 1);
}

TEST(Colliders2D, EdgesCollideOnBothSides) {
  testing_support::TestEngine t;
  GameObject* shelf = Make("Shelf", Vector2(0.0f, 0.0f));
  shelf->AddComponent<EdgeCollider2D>()->SetPoints({{-2, 0}, {0, 0}, {2, 0.5f}});
  GameObject* above = Make("Above", Vector2(-1.0f, 1.0f));
  AddBody(above);
  AddCircle(above, 0.2f);
  GameObject* below = Make("Below", Vector2(-1.0f, -1.0f));
  // Negative gravity scale makes this ball fall upwards, so it meets the shelf from underneath.
  AddBody(below)->SetGravityScale(-1.0f);
  AddCircle(below, 0.2f);
  t.Step(100);
  EXPECT_NEAR(above->transform()->position().y, 0.2f, 0.03f);
  EXPECT_NEAR(below->transform()->position().y, -0.2f, 0.03f);
  // Three points make two segments, with one shape for each.
  EXPECT_EQ(shelf->GetComponent<EdgeCollider2D>()->shapeCount(), 2);
}

TEST(Colliders2D, CollisionMatrixFromProjectSettingsFiltersContactsAndTriggers) {
  TempResources res;
  // Written before the engine is built, since the engine gets its resource folder through the
  // options passed to its constructor.
  res.Write("ProjectSettings.json", R"({"layers": {"8": "Water", "9": "Ground", "10": "Ghost"},
                                        "ignoreCollisions": [["Water", "Ground"], ["Ghost", "Ground"]]})");
  testing_support::TestEngine t(res.Options());
  const int water = LayerMask::NameToLayer("Water"), ground = LayerMask::NameToLayer("Ground");
  const int ghost = LayerMask::NameToLayer("Ghost");
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(water, ground));
  // Layer 0 is in neither ignored pair, so objects left on it still land on the ground.
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, ground));

  GameObject* floor = MakeFloor(0.0f);
  floor->layer = ground;
  GameObject* zone = Make("Zone", Vector2(10.0f, 5.0f));
  zone->layer = ground;
  AddBox(zone, Vector2(2.0f, 2.0f), true);
  auto* zoneLog = zone->AddComponent<HookRecorder>();

  GameObject* drop = Make("Drop", Vector2(-2.0f, 1.0f));
  drop->layer = water;
  AddBody(drop);
  AddCircle(drop, 0.2f);
  GameObject* stone = Make("Stone", Vector2(2.0f, 1.0f));
  AddBody(stone);
  AddCircle(stone, 0.2f);
  GameObject* floater = Make("Floater", Vector2(10.0f, 5.0f));
  floater->layer = water;
  // A kinematic body at rest stays inside the zone for the whole test, which the last check
  // depends on.
  AddBody(floater, RigidbodyType2D::Kinematic);
  AddCircle(floater, 0.2f);
  t.Step(60);
  EXPECT_LT(drop->transform()->position().y, -1.0f);  // fell through
  EXPECT_NEAR(stone->transform()->position().y, 0.2f, 0.02f);
  // The matrix silences triggers as well as contacts: the floater overlaps the zone from the start
  // and no hook is called.
  EXPECT_TRUE(zoneLog->log.empty());

  // At run time: a layer change, and the matrix itself.
  stone->layer = ghost;
  t.Step(30);
  // The stone was already resting on the floor, so the new layer has to end a contact that exists,
  // not only prevent later ones.
  EXPECT_LT(stone->transform()->position().y, -0.5f);

  GameObject* pebble = Make("Pebble", Vector2(4.0f, 0.2f));
  AddBody(pebble);
  AddCircle(pebble, 0.2f);
  t.Step(30);
  // Asserted first, because the fall below proves something only if the pebble was held up before
  // the matrix changed.
  ASSERT_NEAR(pebble->transform()->position().y, 0.2f, 0.02f);
  Physics2D::IgnoreLayerCollision(0, ground, true);
  t.Step(30);
  EXPECT_LT(pebble->transform()->position().y, -0.5f);
  Physics2D::IgnoreLayerCollision(water, ground, false);
  t.Step();
  // Neither object moved, so the enter hook can only come from the matrix change, and it must come
  // once.
  EXPECT_EQ(zoneLog->count("TEnter:Floater"), 1);
}

TEST(Colliders2D, MaterialsSetFrictionAndBounceAndMayChangeLater) {
  TempResources res;
  res.Write("Physics/Bouncy.asset.json", R"({"$type": "PhysicsMaterial2D", "friction": 0.1, "bounciness": 1.0})");
  testing_support::TestEngine t(res.Options());
  auto* bouncy = Resources::Load<PhysicsMaterial2D>("Physics/Bouncy");
  ASSERT_NE(bouncy, nullptr);
  EXPECT_FLOAT_EQ(bouncy->friction, 0.1f);

  MakeFloor(0.0f);
  GameObject* ball = Make("Ball", Vector2(0.0f, 3.0f));
  AddBody(ball);
  CircleCollider2D* circle = AddCircle(ball, 0.25f);
  circle->SetSharedMaterial(bouncy);
  EXPECT_FLOAT_EQ(circle->bounciness(), 1.0f);
  float highest = 0.0f;
  bool landed = false;
  for (int i = 0; i < 150; ++i) {
    t.Step();
    const float y = ball->transform()->position().y;
    // The ball's radius is 0.25, so a centre below 0.3 means it has reached the floor. Heights
    // count only from then on; otherwise the drop from 3 would pass the check by itself.
    if (y < 0.3f) landed = true;
    if (landed) highest = std::max(highest, y);
  }
  EXPECT_GT(highest, 2.5f);  // back up near where it started

  // A body's material stands for colliders that have none; edits apply at the next step.
  GameObject* crate = Make("Crate", Vector2(5.0f, 0.25f));
  Rigidbody2D* rb = AddBody(crate);
  BoxCollider2D* box = AddBox(crate, Vector2(0.5f, 0.5f));
  rb->SetSharedMaterial(bouncy);
  EXPECT_FLOAT_EQ(box->friction(), 0.1f);
  bouncy->friction = 0.7f;
  // No step lies between the edit and this read: the getter looks at the shared material itself,
  // not at a copy.
  EXPECT_FLOAT_EQ(box->friction(), 0.7f);
  EXPECT_FLOAT_EQ(PhysicsMaterial2D().friction, 0.4f);
}

TEST(Colliders2D, MaterialEditsReachTheFixturesOfSleepingBodies) {
  // Nothing moves between these steps: the surface still follows the material
  // in every way it can be given to a collider.
  struct Case {
    const char* name;
    bool onBody;          // the material is the body's rather than the collider's
    bool setBeforeSleep;  // given before the body fell asleep (else while it sleeps)
  };
  const Case cases[] = {
      {"collider's, given before", false, true},
      {"collider's, given while asleep", false, false},
      {"body's, given before", true, true},
      {"body's, given while asleep", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempResources res;
    res.Write("Physics/Grip.asset.json", R"({"$type": "PhysicsMaterial2D", "friction": 0.1, "bounciness": 0.0})");
    testing_support::TestEngine t(res.Options());
    auto* grip = Resources::Load<PhysicsMaterial2D>("Physics/Grip");
    ASSERT_NE(grip, nullptr);
    GameObject* crate = Make("Crate", Vector2(0.0f, 3.0f));
    Rigidbody2D* rb = AddBody(crate);
    // With no gravity and no floor the crate hangs still, so no movement or contact can refresh
    // its fixture or wake it.
    rb->SetGravityScale(0.0f);
    BoxCollider2D* box = AddBox(crate, Vector2(0.5f, 0.5f));
    auto give = [&] {
      if (c.onBody)
        rb->SetSharedMaterial(grip);
      else
        box->SetSharedMaterial(grip);
    };
    if (c.setBeforeSleep) give();
    t.Step(2);
    // Put to sleep by hand, so the test does not depend on how long the engine waits before
    // resting a body.
    rb->Sleep();
    t.Step(2);
    if (!c.setBeforeSleep) give();
    t.Step();
    // Reads Box2D's own fixture, because the collider's getter would show the new friction even if
    // the fixture kept the old one. The fixture is recognised by the collider pointer in its user
    // data, and -1 means none was found, which fails both comparisons.
    auto fixtureFriction = [&] {
      for (b2Body* b = t.engine().GetSystem<Physics2DSystem>()->world().GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
          if (reinterpret_cast<Collider2D*>(f->GetUserData().pointer) == box) return f->GetFriction();
      return -1.0f;
    };
    EXPECT_FLOAT_EQ(fixtureFriction(), 0.1f);
    grip->friction = 0.7f;
    t.Step();
    // The new friction must arrive without waking the body, or an edit to a shared material would
    // stir resting objects.
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_FLOAT_EQ(fixtureFriction(), 0.7f);
  }
}

TEST(Colliders2D, SceneFilesUseTheSerialisedFieldNames) {
  TempResources res;
  res.Write("Physics/Slippery.asset.json", R"({"$type": "PhysicsMaterial2D", "friction": 0.0})");
  testing_support::TestEngine t(res.Options());
  const Json scene = Json::parse(R"({"objects": [
    {"id": 1, "name": "Pin", "transform": {"position": [1, 2, 0]},
     "components": [
       {"$type": "Rigidbody2D", "$id": 2, "bodyType": 1, "mass": 3, "gravityScale": 0.5, "drag": 0.25,
        "angularDrag": 0.5, "freezeRotation": true, "simulated": true},
       {"$type": "BoxCollider2D", "$id": 3, "size": [2, 1], "offset": [0.5, 0], "edgeRadius": 0.1,
        "isTrigger": true, "sharedMaterial": {"$asset": "Physics/Slippery"}},
       {"$type": "CircleCollider2D", "$id": 4, "radius": 0.75},
       {"$type": "CapsuleCollider2D", "$id": 5, "size": [0.5, 1.5], "direction": 1, "enabled": false},
       {"$type": "PolygonCollider2D", "$id": 6, "points": [[0, 0], [1, 0], [0, 1]]},
       {"$type": "EdgeCollider2D", "$id": 7, "points": [[0, 0], [3, 0]], "edgeRadius": 0.05},
       {"$type": "DistanceJoint2D", "$id": 8, "distance": 2.5, "autoConfigureDistance": false,
        "maxDistanceOnly": true, "connectedAnchor": [4, 2], "autoConfigureConnectedAnchor": false},
       {"$type": "HingeJoint2D", "$id": 9, "anchor": [0, 1], "useLimits": true, "limits": {"min": -30, "max": 45},
        "enabled": false},
       {"$type": "FixedJoint2D", "$id": 10, "frequency": 2, "dampingRatio": 0.5, "enabled": false}
     ]}]})");
  t->scenes().LoadFromJson(scene, "Level", "");
  GameObject* pin = GameObject::Find("Pin");
  ASSERT_NE(pin, nullptr);
  auto* rb = pin->GetComponent<Rigidbody2D>();
  // The file stores enum values as numbers: bodyType 1 is Kinematic and, further down, direction 1
  // is Horizontal.
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
  EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
  EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
  EXPECT_FLOAT_EQ(rb->drag(), 0.25f);
  EXPECT_TRUE(rb->freezeRotation());
  auto* box = pin->GetComponent<BoxCollider2D>();
  EXPECT_EQ(box->size(), Vector2(2, 1));
  EXPECT_TRUE(box->isTrigger());
  // Zero comes from the referenced asset. A material that failed to load would leave a different
  // value, since a new PhysicsMaterial2D has friction 0.4.
  EXPECT_FLOAT_EQ(box->friction(), 0.0f);
  EXPECT_FLOAT_EQ(pin->GetComponent<CircleCollider2D>()->radius(), 0.75f);
  EXPECT_EQ(pin->GetComponent<CapsuleCollider2D>()->direction(), CapsuleDirection2D::Horizontal);
  EXPECT_EQ(pin->GetComponent<PolygonCollider2D>()->points().size(), 3u);
  EXPECT_FLOAT_EQ(pin->GetComponent<EdgeCollider2D>()->edgeRadius(), 0.05f);
  auto* rope = pin->GetComponent<DistanceJoint2D>();
  EXPECT_FLOAT_EQ(rope->distance(), 2.5f);
  EXPECT_TRUE(rope->maxDistanceOnly());
  auto* hinge = pin->GetComponent<HingeJoint2D>();
  // The hinge is disabled in the file, yet its fields must still be read.
  EXPECT_TRUE(hinge->useLimits());
  EXPECT_FLOAT_EQ(hinge->limits().min, -30.0f);
  EXPECT_FLOAT_EQ(pin->GetComponent<FixedJoint2D>()->frequency(), 2.0f);
  // Up to here only loaded fields are compared; shapes and the joint are checked after this step.
  t.Step();
  EXPECT_EQ(box->attachedRigidbody(), rb);
  // The file names no connected body, only a connected anchor, and the joint still has to connect.
  EXPECT_TRUE(rope->isConnected());
  EXPECT_EQ(pin->GetComponent<CapsuleCollider2D>()->shapeCount(), 0);  // disabled
  // The object's position (1, 2) plus the offset (0.5, 0) gives the centre, and the edge radius of
  // 0.1 adds 0.2 to each side: 2.2 by 1.2.
  ExpectBounds(box, Vector2(1.5f, 2.0f), Vector2(2.2f, 1.2f));
}
