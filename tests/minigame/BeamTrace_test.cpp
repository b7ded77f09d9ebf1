// The laser kinds' drawn beam: corners kept in order through each frame's
// trace, the line showing exactly them, a shorter beam dropping old corners.
#include <gtest/gtest.h>

#include "minigame/BeamTrace.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "support/TestEngine.h"

using platform::Vector3;

namespace {

class BeamTraceTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  BaseGame::BeamTrace beam;

  void SetUp() override { beam.rayLine = platform::GameObject::Create("Line")->AddComponent<platform::LineRenderer>(); }

  // One frame's trace from `eye`: each entry but the last is a mirror corner.
  void Trace(Vector3 eye, const std::vector<Vector3>& stretchEnds) {
    beam.BeginTrace(eye);
    for (size_t i = 0; i < stretchEnds.size(); ++i) {
      beam.SetEndPoint(stretchEnds[i]);
      if (i + 1 < stretchEnds.size()) beam.ContactMirror();
    }
    beam.EndTrace();
  }

  void ExpectShown(const std::vector<Vector3>& want, const char* what) {
    ASSERT_EQ(beam.points, want) << what;
    ASSERT_EQ(beam.rayLine->positionCount(), static_cast<int>(want.size())) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(beam.rayLine->GetPosition(static_cast<int>(i)), want[i]) << what;
  }
};

}  // namespace

TEST_F(BeamTraceTest, CornersFollowEachFramesTrace) {
  const Vector3 eye(0, 1, 0), a(2, 1, 0), b(2, 3, 0), c(0, 3, 0);
  beam.InitLaserRay(eye);
  ExpectShown({eye, eye}, "a new beam has no length");

  Trace(eye, {a, b, c});
  ExpectShown({eye, a, b, c}, "two mirrors: four corners");
  EXPECT_EQ(beam.contactMirrorCount, 2);

  Trace(eye, {a});
  ExpectShown({eye, a}, "the mirrors gone: the old corners are dropped");
  EXPECT_EQ(beam.contactMirrorCount, 0);

  const Vector3 moved(0, 2, 0);
  Trace(moved, {b, c});
  ExpectShown({moved, b, c}, "a moved eye starts the beam where it now is");
}

TEST_F(BeamTraceTest, ATraceWithoutAStartBeginsAtTheEye) {
  const Vector3 eye(1, 1, 0), end(5, 1, 0);
  Trace(eye, {end});
  ExpectShown({eye, end}, "never set up");
  EXPECT_EQ(beam.latestIndex, 1);
}
