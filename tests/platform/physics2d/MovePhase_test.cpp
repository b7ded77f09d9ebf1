// A MovePosition given between frames is carried out by the next physics step,
// wherever the frame falls among the step's phases (at 60 frames a second the
// 0.02 s step runs in five frames of six): until then the body reports it as
// pending and the world, the queries and the object all keep the pose before.
#include <gtest/gtest.h>

#include "Physics2DTestUtil.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace physics2d_test;

namespace {

constexpr float kFrame60 = 1.0f / 60.0f;

// Whether a ray straight down through x finds the box.
bool BoxAt(float x) {
  return static_cast<bool>(Physics2D::Raycast(Vector2(x, 5.0f), Vector2(0.0f, -1.0f), 10.0f));
}

class MovePhase : public ::testing::TestWithParam<int> {};

TEST_P(MovePhase, APendingMoveShowsOnlyAfterTheStepThatCarriesItOut) {
  testing_support::TestEngine t;
  GameObject* go = Make("Bar", Vector2(0.0f, 0.0f));
  Rigidbody2D* rb = AddBody(go, RigidbodyType2D::Kinematic);
  AddBox(go, Vector2(0.4f, 0.4f));
  t.Step();  // one 0.02 s step: the body is in the world
  t.Step(GetParam(), kFrame60);

  rb->MovePosition(Vector2(3.0f, 0.0f));
  EXPECT_TRUE(rb->movePending());
  EXPECT_EQ(rb->movePositionTarget(), Vector2(3.0f, 0.0f));
  EXPECT_EQ(rb->position(), Vector2(0.0f, 0.0f));
  const float stepsBefore = Time::fixedTime();
  int frames = 0;
  while (rb->movePending() && frames < 4) {
    EXPECT_TRUE(BoxAt(0.0f)) << "frame " << frames;
    EXPECT_FALSE(BoxAt(3.0f)) << "frame " << frames;
    EXPECT_EQ(go->transform()->position().x, 0.0f) << "frame " << frames;
    t.Step(1, kFrame60);
    ++frames;
    // Pending exactly while no step has run since the move.
    EXPECT_EQ(rb->movePending(), Time::fixedTime() == stepsBefore) << "frame " << frames;
  }
  EXPECT_LE(frames, 2) << "a frame without a step is never followed by another";
  EXPECT_EQ(rb->movePositionTarget(), Vector2(3.0f, 0.0f)) << "none pending: where it stands";
  EXPECT_EQ(go->transform()->position().x, 3.0f);
  EXPECT_TRUE(BoxAt(3.0f));
  EXPECT_FALSE(BoxAt(0.0f));
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, MovePhase, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& info) { return "Phase" + std::to_string(info.param); });

// A move given before each of six frames in a row: exactly one of them, the
// frame without a step, leaves its move pending.
TEST(MovePhase2D, OneFrameInSixCarriesNoMoveOut) {
  testing_support::TestEngine t;
  GameObject* go = Make("Bar", Vector2(0.0f, 0.0f));
  Rigidbody2D* rb = AddBody(go, RigidbodyType2D::Kinematic);
  AddBox(go, Vector2(0.4f, 0.4f));
  t.Step();
  int late = 0;
  for (int i = 1; i <= 6; ++i) {
    rb->MovePosition(Vector2(static_cast<float>(i), 0.0f));
    t.Step(1, kFrame60);
    if (rb->movePending())
      ++late;
    else
      EXPECT_EQ(go->transform()->position().x, static_cast<float>(i));
  }
  t.Step(1, kFrame60);
  EXPECT_FALSE(rb->movePending());
  EXPECT_EQ(go->transform()->position().x, 6.0f);
  EXPECT_EQ(late, 1);
}

}  // namespace
