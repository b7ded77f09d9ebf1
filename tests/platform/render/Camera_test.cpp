// Camera conversions in the engine's conventions: a left-handed world, cameras
// at negative z looking along +z, screen pixels from the bottom-left corner,
// and z of screen points as the distance in front of the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

using namespace platform;
using render_test::MakeCamera;

namespace {

void ExpectNear(Vector3 got, Vector3 want, const std::string& what, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

struct Case {
  const char* name;
  bool ortho;
  Vector3 cameraPos;
  Vector3 cameraEuler;
  Rect viewport;
  Vector3 world;
  Vector3 screen;  // expected WorldToScreenPoint
};

// The screen is 540 x 960 (aspect 0.5625); orthographic size 5 gives a view
// 5.625 wide; a 60 degree field of view is tan(30) = 0.57735 per unit of depth.
const float kHalfW = 5.0f * 0.5625f;
const float kTan30 = 0.5773503f;

const Case kCases[] = {
    {"ortho centre", true, {0, 0, -10}, {}, {0, 0, 1, 1}, {0, 0, 0}, {270, 480, 10}},
    {"ortho top right", true, {0, 0, -10}, {}, {0, 0, 1, 1}, {kHalfW, 5, 0}, {540, 960, 10}},
    {"ortho bottom left, deeper", true, {0, 0, -10}, {}, {0, 0, 1, 1}, {-kHalfW, -5, 5}, {0, 0, 15}},
    {"ortho moved camera", true, {1, 2, -10}, {}, {0, 0, 1, 1}, {1, 2, 3}, {270, 480, 13}},
    {"ortho right half viewport", true, {0, 0, -10}, {}, {0.5f, 0, 0.5f, 1}, {0, 0, 0}, {405, 480, 10}},
    {"ortho right half viewport edge", true, {0, 0, -10}, {}, {0.5f, 0, 0.5f, 1}, {5 * 0.28125f, 5, 0}, {540, 960, 10}},
    // Yaw 90 turns the camera to look along +x; its right is then -z.
    {"ortho yawed", true, {-10, 0, 0}, {0, 90, 0}, {0, 0, 1, 1}, {0, 0, -kHalfW}, {540, 480, 10}},
    {"perspective centre", false, {0, 0, -10}, {}, {0, 0, 1, 1}, {0, 0, 0}, {270, 480, 10}},
    {"perspective top edge", false, {0, 0, -10}, {}, {0, 0, 1, 1}, {0, 10 * kTan30, 0}, {270, 960, 10}},
    {"perspective right edge", false, {0, 0, -10}, {}, {0, 0, 1, 1}, {10 * kTan30 * 0.5625f, 0, 0}, {540, 480, 10}},
    {"perspective farther shrinks", false, {0, 0, -10}, {}, {0, 0, 1, 1}, {0, 10 * kTan30, 10}, {270, 720, 20}},
    // Pitch 90 looks down (-y); screen up is then +z.
    {"perspective looking down", false, {0, 10, 0}, {90, 0, 0}, {0, 0, 1, 1}, {0, 0, 10 * kTan30}, {270, 960, 10}},
};

}  // namespace

TEST(CameraConversions, WorldToScreenAndBackTable) {
  for (const Case& c : kCases) {
    testing_support::TestEngine t;
    Camera* cam = MakeCamera("Camera", c.cameraPos, c.ortho);
    cam->transform()->SetEulerAngles(c.cameraEuler);
    cam->rect = c.viewport;
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, std::string(c.name) + ": world to screen");
    ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, std::string(c.name) + ": screen to world");
    Vector3 vp = cam->WorldToViewportPoint(c.world);
    ExpectNear(cam->ViewportToWorldPoint(vp), c.world, std::string(c.name) + ": viewport round trip");
    ExpectNear(cam->ScreenToViewportPoint(c.screen), vp, std::string(c.name) + ": screen to viewport");
  }
}

TEST(CameraConversions, ScreenPointRays) {
  testing_support::TestEngine t;
  Camera* ortho = MakeCamera("Ortho", {0, 0, -10}, true);
  Ray r = ortho->ScreenPointToRay({0, 0, 0});
  ExpectNear(r.origin, {-kHalfW, -5, -10 + ortho->nearClipPlane}, "orthographic ray starts on the near plane");
  ExpectNear(r.direction, {0, 0, 1}, "orthographic rays run along the view");

  ortho->orthographic = false;
  Ray centre = ortho->ScreenPointToRay({270, 480, 0});
  ExpectNear(centre.direction, {0, 0, 1}, "the centre ray looks ahead");
  Ray corner = ortho->ScreenPointToRay({540, 960, 0});
  // The corner ray reaches the corner of the view at depth 10.
  Vector3 at = corner.GetPoint((10.0f - ortho->nearClipPlane) / corner.direction.z);
  ExpectNear(at, {10 * kTan30 * 0.5625f, 10 * kTan30, 0}, "the corner ray meets the view corner");
}

TEST(CameraConversions, ClipSpaceDepthGrowsAwayFromTheCamera) {
  testing_support::TestEngine t;
  for (bool ortho : {true, false}) {
    Camera* cam = MakeCamera("Camera", {0, 0, -10}, ortho);
    Matrix4x4 vp = cam->viewProjectionMatrix();
    auto ndcZ = [&](float worldZ) {
      Vector4 c = vp * Vector4(0, 0, worldZ, 1);
      return c.z / c.w;
    };
    EXPECT_NEAR(ndcZ(-10 + cam->nearClipPlane), -1.0f, 1e-3f) << "near plane, ortho=" << ortho;
    EXPECT_NEAR(ndcZ(-10 + cam->farClipPlane), 1.0f, 1e-3f) << "far plane, ortho=" << ortho;
    EXPECT_LT(ndcZ(0), ndcZ(5)) << "ortho=" << ortho;
  }
}

TEST(CameraConversions, MainCameraAndRenderOrder) {
  testing_support::TestEngine t;
  Camera* a = MakeCamera("A", {0, 0, -10}, true);
  Camera* b = MakeCamera("B", {0, 0, -10}, true);
  b->gameObject()->tag = "MainCamera";
  a->depth = 5;
  b->depth = -1;
  EXPECT_EQ(Camera::main(), b);
  auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], b);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCamerasCount(), 1);
}

// Many points through one camera at once (a burst of confetti) use the
// camera's conversions worked out beforehand: the same numbers to the bit, or
// a picture drawn that way would move by a pixel.
TEST(CameraConversions, AProjectionWorkedOutOnceGivesTheCamerasOwnNumbers) {
  const Vector3 screens[] = {{0, 0, 0}, {270, 480, 0}, {13.25f, 901.5f, 0}, {540, 960, 0}, {-20, 1000, 0}};
  const Vector3 worlds[] = {{0, 0, 0}, {1.5f, -2.25f, 3}, {-7, 11, 40}, {0.1f, 0.2f, -9.5f}};
  for (const Case& c : kCases) {
    testing_support::TestEngine t;
    Camera* cam = MakeCamera("Camera", c.cameraPos, c.ortho);
    cam->transform()->SetEulerAngles(c.cameraEuler);
    cam->rect = c.viewport;
    cam->fieldOfView = 47.0f;
    const CameraProjection projection(*cam);
    auto same = [&](Vector3 a, Vector3 b, const char* what) {
      EXPECT_EQ(a.x, b.x) << c.name << ": " << what;
      EXPECT_EQ(a.y, b.y) << c.name << ": " << what;
      EXPECT_EQ(a.z, b.z) << c.name << ": " << what;
    };
    for (const Vector3& w : worlds) same(projection.WorldToScreenPoint(w), cam->WorldToScreenPoint(w), "to screen");
    for (const Vector3& s : screens) {
      const Ray mine = projection.ScreenPointToRay(s), theirs = cam->ScreenPointToRay(s);
      same(mine.origin, theirs.origin, "ray origin");
      same(mine.direction, theirs.direction, "ray direction");
    }
  }
}
