// A moving drop's blob: round at rest, turned along its motion and stretched
// with its speed up to a cap, never thinner than a fifth of its size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "games/pullthepin/liquids/DropStretch.h"

namespace {

using PullThePinGame::Water2D::DropStretch;
using platform::Vector2;

struct Case {
  const char* what;
  Vector2 velocity;
  float width, length, angle;  // as shares of baseScale, angle in degrees
};

TEST(DropStretch, ShapeFollowsTheDropsMotion) {
  DropStretch s;  // base 0.32, stretch 1.1, squeeze 0.3, full speed 6, rest speed 0.6
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"at rest", {0, 0}, 1, 1, 0},
      {"creeping below the rest speed", {0.4f, -0.3f}, 1, 1, 0},
      {"falling at full speed", {0, -6}, 0.7f, 2.1f, -180},
      {"falling faster than full speed", {0, -20}, 0.7f, 2.1f, -180},
      {"thrown sideways at half the way to full speed", {3.3f, 0}, 0.85f, 1.55f, -90},
      {"a broken velocity", {nan, 1}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    const DropStretch::Shape shape = s.ShapeFor(c.velocity);
    EXPECT_NEAR(shape.width, c.width * s.baseScale, 1e-4f) << c.what;
    EXPECT_NEAR(shape.length, c.length * s.baseScale, 1e-4f) << c.what;
    EXPECT_NEAR(shape.angle, c.angle, 1e-3f) << c.what;
  }
}

TEST(DropStretch, NeverThinnerThanAFifthWhateverTheSettings) {
  DropStretch s;
  s.squeeze = 3.0f;
  EXPECT_NEAR(s.ShapeFor({0, -10}).width, 0.2f * s.baseScale, 1e-5f);
  s.fullSpeed = s.restSpeed;  // no range to stretch over: stays round
  EXPECT_FLOAT_EQ(s.ShapeFor({0, -10}).length, s.baseScale);
}

}  // namespace
