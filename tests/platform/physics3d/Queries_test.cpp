// Scene queries: ray hits on meshes with texture coordinates, ordering of all
// hits, masks and triggers, sphere casts and overlaps, and colliders that
// follow their child transforms.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/core/Scene.h"

using namespace platform;
using namespace physics3d_test;

namespace {

// A 2 x 2 quad in the local x-y plane, front face towards -z, uv (0,0) at
// the lower left corner and (1,1) at the upper right.
PhysicsMesh Quad() {
  PhysicsMesh m;
  m.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  // Listed in the order of the vertices: entry i belongs to vertex i.
  m.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // The shared edge runs from lower left to upper right, so triangle 0 is the upper left half and
  // triangle 1 the lower right. The winding sets the front face; swapping two indices of a
  // triangle would turn it round.
  m.triangles = {0, 1, 2, 0, 2, 3};
  return m;
}

MeshCollider* MakeQuad(Vector3 position, Quaternion rotation, Vector3 scale) {
  GameObject* go = GameObject::Create("Quad");
  go->transform()->SetPosition(position);
  go->transform()->SetRotation(rotation);
  go->transform()->SetLocalScale(scale);
  auto* mc = go->AddComponent<MeshCollider>();
  mc->SetMesh(Quad());
  return mc;
}

using QueryTest = PhysicsTest;

// On the unscaled wall a hit at (x, y) has uv ((x + 1) / 2, (y + 1) / 2), so (0.6, -0.8) gives
// (0.8, 0.1). The triangle is 1 where x is greater than y and 0 where it is smaller. The slanted
// ray reaches the wall at (0.4, 0.2), hence (0.7, 0.6).
TEST_F(QueryTest, RayOnTexturedQuadGivesInterpolatedUv) {
  // Upright, facing the origin; and lying flat as a floor, scaled by 2 (its
  // local y runs along world z).
  MeshCollider* wall = MakeQuad({0, 0, 5}, Quaternion::identity(), Vector3::one());
  // Scaled by 2, so world offsets are halved before the uv is worked out. The floor ray lands 1
  // along x and -1.5 along z, local (0.5, -0.75), hence (0.75, 0.125).
  MeshCollider* floor = MakeQuad({10, 0, 0}, Quaternion::Euler(90, 0, 0), {2, 2, 2});

  struct Case {
    const char* what;
    MeshCollider* target;
    Ray ray;
    Vector2 uv;
    // A value of -1 skips the check. The wall's centre lies on the shared edge, where either
    // triangle is a valid answer.
    int triangle;
    Vector3 normal;
  };
  const Case cases[] = {
      {"wall centre", wall, Ray({0, 0, 0}, {0, 0, 1}), {0.5f, 0.5f}, -1, {0, 0, -1}},
      {"wall upper left", wall, Ray({-0.5f, 0.5f, 0}, {0, 0, 1}), {0.25f, 0.75f}, 0, {0, 0, -1}},
      {"wall lower right", wall, Ray({0.6f, -0.8f, 0}, {0, 0, 1}), {0.8f, 0.1f}, 1, {0, 0, -1}},
      {"wall, slanted ray", wall, Ray({0, 0, 0}, Vector3(0.4f, 0.2f, 5).normalized()), {0.7f, 0.6f}, 1, {0, 0, -1}},
      {"floor", floor, Ray({10 + 1.0f, 3, -1.5f}, {0, -1, 0}), {0.75f, 0.125f}, 1, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.ray, hit, 100.0f));
    EXPECT_EQ(hit.collider, c.target);
    EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
    if (c.triangle >= 0) {
      EXPECT_EQ(hit.triangleIndex, c.triangle);
    }
    EXPECT_NEAR(Vector3::Distance(hit.normal, c.normal), 0.0f, 1e-4f);
    const Vector3 b = hit.barycentricCoordinate;
    // The three weights of a point on a triangle add up to one.
    EXPECT_NEAR(b.x + b.y + b.z, 1.0f, 1e-5f);
  }
}

TEST_F(QueryTest, MeshBackFacesAreHitOnlyWhenAskedFor) {
  MakeQuad({0, 0, 5}, Quaternion::identity(), Vector3::one());
  const Ray fromBehind({0.5f, 0, 10}, {0, 0, -1});
  RaycastHit hit;
  // By default a mesh is invisible to rays from behind.
  EXPECT_FALSE(Physics::Raycast(fromBehind, hit));
  Physics::SetQueriesHitBackfaces(true);
  ASSERT_TRUE(Physics::Raycast(fromBehind, hit));
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);  // faces the ray
  // The coordinates stay those of the surface, (0.5 + 1) / 2 = 0.75; they are not mirrored for a
  // view from behind.
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
}

// Two shapes a renderer's mesh might have: plain lists, or accessors.
struct ListMesh {
  // Public fields, read by name without a call.
  std::vector<Vector3> vertices{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  std::vector<int> triangles{0, 1, 2};
  std::vector<Vector2> uv{{0, 0}, {0, 1}, {1, 0}};
};
class AccessorMesh {
 public:
  const std::vector<Vector3>& vertices() const { return v_; }
  // Differs from the list version in two ways: the indices are unsigned and they come back by
  // value, so the conversion has to cope with another element type and a temporary.
  std::vector<uint32_t> triangles() const { return {0, 1, 2}; }
  const std::vector<Vector2>& uv() const { return uv_; }

 private:
  std::vector<Vector3> v_{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  std::vector<Vector2> uv_{{0, 0}, {0, 1}, {1, 0}};
};

TEST_F(QueryTest, PhysicsMeshCopiesOtherMeshTypes) {
  // Both sources are temporaries that are gone after their statement, so the result must own its
  // data.
  const PhysicsMesh a = PhysicsMesh::From(ListMesh{});
  const PhysicsMesh b = PhysicsMesh::From(AccessorMesh{});
  for (const PhysicsMesh* m : {&a, &b}) {
    EXPECT_EQ(m->vertices.size(), 3u);
    EXPECT_EQ(m->triangles, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(m->uvs.size(), 3u);
    EXPECT_TRUE(m->valid());
  }
  PhysicsMesh broken = a;
  // Index 7 points past the three vertices, which is enough to make the mesh invalid.
  broken.triangles[2] = 7;
  EXPECT_FALSE(broken.valid());
}

TEST_F(QueryTest, RaycastAllIsSortedByDistanceAndKnowsTheScene) {
  // Made out of order on purpose: hits returned in order of creation would fail the checks below.
  GameObject* far = MakeBox("Far", {0, 0, 7}, Vector3::one());
  GameObject* near = MakeBox("Near", {0, 0, 3}, Vector3::one());
  GameObject* mid = MakeBox("Mid", {0, 0, 5}, Vector3::one());
  MakeBox("Aside", {3, 0, 5}, Vector3::one());

  const Ray ray({0, 0, 0}, {0, 0, 1});
  // No step has run since the boxes were made, so queries must see new colliders straight away.
  std::vector<RaycastHit> hits = Physics::RaycastAll(ray, 100.0f);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject(), near);
  EXPECT_EQ(hits[1].gameObject(), mid);
  EXPECT_EQ(hits[2].gameObject(), far);
  // Each distance is that of the centre less half the box: 3 - 0.5 = 2.5.
  EXPECT_NEAR(hits[0].distance, 2.5f, 1e-5f);
  EXPECT_NEAR(hits[1].distance, 4.5f, 1e-5f);
  EXPECT_NEAR(hits[2].distance, 6.5f, 1e-5f);
  EXPECT_NEAR(hits[0].point.z, 2.5f, 1e-5f);
  EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-5f);
  EXPECT_EQ(hits[0].transform, near->transform());
  EXPECT_EQ(hits[0].gameObject()->scene(), SceneManager::GetActiveScene());

  // The length bounds the search.
  EXPECT_EQ(Physics::RaycastAll(ray, 4.0f).size(), 1u);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.gameObject(), near);
}

TEST_F(QueryTest, MasksAndTriggersChooseWhatIsHit) {
  GameObject* near = MakeBox("Near", {0, 0, 3}, Vector3::one());
  near->layer = 8;
  GameObject* trigger = MakeBox("Trigger", {0, 0, 5}, Vector3::one());
  trigger->GetComponent<BoxCollider>()->isTrigger = true;
  GameObject* hidden = MakeBox("Hidden", {0, 0, 7}, Vector3::one());
  hidden->layer = 2;  // "Ignore Raycast"
  GameObject* far = MakeBox("Far", {0, 0, 9}, Vector3::one());

  const Ray ray({0, 0, 0}, {0, 0, 1});
  // This mask leaves out layer 2: the hidden box is missing from the default case and appears with
  // AllLayers.
  const uint32_t all = Physics::DefaultRaycastLayers;
  struct Case {
    const char* what;
    uint32_t mask;
    QueryTriggerInteraction triggers;
    // The engine-wide setting. It matters for UseGlobal; Ignore and Collide override it, which the
    // last three cases show from both sides.
    bool globalTriggers;
    std::vector<GameObject*> expected;
  };
  const Case cases[] = {
      {"default", all, QueryTriggerInteraction::UseGlobal, true, {near, trigger, far}},
      {"without layer 8", all & ~(1u << 8), QueryTriggerInteraction::UseGlobal, true, {trigger, far}},
      {"only layer 8", 1u << 8, QueryTriggerInteraction::UseGlobal, true, {near}},
      {"triggers ignored", all, QueryTriggerInteraction::Ignore, true, {near, far}},
      {"global off", all, QueryTriggerInteraction::UseGlobal, false, {near, far}},
      {"global off, asked for", all, QueryTriggerInteraction::Collide, false, {near, trigger, far}},
      {"every layer", Physics::AllLayers, QueryTriggerInteraction::Ignore, true, {near, hidden, far}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set for each case, so that one case does not leak into the next.
    Physics::SetQueriesHitTriggers(c.globalTriggers);
    std::vector<GameObject*> got;
    for (const RaycastHit& h : Physics::RaycastAll(ray, 100.0f, c.mask, c.triggers)) got.push_back(h.gameObject());
    EXPECT_EQ(got, c.expected);
    RaycastHit first;
    ASSERT_TRUE(Physics::Raycast(ray, first, 100.0f, c.mask, c.triggers));
    // The single ray must agree with the first of the sorted hits under the same mask and trigger
    // rule.
    EXPECT_EQ(first.gameObject(), c.expected.front());
  }
}

TEST_F(QueryTest, PrimitiveShapesAreHitOnTheirSurface) {
  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->SetPosition({0, 0, 10});
  ball->AddComponent<SphereCollider>()->radius = 1.0f;
  GameObject* pill = GameObject::Create("Pill");
  pill->transform()->SetPosition({5, 0, 10});
  auto* capsule = pill->AddComponent<CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 3.0f;
  // Along z the pill reaches from 8.5 to 11.5, so the cap is hit at 8.5. From the side its radius
  // counts: 8 - 5.5 = 2.5.
  capsule->direction = 2;  // along z
  GameObject* tilted = MakeBox("Tilted", {-5, 0, 10}, {2, 2, 2});
  tilted->transform()->SetRotation(Quaternion::Euler(0, 45, 0));

  struct Case {
    const char* what;
    Ray ray;
    GameObject* target;
    float distance;
    Vector3 normal;
  };
  // Half the diagonal of the 2 x 2 box. Turned by 45 degrees it points an edge at the ray, which
  // is met at 10 - 1.414 = 8.586.
  const float h = std::sqrt(2.0f);
  const Case cases[] = {
      {"sphere front", Ray({0, 0, 0}, {0, 0, 1}), ball, 9.0f, {0, 0, -1}},
      {"sphere from above", Ray({0, 5, 10}, {0, -1, 0}), ball, 4.0f, {0, 1, 0}},
      {"capsule cap", Ray({5, 0, 0}, {0, 0, 1}), pill, 8.5f, {0, 0, -1}},
      {"capsule side", Ray({8, 0, 10}, {-1, 0, 0}), pill, 2.5f, {1, 0, 0}},
      {"rotated box edge", Ray({-5, 0, 0}, {0, 0, 1}), tilted, 10.0f - h, Vector3(-1, 0, -1).normalized()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.ray, hit));
    EXPECT_EQ(hit.gameObject(), c.target);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    // A ray that strikes the edge exactly may get the normal of either face, so that case checks
    // the distance but not the normal.
    if (std::string(c.what) != "rotated box edge") {
      EXPECT_NEAR(Vector3::Distance(hit.normal, c.normal), 0.0f, 1e-4f);
    }
    // Triangle numbers belong to meshes; primitive shapes report -1.
    EXPECT_EQ(hit.triangleIndex, -1);
  }
  // A ray that starts inside a shape does not report it.
  RaycastHit inside;
  // The ray starts at the ball's centre and ends halfway to its surface, so it stays inside
  // throughout.
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 10}, {0, 0, 1}), inside, 0.5f));
}

TEST_F(QueryTest, SphereCastAndOverlapSphere) {
  GameObject* wall = MakeBox("Wall", {0, 0, 10}, {4, 4, 1});
  GameObject* post = MakeBox("Post", {3, 0, 0}, Vector3::one());

  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 0), 0.5f, Vector3(0, 0, 1), hit, 50.0f));
  EXPECT_EQ(hit.gameObject(), wall);
  EXPECT_NEAR(hit.distance, 9.0f, 1e-2f);  // the wall's face at 9.5, less the radius
  // The point is where the surfaces touch, on the wall, while the distance is how far the sphere's
  // centre travelled.
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-2f);
  // After 8 m the front of the sphere is at 8.5, still a metre short of the wall.
  EXPECT_FALSE(Physics::SphereCast(Vector3(0, 0, 0), 0.5f, Vector3(0, 0, 1), hit, 8.0f));

  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f), std::vector<Collider*>{});
  // The post's face is at x = 2.5 and the sphere reaches 2.6.
  EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 0.6f), std::vector<Collider*>{post->GetComponent<Collider>()});
  const std::vector<Collider*> both{wall->GetComponent<Collider>(), post->GetComponent<Collider>()};
  // The wall is 4.5 away and the post's nearest edge sqrt(1 + 4.5 * 4.5) = 4.61, both within 5.
  // Comparing vectors also fixes the order, wall before post.
  EXPECT_EQ(Physics::OverlapSphere({1.5f, 0, 5}, 5.0f), both);
  // Both boxes are on layer 0, the one layer this mask removes.
  EXPECT_EQ(Physics::OverlapSphere({1.5f, 0, 5}, 5.0f, ~(1u << 0)), std::vector<Collider*>{});
}

TEST_F(QueryTest, ChildColliderFollowsItsMovedChild) {
  GameObject* root = GameObject::Create("Body");
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* child = MakeBox("Part", {0, 0, 0}, Vector3::one(), root->transform());
  // The child is moved after its collider was added, so the shape has to follow the transform and
  // not the place of its creation.
  child->transform()->SetLocalPosition({0, 0, 5});
  Steps(1);

  const Ray down({0, 10, 5}, {0, -1, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(down, hit));
  EXPECT_EQ(hit.collider, child->GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody, rb);
  // The hit names the child's collider, but its transform is that of the body which owns it.
  EXPECT_EQ(hit.transform, root->transform());

  // Moved by code between steps: queries already see the new place.
  child->transform()->SetLocalPosition({0, 0, 8});
  // The old place must be empty too, or the collider would exist twice.
  EXPECT_FALSE(Physics::Raycast(down, hit));
  ASSERT_TRUE(Physics::Raycast(Ray({0, 10, 8}, {0, -1, 0}), hit));
  EXPECT_EQ(hit.collider, child->GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

  // Moving the body moves the child with it.
  root->transform()->SetPosition({4, 0, 0});
  // The child keeps its local offset, so it is now at (4, 0, 8).
  ASSERT_TRUE(Physics::Raycast(Ray({4, 10, 8}, {0, -1, 0}), hit));
  EXPECT_EQ(hit.collider, child->GetComponent<Collider>());

  // So does a new centre, on a body's collider and on a static one.
  child->GetComponent<BoxCollider>()->center = {0, 1, 0};
  ASSERT_TRUE(Physics::Raycast(Ray({4, 10, 8}, {0, -1, 0}), hit));
  // The centre moved up by 1, so the top is at 1.5 and the distance is 10 - 1.5 = 8.5.
  EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
  GameObject* post = MakeBox("Post", {-4, 0, 0}, Vector3::one());
  post->GetComponent<BoxCollider>()->center = {0, 0, 2};
  // The post's object stays at z = 0, where its box would end at 0.5; just the shifted centre puts
  // it under a ray at z = 2.
  ASSERT_TRUE(Physics::Raycast(Ray({-4, 10, 2}, {0, -1, 0}), hit));
  EXPECT_EQ(hit.gameObject(), post);
}

// The collider is on the child, so changes to the child's local position must reach the simulated
// body as well as the queries. The body has had time to come to rest by then and has to respond
// all the same.
TEST_F(QueryTest, DynamicBodyRestsOnItsMovedChildCollider) {
  MakeFloor();
  GameObject* root = GameObject::Create("Body");
  root->transform()->SetPosition({0, 2, 0});
  root->AddComponent<Rigidbody>();
  GameObject* foot = MakeBox("Foot", {0, 0, 0}, Vector3::one(), root->transform());
  Steps(150);
  EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.02f);

  // The foot is lowered by a metre, bit by bit: the body stands a metre higher.
  for (int i = 1; i <= 20; ++i) {
    // Computed from i, so rounding errors do not add up. In steps of 5 cm the foot dips slightly
    // into the floor and the contact lifts the body; a whole metre at once would put it far
    // inside.
    foot->transform()->SetLocalPosition({0, -0.05f * i, 0});
    Steps(1);
  }
  Steps(100);
  // The foot rests at 0.5 as before, and the root is now a metre above it.
  EXPECT_NEAR(root->transform()->position().y, 1.5f, 0.02f);
  EXPECT_NEAR(foot->transform()->position().y, 0.5f, 0.02f);
}

// A plain TEST without the fixture, so no engine exists here. Queries must then answer with no hit
// instead of relying on a world.
TEST(QueryWithoutEngine, FindsNothing) {
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1})).empty());
}

}  // namespace
