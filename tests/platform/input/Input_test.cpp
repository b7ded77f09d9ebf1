// Polled touches and mouse, and the raw pointer stream, fed by injection the
// way the window feeds them: samples arrive in the next frame's first phase.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {
PointerSample Sample(int id, PointerSample::Kind kind, float x, float y) { return {id, kind, {x, y}}; }
using K = PointerSample::Kind;
}  // namespace

// Plays one touch from a table, one row a frame: samples are injected, the frame is stepped, and
// the polled touch is compared with the row.
TEST(Input, TouchPhasesFrameByFrame) {
  testing_support::TestEngine t;
  Input::InjectPointer(Sample(0, K::Down, 10, 20));
  EXPECT_EQ(Input::touchCount(), 0) << "delivered in the next frame";
  struct Frame {
    // Empty in the first row because the press was injected before the loop, and in the second
    // because the finger rests.
    std::vector<PointerSample> inject;  // before the frame
    int count;
    TouchPhase phase;
    // The delta is measured from the position of the frame before and covers all moves of a frame
    // together: two moves from (10, 20) by way of (15, 20) to (18, 24) give (8, 4).
    Vector2 position, delta;
  };
  const Frame frames[] = {
      {{}, 1, TouchPhase::Began, {10, 20}, {0, 0}},
      {{}, 1, TouchPhase::Stationary, {10, 20}, {0, 0}},
      {{Sample(0, K::Move, 15, 20), Sample(0, K::Move, 18, 24)}, 1, TouchPhase::Moved, {18, 24}, {8, 4}},
      {{Sample(0, K::Up, 18, 24)}, 1, TouchPhase::Ended, {18, 24}, {0, 0}},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    for (auto& s : frames[i].inject) Input::InjectPointer(s);
    t.Step();
    // Stops the test on a wrong count, before touch 0 is read.
    ASSERT_EQ(Input::touchCount(), frames[i].count) << "frame " << i;
    Touch touch = Input::GetTouch(0);
    EXPECT_EQ(touch.fingerId, 0);
    EXPECT_EQ(touch.phase, frames[i].phase) << "frame " << i;
    EXPECT_EQ(touch.position, frames[i].position) << "frame " << i;
    EXPECT_EQ(touch.deltaPosition, frames[i].delta) << "frame " << i;
  }
  t.Step();
  EXPECT_EQ(Input::touchCount(), 0) << "an ended touch is gone the frame after";
}

TEST(Input, MouseIsPointerMinusOneAndFeedsTouchZero) {
  testing_support::TestEngine t;
  Input::InjectPointer(Sample(-1, K::Move, 5, 5));
  t.Step();
  EXPECT_EQ(Input::touchCount(), 0) << "hovering is no touch";
  EXPECT_EQ(Input::mousePosition(), Vector3(5, 5, 0));
  Input::InjectPointer(Sample(-1, K::Down, 7, 8));
  t.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  ASSERT_EQ(Input::touchCount(), 1);
  // The mouse is pointer -1 in the samples but shows up as finger 0 among the touches.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  // No new sample: the down flag lasts one frame, while the button stays held until an Up arrives.
  t.Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::InjectPointer(Sample(-1, K::Up, 9, 9));
  t.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // The release carries a position of its own, and the mouse moves there.
  EXPECT_EQ(Input::mousePosition(), Vector3(9, 9, 0));
}

TEST(Input, RawSamplesKeepArrivalOrderForOneFrame) {
  testing_support::TestEngine t;
  Input::InjectPointer(Sample(1, K::Down, 1, 1));
  Input::InjectPointer(Sample(-1, K::Move, 2, 2));
  Input::InjectPointer(Sample(1, K::Up, 3, 3));
  t.Step();
  // Samples of different pointers stay in one list, in the order they came, and not grouped by
  // pointer. The list is replaced every frame, so it is asked for again after the next Step.
  const auto& s = InputSystem::PointerSamplesThisFrame();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].pointerId, 1);
  EXPECT_EQ(s[0].kind, K::Down);
  EXPECT_EQ(s[1].pointerId, -1);
  EXPECT_EQ(s[2].kind, K::Up);
  EXPECT_EQ(s[2].position, Vector2(3, 3));
  t.Step();
  EXPECT_TRUE(InputSystem::PointerSamplesThisFrame().empty());
}

TEST(Input, PressAndReleaseInOneFrameShowBothPhases) {
  testing_support::TestEngine t;
  Input::InjectPointer(Sample(0, K::Down, 1, 1));
  Input::InjectPointer(Sample(0, K::Up, 1, 1));
  t.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  // Nothing is injected for this frame. The release is held back by one frame in the polled touch,
  // so code that polls once a frame sees Began and then Ended and does not miss a short tap.
  t.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(InputSystem::PointerSamplesThisFrame().empty()) << "the raw stream had both in the first frame";
  t.Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(Input, TwoFingersAndPauseCancels) {
  testing_support::TestEngine t;
  Input::InjectPointer(Sample(0, K::Down, 1, 1));
  Input::InjectPointer(Sample(1, K::Down, 50, 50));
  t.Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(50, 50));
  // Pausing cancels the touches at once, without a Step in between. They can still be read in that
  // state and are gone after the first frame that follows.
  t->SetPaused(true);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
  t->SetPaused(false);
  t.Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(Input, KeysDownHeldUp) {
  testing_support::TestEngine t;
  Input::InjectKey(KeyCode::Escape, true);
  t.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  // Without a new sample the key stays held, but the down flag is true only in the frame of the
  // press.
  t.Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  Input::InjectKey(KeyCode::Escape, false);
  t.Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}
