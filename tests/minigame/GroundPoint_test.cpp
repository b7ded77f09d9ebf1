// The ground point under a finger that every kind seen from above uses.
#include <gtest/gtest.h>

#include "minigame/GroundPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

using platform::Ray;
using platform::Vector3;

namespace {

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

struct RayCase {
  const char* name;
  Vector3 origin;
  Vector3 direction;
  Vector3 ground;
};

const RayCase kRays[] = {
    {"straight down", {1, 5, 2}, {0, -1, 0}, {1, 0, 2}},
    {"slanting down and ahead", {0, 2, 0}, {0, -0.70710678f, 0.70710678f}, {0, 0, 2}},
    {"from below the ground, looking up", {3, -2, 1}, {0, 1, 0}, {3, 0, 1}},
    {"already on the ground", {4, 0, -1}, {0, -1, 0}, {4, 0, -1}},
    // A ray along the ground never meets it: the answer is still a point of
    // the ground, the one under the ray's origin, never the origin up in the air.
    {"parallel to the ground", {3, 4, 5}, {1, 0, 0}, {3, 0, 5}},
    {"nearly parallel", {3, 4, 5}, {0, 1e-8f, 1}, {3, 0, 5}},
};

}  // namespace

TEST(GroundPoint, RaysMeetTheGroundTable) {
  for (const RayCase& c : kRays) {
    const Vector3 got = BaseGame::GroundPointOf(Ray(c.origin, c.direction));
    ExpectNear(got, c.ground, c.name);
    EXPECT_NEAR(got.y, 0.0f, 1e-6f) << c.name << ": the point lies on the ground";
  }
}

TEST(GroundPoint, ThroughACameraLookingDown) {
  testing_support::TestEngine t;
  auto* go = platform::GameObject::Create("Camera");
  go->transform()->SetPosition({2, 10, 3});
  // Pitch 90 looks down (-y); the middle of the screen is then straight below.
  go->transform()->SetEulerAngles({90, 0, 0});
  auto* cam = go->AddComponent<platform::Camera>();
  cam->fieldOfView = 60.0f;
  ExpectNear(BaseGame::GroundPointUnder(cam, {270, 480}), {2, 0, 3}, "the middle of the screen");
  const Vector3 top = BaseGame::GroundPointUnder(cam, {270, 960});
  EXPECT_NEAR(top.y, 0.0f, 1e-4f);
  EXPECT_GT(top.z, 3.0f) << "the top of the screen lies ahead on the ground";
  ExpectNear(BaseGame::GroundPointUnder(nullptr, {270, 480}), Vector3::zero(), "no camera");
}
