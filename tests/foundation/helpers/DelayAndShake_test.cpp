// The delayed call and the positional shake, stepped frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/DelayRun.h"
#include "foundation/UtilsGeometry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using namespace platform;

namespace {

constexpr float kDt = 0.25f;  // exact in binary, so frame counts are exact

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    host = GameObject::Create("host")->AddComponent<MonoBehaviour>();
    // One frame passes before any test starts a routine, so the host is already running by then.
    t.Step(1, kDt);
  }
  testing_support::TestEngine t;
  MonoBehaviour* host = nullptr;
};

TEST_F(Routines, DelayRunCallsBackOnceTheScaledTimeHasPassed) {
  struct Case {
    float timer, timeScale;
    int framesUntilCalled;
  };
  const Case cases[] = {{0.5f, 1.0f, 2}, {0.75f, 1.0f, 3}, {0.5f, 0.5f, 4}, {0.6f, 1.0f, 3}};
  for (const Case& c : cases) {
    Time::SetTimeScale(c.timeScale);
    int calls = 0;
    host->StartCoroutine(LumaFox::DelayRun(c.timer, [&] { ++calls; }));
    int frames = 0;
    // The limit of 20 frames lets a callback that never comes fail the check below instead of
    // looping forever.
    while (calls == 0 && frames < 20) {
      t.Step(1, kDt);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilCalled) << c.timer << " s at scale " << c.timeScale;
    t.Step(3, kDt);
    EXPECT_EQ(calls, 1) << "called once";
  }
  // The scale is global state, so it is put back to normal after the last case.
  Time::SetTimeScale(1.0f);
}

TEST_F(Routines, DelayRunWithoutACallbackJustEnds) {
  RoutineHandle h = host->StartCoroutine(UtilsGeometry::DelayRun(0.25f, nullptr));
  t.Step(2, kDt);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, DelayRunStopsWithItsHost) {
  int calls = 0;
  host->StartCoroutine(UtilsGeometry::DelayRun(0.5f, [&] { ++calls; }));
  // Destroyed before the first frame of the delay; the four steps then cover 1 s, twice the delay,
  // so a surviving routine would have called back.
  Destroy(host->gameObject());
  t.Step(4, kDt);
  EXPECT_EQ(calls, 0);
}

TEST_F(Routines, AShakeJumpsAroundTheRestingPlaceAndComesBack) {
  Transform* target = GameObject::Create("knot")->transform();
  target->SetLocalPosition({1, 2, 3});
  int done = 0;
  host->StartCoroutine(UtilsGeometry::StartShaking(target, 0.5f, 0.25f, [&] { ++done; }));

  // Frames with an offset: at the start (timer 0.25) and after one frame (0.5).
  int offsetFrames = 0;
  bool moved = false;
  for (int frame = 0; frame < 2; ++frame) {
    const Vector3 p = target->localPosition();
    // The shake's strength, 0.25, bounds each axis separately; the small extra allows for float
    // rounding.
    EXPECT_LE(std::fabs(p.x - 1), 0.25f + 1e-6f);
    EXPECT_LE(std::fabs(p.y - 2), 0.25f + 1e-6f);
    EXPECT_EQ(p.z, 3) << "z stays";
    moved |= p != Vector3(1, 2, 3);
    ++offsetFrames;
    EXPECT_EQ(done, 0);
    t.Step(1, kDt);
  }
  // Collected over both frames, so one offset that happens to be zero does not fail the test.
  EXPECT_TRUE(moved);
  EXPECT_EQ(target->localPosition(), Vector3(1, 2, 3)) << "restored when the time is up";
  EXPECT_EQ(done, 1);
  t.Step(3, kDt);
  EXPECT_EQ(done, 1);
}

TEST_F(Routines, AShakeOfTimeZeroRestoresAndCallsBackOnItsFirstStep) {
  Transform* target = GameObject::Create("knot")->transform();
  target->SetLocalPosition({4, 5, 6});
  int done = 0;
  host->StartCoroutine(UtilsGeometry::StartShaking(target, 0.0f, 1.0f, [&] { ++done; }));
  // Checked without stepping a frame: the routine runs up to its first wait inside StartCoroutine,
  // and with no time to fill it finishes there.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(target->localPosition(), Vector3(4, 5, 6));
}

TEST_F(Routines, AShakeWhoseTargetIsDestroyedEndsWithoutCallingBack) {
  Transform* target = GameObject::Create("knot")->transform();
  int done = 0;
  RoutineHandle h = host->StartCoroutine(UtilsGeometry::StartShaking(target, 1.0f, 0.1f, [&] { ++done; }));
  Destroy(target->gameObject());
  // Six frames make 1.5 s, longer than the 1 s shake, so the missing callback cannot be put down
  // to time still left.
  t.Step(6, kDt);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(done, 0);
}

}  // namespace
