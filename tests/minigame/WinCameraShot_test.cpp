// The win camera move of the 3D kinds: half a second on an ease-out-quad
// curve from where the rig stood to the win point, the cameras zooming to the
// kind's win field of view on the same curve.
#include <gtest/gtest.h>

#include <vector>

#include "minigame/WinCameraShot.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

using platform::Vector3;

namespace {

struct ProgressCase {
  float ticker;
  float progress;
};

// Ease-out quad: 1 - (1 - s)^2 with s the share of the half second.
const ProgressCase kProgress[] = {
    {0.0f, 0.0f}, {0.125f, 0.4375f}, {0.25f, 0.75f}, {0.375f, 0.9375f}, {0.5f, 1.0f}, {0.9f, 1.0f},
};

void ExpectAt(const platform::Transform* rig, Vector3 want, const char* when) {
  const Vector3 got = rig->position();
  EXPECT_NEAR(got.x, want.x, 1e-4f) << when;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << when;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << when;
}

}  // namespace

TEST(WinCameraShot, ProgressEasesOutOverHalfASecondTable) {
  for (const ProgressCase& c : kProgress)
    EXPECT_FLOAT_EQ(BaseGame::WinCameraShotProgress(c.ticker), c.progress) << "at " << c.ticker << " s";
}

TEST(WinCameraShot, RigMovesAndCamerasZoomUntilTheShotArrives) {
  testing_support::TestEngine t;
  auto* rigObject = platform::GameObject::Create("Rig");
  platform::Transform* rig = rigObject->transform();
  rig->SetPosition({0, 10, -10});
  auto* near = platform::GameObject::Create("Near")->AddComponent<platform::Camera>();
  auto* far = platform::GameObject::Create("Far")->AddComponent<platform::Camera>();
  auto* extra = platform::GameObject::Create("Extra")->AddComponent<platform::Camera>();
  near->fieldOfView = 60.0f;
  far->fieldOfView = 40.0f;
  extra->fieldOfView = 70.0f;
  const std::vector<platform::Ref<platform::Camera>> cameras{near, far, platform::Ref<platform::Camera>(), extra};
  const std::vector<float> startFoV{60.0f, 40.0f, 55.0f};  // the empty slot and the extra camera have none
  const BaseGame::WinCameraShot shot{rig, {0, 10, -10}, {4, 2, 6}, &cameras, &startFoV, 30.0f};

  float ticker = 0.0f;
  EXPECT_FLOAT_EQ(BaseGame::StepWinCameraShot(shot, ticker, 0.25f), 0.75f);
  EXPECT_FLOAT_EQ(ticker, 0.25f);
  ExpectAt(rig, {3, 4, 2}, "three quarters of the way");
  EXPECT_FLOAT_EQ(near->fieldOfView, 37.5f);
  EXPECT_FLOAT_EQ(far->fieldOfView, 32.5f);
  EXPECT_FLOAT_EQ(extra->fieldOfView, 70.0f) << "a camera without a start value keeps its own";

  EXPECT_FLOAT_EQ(BaseGame::StepWinCameraShot(shot, ticker, 0.25f), 1.0f) << "arrived after half a second";
  ExpectAt(rig, {4, 2, 6}, "arrived");
  EXPECT_FLOAT_EQ(near->fieldOfView, 30.0f);
  EXPECT_FLOAT_EQ(far->fieldOfView, 30.0f);
}

TEST(WinCameraShot, WithoutRigOrCamerasOnlyTheClockRuns) {
  testing_support::TestEngine t;
  float ticker = 0.1f;
  EXPECT_FLOAT_EQ(BaseGame::StepWinCameraShot(BaseGame::WinCameraShot{}, ticker, 0.15f), 0.75f);
  EXPECT_FLOAT_EQ(ticker, 0.25f);
}
