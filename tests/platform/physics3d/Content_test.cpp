// Physics from content: component and asset names and fields as scene files
// write them, and what materials do to friction and bounce.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "PhysicsFixture.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/physics3d/PhysicMaterial.h"

using namespace platform;
using namespace physics3d_test;

namespace {

// The friction is zero and the bounce high, so the ball's behaviour differs clearly from the
// stone's, which has no material. The combine modes are written as numbers; the 3 must read back
// as Maximum.
constexpr const char* kBouncy = R"({"$type": "PhysicMaterial", "dynamicFriction": 0, "staticFriction": 0,
  "bounciness": 0.8, "frictionCombine": 2, "bounceCombine": 3})";

// Each object covers one way of writing content: an asset reference, a number for constraint
// flags, a nested child, partly filled structs, two colliders on one object, and a mesh given in
// place. The tests below rely on these exact positions and sizes.
constexpr const char* kYard = R"({"objects": [
  {"id": 1, "name": "Floor", "transform": {"position": [0, -0.5, 0]},
   "components": [{"$type": "BoxCollider", "size": [40, 1, 40]}]},
  {"id": 2, "name": "Ball", "transform": {"position": [0, 3, 0]},
   "components": [{"$type": "Rigidbody", "mass": 2, "angularDrag": 0.5},
                  {"$type": "SphereCollider", "radius": 0.5, "material": {"$asset": "Materials/Bouncy"}}]},
  {"id": 3, "name": "Stone", "transform": {"position": [3, 3, 0]},
   "components": [{"$type": "Rigidbody", "constraints": 112}, {"$type": "SphereCollider", "radius": 0.5}]},
  {"id": 4, "name": "Cart", "transform": {"position": [10, 2, 0]},
   "components": [{"$type": "Rigidbody", "isKinematic": true}],
   "children": [{"id": 5, "name": "Wheel", "transform": {"position": [0, 0, 1]},
     "components": [{"$type": "WheelCollider", "radius": 0.4, "steerAngle": 10,
                     "suspensionSpring": {"spring": 20000, "damper": 2000, "targetPosition": 0.3},
                     "forwardFriction": {"stiffness": 2}}]}]},
  {"id": 6, "name": "Gate", "transform": {"position": [-10, 0, 0]},
   "components": [{"$type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]},
                  {"$type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.25, "height": 3, "direction": 0}]},
  {"id": 7, "name": "Sign", "transform": {"position": [0, 0, 20]},
   "components": [{"$type": "MeshCollider",
                   "mesh": {"vertices": [[-1, -1, 0], [-1, 1, 0], [1, 1, 0], [1, -1, 0]],
                            "triangles": [0, 1, 2, 0, 2, 3],
                            "uv": [[0, 0], [0, 1], [1, 1], [1, 0]]}}]}
]})";

class ContentTest : public ::testing::Test {
 protected:
  static std::filesystem::path Dir() {
    return std::filesystem::temp_directory_path() / ("lumafox-physics3d-content-" + std::to_string(::getpid()));
  }
  // Lays out the folders as the loader looks them up: "Yard" is found as Scenes/Yard.scene.json
  // and "Materials/Bouncy" as Materials/Bouncy.asset.json. This must be done before the engine is
  // built, hence the call in its initialiser.
  static EngineOptions Options() {
    const std::filesystem::path dir = Dir();
    std::filesystem::create_directories(dir / "Scenes");
    std::filesystem::create_directories(dir / "Materials");
    std::ofstream(dir / "Materials" / "Bouncy.asset.json") << kBouncy;
    std::ofstream(dir / "Scenes" / "Yard.scene.json") << kYard;
    EngineOptions o;
    o.resourcesDir = dir;
    return o;
  }
  ~ContentTest() override {
    // Errors are collected and dropped, so a failed cleanup cannot throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(Dir(), ec);
  }
  testing_support::TestEngine engine{Options()};
};

TEST_F(ContentTest, SceneFileBuildsBodiesCollidersWheelsAndMaterials) {
  ASSERT_NE(SceneManager::LoadScene("Yard"), nullptr);
  GameObject* ball = GameObject::Find("Ball");
  GameObject* stone = GameObject::Find("Stone");
  ASSERT_TRUE(ball && stone);
  auto* rb = ball->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 2.0f);
  EXPECT_EQ(rb->angularDrag(), 0.5f);
  // The 112 in the file has to arrive as the rotation flags.
  EXPECT_EQ(stone->GetComponent<Rigidbody>()->constraints(), RigidbodyConstraints::FreezeRotation);
  PhysicMaterial* bouncy = ball->GetComponent<SphereCollider>()->material.get();
  ASSERT_NE(bouncy, nullptr);
  // Compares pointers: the scene's reference and a direct load must share one asset.
  EXPECT_EQ(bouncy, Resources::Load<PhysicMaterial>("Materials/Bouncy"));
  EXPECT_EQ(bouncy->bounceCombine, PhysicMaterialCombine::Maximum);

  auto* wheel = GameObject::Find("Cart/Wheel")->GetComponent<WheelCollider>();
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->radius, 0.4f);
  EXPECT_EQ(wheel->steerAngle, 10.0f);
  EXPECT_EQ(wheel->suspensionSpring.targetPosition, 0.3f);
  EXPECT_EQ(wheel->forwardFriction.stiffness, 2.0f);
  EXPECT_EQ(wheel->forwardFriction.extremumSlip, 0.4f);  // unwritten fields keep their defaults
  // The wheel sits on a child without a body and has to find the one on its parent.
  EXPECT_EQ(wheel->attachedRigidbody(), GameObject::Find("Cart")->GetComponent<Rigidbody>());

  RaycastHit hit;
  // The ray runs at y = 1.5, above the capsule, which ends at 1.25, so it can hit just the trigger
  // box. That box's face is at z = -1, 4 m from the start.
  ASSERT_TRUE(Physics::Raycast(Ray({-10, 1.5f, -5}, {0, 0, 1}), hit, 10, Physics::DefaultRaycastLayers,
                               QueryTriggerInteraction::Collide));
  EXPECT_TRUE(hit.collider->isTrigger);
  EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
  // With triggers ignored the ray passes the box and meets the capsule. Lying along x with height
  // 3, it reaches from -11.5 to -8.5, hence 0.5 m from x = -12. Standing upright it would be hit
  // after 1.75 m.
  ASSERT_TRUE(Physics::Raycast(Ray({-12, 1, 0}, {1, 0, 0}), hit, 10, Physics::DefaultRaycastLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->kind(), ColliderKind::Capsule);
  EXPECT_NEAR(hit.distance, 0.5f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast(Ray({0.5f, 0.5f, 10}, {0, 0, 1}), hit));
  // The hit is at (0.5, 0.5) on a quad from -1 to 1, so both coordinates are (0.5 + 1) / 2 = 0.75.
  // It lies on the shared diagonal, where both triangles give the same value.
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-4f);

  // The bouncy ball comes back up after its first landing; the stone stays down.
  float ballPeak = 0, stonePeak = 0;
  bool ballLanded = false, stoneLanded = false;
  for (int i = 0; i < 150; ++i) {
    engine.Step(1, 0.02f);
    const float by = ball->transform()->position().y, sy = stone->transform()->position().y;
    // A sphere of radius 0.5 rests at 0.5, so 0.55 counts as landed.
    ballLanded = ballLanded || by < 0.55f;
    stoneLanded = stoneLanded || sy < 0.55f;
    // Heights count from the landing on, or the start at 3 would pass for a bounce.
    if (ballLanded) ballPeak = std::max(ballPeak, by);
    if (stoneLanded) stonePeak = std::max(stonePeak, sy);
  }
  // After a fall of 2.5 m, a bounce of 0.8 returns 0.8 * 0.8 * 2.5 = 1.6 m, a peak near 2.1.
  // Losses may take some of that.
  EXPECT_GT(ballPeak, 1.5f);
  EXPECT_LT(stonePeak, 0.55f);
}

using MaterialTest = PhysicsTest;

// The expected distance is v * v / (2 * friction * g): 25 / (2 * 0.6 * 9.81) = 2.12 m. Without
// friction the box covers 5 m/s * 2 s = 10 m in the 100 steps, which is where the last range comes
// from.
TEST_F(MaterialTest, FrictionOfTheTwoSurfacesDecidesHowFarABoxSlides) {
  MakeFloor(100);
  struct Case {
    const char* what;
    float friction;
    PhysicMaterialCombine combine;
    float minDistance, maxDistance;
  };
  // Launched at 5 m/s: with the floor's default 0.6, average 0.6 stops it in
  // about 2.1 m; slippery average (0 + 0.6) / 2 = 0.3 in about 4.2 m; minimum
  // with 0 never stops it.
  const Case cases[] = {
      {"default", 0.6f, PhysicMaterialCombine::Average, 1.8f, 2.5f},
      {"slippery, averaged", 0.0f, PhysicMaterialCombine::Average, 3.6f, 4.8f},
      {"slippery, minimum", 0.0f, PhysicMaterialCombine::Minimum, 9.5f, 10.5f},
  };
  // Owns the materials until the test ends, as the colliders are handed plain pointers. Growing
  // the vector moves the unique_ptrs but not the materials they point to.
  std::vector<std::unique_ptr<PhysicMaterial>> materials;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    materials.push_back(std::make_unique<PhysicMaterial>());
    materials.back()->dynamicFriction = c.friction;
    materials.back()->frictionCombine = c.combine;
    Rigidbody* box = MakeBody("Sled", {0, 0.5f, 0}, Vector3::one());
    box->GetComponent<BoxCollider>()->material = materials.back().get();
    // Keeps the box flat, so that tipping does not eat into the slide.
    box->SetConstraints(RigidbodyConstraints::FreezeRotation);
    // Settles the box on the floor first, so friction acts from the moment of launch.
    Steps(10);
    box->SetVelocity({0, 0, 5});
    // Two seconds are enough for both boxes with friction to stop, after about 0.85 s and 1.7 s.
    Steps(100);
    const float slid = box->transform()->position().z;
    EXPECT_GE(slid, c.minDistance);
    EXPECT_LE(slid, c.maxDistance);
    Destroy(box->gameObject());
    // Clears the start position before the next box is put there.
    Steps(1);
  }
}

}  // namespace
