// The stand-alone cross-fade: its image starts transparent, fades in over the
// given time (or fadeTime) while catching touches, fades out over fadeTime
// whatever it is given, and refuses a second request while one runs.
#include <gmock/gmock.h>

#include "foundation/Logger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "support/TestEngine.h"
#include "ui/views/Transition.h"

namespace view_tests {
namespace {

using LumaFox::Transition;

// Drives the cross-fade built from its own template, at 0.02 s a step, and watches the alpha, the
// running flag, the touch flag and the callbacks. A fatal check in SetUp keeps the test body from
// running, so the tests use transition and its Screen without checking them again.
class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* prefab = platform::Resources::Load<platform::Prefab>("UI/Transition");
    ASSERT_NE(prefab, nullptr);
    platform::Instantiate(prefab);
    transition = Transition::Instance();
    ASSERT_NE(transition, nullptr);
    ASSERT_TRUE(transition->Screen);
    t.Step();
  }
  float Alpha() const { return transition->Screen->canvasRendererColor().a; }

  testing_support::TestEngine t;
  Transition* transition = nullptr;
};

TEST_F(TransitionTest, ScreenStartsTransparentAndLetsTouchesThrough) {
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  EXPECT_FALSE(transition->IsInTransition());
}

TEST_F(TransitionTest, InCoversTheScreenOverTheGivenTimeThenCallsBack) {
  bool called = false;
  transition->TriggerTransitionIn([&] { called = true; }, 0.5f);
  EXPECT_TRUE(transition->IsInTransition());
  EXPECT_TRUE(transition->Screen->raycastTarget) << "catches touches while covering";
  // 12 of the 25 frames that 0.5 s takes, so the screen should be about half covered.
  t.Step(12);  // 0.24 s
  EXPECT_GT(Alpha(), 0.3f);
  EXPECT_LT(Alpha(), 0.7f);
  EXPECT_FALSE(called);
  // Frame 26, just past the 0.5 s.
  t.Step(14);
  EXPECT_TRUE(called);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  EXPECT_FALSE(transition->IsInTransition());
  // The covered screen goes on catching touches after the fade has ended.
  EXPECT_TRUE(transition->Screen->raycastTarget);
}

TEST_F(TransitionTest, InWithoutATimeTakesFadeTime) {
  bool called = false;
  transition->TriggerTransitionIn([&] { called = true; });
  t.Step(45);  // 0.9 s of fadeTime 1 s
  EXPECT_FALSE(called);
  // 52 frames in all, or 1.04 s.
  t.Step(7);
  EXPECT_TRUE(called);
}

TEST_F(TransitionTest, OutIgnoresTheGivenTimeAndStopsCatchingTouches) {
  transition->TriggerTransitionIn({}, 0.1f);
  // 8 frames outlast the 0.1 s fade; while it ran, the request to fade out would be refused.
  t.Step(8);
  bool called = false;
  transition->TriggerTransitionOut([&] { called = true; }, 0.1f);
  t.Step(10);  // 0.2 s: the given 0.1 s does not count
  EXPECT_FALSE(called);
  EXPECT_GT(Alpha(), 0.5f);
  t.Step(42);
  EXPECT_TRUE(called);
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  EXPECT_FALSE(transition->Screen->raycastTarget);
}

TEST_F(TransitionTest, RequestsDuringAFadeAreRefusedWithAWarning) {
  // The callbacks add 1, 10 and 100, so the total tells which of them ran.
  int calls = 0;
  transition->TriggerTransitionIn([&] { ++calls; }, 0.2f);
  platform::LogCapture cap;
  transition->TriggerTransitionIn([&] { calls += 10; });
  transition->TriggerTransitionOut([&] { calls += 100; });
  // Warnings are written in debug builds only.
  if (LumaFox::Logger::kDebugLines) {
    EXPECT_TRUE(cap.Contains(platform::LogLevel::Warning,
                             "[LumaFox]You should not call TriggerTransitionIn when transition progress is running, bro!"));
    EXPECT_TRUE(cap.Contains(platform::LogLevel::Warning,
                             "[LumaFox]You should not call TriggerTransitionOut when transition progress is running, bro!"));
  }
  // 1.2 s outlasts the first fade and also one of fadeTime, so a refused request that had started
  // anyway would show in the total.
  t.Step(60);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace view_tests
