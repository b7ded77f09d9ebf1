// The virtual-camera rig: the live shot is the enabled virtual camera of
// highest priority (ties: the latest enabled), the brain blends to a new live
// shot over its blend time, and shots follow and look at targets.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/VirtualCamera.h"

using namespace platform;

namespace {

// A new shot is enabled at once, so among equal priorities the one made last wins until another is
// enabled again.
VirtualCamera* MakeShot(const char* name, Vector3 pos, int priority, float size = 5.0f) {
  auto* go = GameObject::Create(name);
  go->transform()->SetPosition(pos);
  auto* v = go->AddComponent<VirtualCamera>();
  v->priority = priority;
  v->orthographicSize = size;
  return v;
}

struct Rig {
  Camera* camera;
  CameraBrain* brain;
};

// The brain sits on the camera's own object. A blend of 0 makes switches cuts, so a test can check
// the final pose after a single step; the rig's pointers are plain references that free nothing.
Rig MakeRig(float blend, BlendStyle style = BlendStyle::Linear) {
  Camera* cam = render_test::MakeCamera("Main", {0, 0, -10}, true);
  auto* brain = cam->gameObject()->AddComponent<CameraBrain>();
  brain->defaultBlend = blend;
  brain->blendStyle = style;
  return {cam, brain};
}

}  // namespace

TEST(VirtualCameras, HighestPriorityIsLiveAndTiesGoToTheLatest) {
  testing_support::TestEngine t;
  Rig rig = MakeRig(0.0f);
  VirtualCamera* low = MakeShot("Low", {1, 0, -10}, 0);
  VirtualCamera* high = MakeShot("High", {2, 0, -10}, 100);
  t.Step();
  EXPECT_EQ(rig.brain->activeVirtualCamera(), high);
  EXPECT_EQ(rig.camera->transform()->position(), Vector3(2, 0, -10));
  EXPECT_TRUE(high->isLive());

  struct Step {
    int low, high;
    const char* live;
  };
  // The rows run in order on the same two shots, so each starts from the state the last one left.
  // In the first, High wins the tie because it was made after Low.
  const Step steps[] = {{0, 0, "High"}, {100, 0, "Low"}, {100, 100, "High"}, {5, 0, "Low"}};
  for (const Step& s : steps) {
    low->priority = s.low;
    high->priority = s.high;
    if (s.low == 100 && s.high == 100) {
      // Re-enabling makes it the latest among equals.
      high->SetEnabled(false);
      high->SetEnabled(true);
    }
    t.Step();
    ASSERT_NE(rig.brain->activeVirtualCamera(), nullptr);
    EXPECT_EQ(rig.brain->activeVirtualCamera()->gameObject()->name, s.live) << s.low << " " << s.high;
  }
  // With no enabled shot left the brain must report none, not keep the last one.
  low->SetEnabled(false);
  high->SetEnabled(false);
  t.Step();
  EXPECT_EQ(rig.brain->activeVirtualCamera(), nullptr);
}

TEST(VirtualCameras, BlendMovesPoseAndLensOverTheBlendTime) {
  testing_support::TestEngine t;
  Rig rig = MakeRig(1.0f, BlendStyle::Linear);
  VirtualCamera* a = MakeShot("A", {0, 0, -10}, 10, 4.0f);
  VirtualCamera* b = MakeShot("B", {10, 0, -10}, 0, 8.0f);
  t.Step();
  EXPECT_EQ(rig.camera->transform()->position(), Vector3(0, 0, -10)) << "the first shot is cut to";
  EXPECT_FLOAT_EQ(rig.camera->orthographicSize, 4.0f);

  // Raising B above A's 10 makes it live; A stays enabled but loses.
  b->priority = 20;
  t.Step();  // the switch: the blend starts from what the camera shows
  EXPECT_TRUE(rig.brain->isBlending());
  EXPECT_NEAR(rig.camera->transform()->position().x, 0.0f, 1e-4f);
  // The step is 0.02 s, so 25 of them reach half of the blend: x is midway from 0 to 10, and the
  // size midway from 4 to 8.
  t.Step(25);  // 0.5 s into a 1 s linear blend
  EXPECT_NEAR(rig.camera->transform()->position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(rig.camera->orthographicSize, 6.0f, 1e-3f);
  // Together with the 25 before, 51 steps make 1.02 s, just past the end of the blend, so the
  // shot's own values hold exactly.
  t.Step(26);
  EXPECT_FALSE(rig.brain->isBlending());
  EXPECT_NEAR(rig.camera->transform()->position().x, 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(rig.camera->orthographicSize, 8.0f);
  (void)a;
}

TEST(VirtualCameras, FollowAndLookAtTargets) {
  testing_support::TestEngine t;
  Rig rig = MakeRig(0.0f);
  auto* target = GameObject::Create("Target");
  VirtualCamera* shot = MakeShot("Shot", {0, 0, -10}, 10);
  shot->follow = target->transform();
  shot->followOffset = {0, 2, -10};
  // Zero damping lets the shot reach its place within one step.
  shot->followDamping = {0, 0, 0};
  shot->lookAt = target->transform();
  target->transform()->SetPosition({3, 1, 0});
  t.Step();
  // The target at (3, 1, 0) plus the offset (0, 2, -10).
  EXPECT_EQ(rig.camera->transform()->position(), Vector3(3, 3, -10));
  // The aim is taken from the camera's place after following, not from where the shot began: (0,
  // -2, 10) before it is normalized.
  Vector3 toTarget = (Vector3(3, 1, 0) - Vector3(3, 3, -10)).normalized();
  EXPECT_EQ(rig.camera->transform()->forward(), toTarget);

  // With damping the shot lags and then catches up.
  shot->followDamping = {0.5f, 0.5f, 0.5f};
  // The offset has no x part, so the camera's goal moves from x = 3 to x = 7. One damped step must
  // land strictly between the two, and 50 more, a further second, must close the gap to within
  // 0.01.
  target->transform()->SetPosition({7, 1, 0});
  t.Step();
  float x = rig.camera->transform()->position().x;
  EXPECT_GT(x, 3.0f);
  EXPECT_LT(x, 7.0f);
  t.Step(50);
  EXPECT_NEAR(rig.camera->transform()->position().x, 7.0f, 1e-2f);
}
