// Steering reads the finger on the screen: the same sideways drag steers the
// car the same way whether it is made on the ramp or in flight, while the
// camera swings from the run view to the flight view, and wherever on the
// screen the finger is.
#include <cmath>

#include <limits>

#include "CarRampFixture.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace carramp_test {
namespace {

using State = CarRamp::Car::State;

// Frames after the take-off: the drag in flight comes while the camera is
// still swinging to the flight view; the sideways travel is measured later,
// the same frames in both plays.
constexpr int kFlightDragFrame = 20;
constexpr int kMeasureFrom = 40;
constexpr int kMeasureFrames = 30;

struct Steer {
  bool flew = false;
  float throwAfterDrag = 0;  // the car's throw just after the drag
  float throwMeasured = 0;   // and at the end of the measured stretch
  float travel = 0;          // sideways travel over the measured stretch, world x
  float screenTravel = 0;    // that travel as the live camera shows it, pixels
};

// Holds the finger down from the start at `heightShare` of the screen's
// height; it moves sideways by `dx` pixels on the ramp (five frames after the
// press) or in flight.
Steer Drive(float heightShare, float dx, bool inFlight) {
  Steer r;
  Level level("CarRamp_1");
  CarRamp::Car* car = level.car();
  if (!car) return r;
  level.Press(heightShare);
  level.Step(5);
  if (!inFlight) {
    level.DragBy(dx);
    level.Step();
    r.throwAfterDrag = car->xThrow;
  }
  level.StepUntil([&] { return level.state() != State::RUN; }, 60 * 20);
  if (level.state() != State::FLY) return r;
  for (int frame = 1; frame <= kMeasureFrom; ++frame) {
    level.Step();
    if (inFlight && frame == kFlightDragFrame) {
      level.DragBy(dx);
      level.Step();
      ++frame;
      r.throwAfterDrag = car->xThrow;
    }
  }
  const Vector3 before = car->GetPosition();
  level.Step(kMeasureFrames);
  r.flew = level.state() == State::FLY;
  const Vector3 after = car->GetPosition();
  r.travel = after.x - before.x;
  r.throwMeasured = car->xThrow;
  platform::Camera* cam = level.game->gameCamera->GetViewCamera();
  if (cam) {
    const Vector3 sideways(r.travel, 0, 0);
    r.screenTravel = cam->WorldToScreenPoint(after).x - cam->WorldToScreenPoint(after - sideways).x;
  }
  level.Release();
  return r;
}

TEST(CarRampSteer, TheSameDragOnTheRampAndInFlightSteersTheSame) {
  struct Case {
    float heightShare, dx;
  };
  // A drag just past the drag threshold, small and larger ones either way,
  // near the bottom, at the middle and near the top of the screen.
  const Case cases[] = {{0.5f, 60}, {0.5f, -60}, {0.5f, 12}, {0.2f, -40}, {0.8f, 90}};
  float sensitivity = 0;  // throw per pixel of the first case
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << " px at " << c.heightShare << " of the height");
    const Steer ground = Drive(c.heightShare, c.dx, false);
    const Steer flight = Drive(c.heightShare, c.dx, true);
    ASSERT_TRUE(ground.flew && flight.flew) << "the car came down before the end of the stretch";
    EXPECT_FLOAT_EQ(ground.throwAfterDrag, flight.throwAfterDrag);
    // A finger that stays where it is keeps its throw through the flight.
    EXPECT_FLOAT_EQ(ground.throwMeasured, ground.throwAfterDrag);
    EXPECT_FLOAT_EQ(flight.throwMeasured, flight.throwAfterDrag);
    // The car moves the same way, towards where the finger went on the screen.
    EXPECT_NEAR(ground.travel, flight.travel, 0.01f * std::fabs(flight.travel) + 1e-3f);
    EXPECT_GT(flight.travel * c.dx, 0.0f);
    EXPECT_GT(flight.screenTravel * c.dx, 0.0f);
    // As far for each pixel, wherever on the screen the finger is.
    const float perPixel = flight.throwAfterDrag / c.dx;
    if (sensitivity == 0) sensitivity = perPixel;
    EXPECT_NEAR(perPixel, sensitivity, 1e-4f * std::fabs(sensitivity));
  }
}

TEST(CarRampSteer, ADragAsLongAsTheScreenIsHighThrowsTheSteerScale) {
  Level level("CarRamp_1");
  CarRamp::Car* car = level.car();
  ASSERT_NE(car, nullptr);
  const float height = static_cast<float>(platform::Camera::main()->pixelHeight());
  level.Press(0.5f);
  level.Step();
  level.DragBy(-0.25f * height);
  level.Step();
  EXPECT_NEAR(car->xThrow, -0.25f * level.game->steerScale, 1e-3f);
  level.Release();
  level.Step();
  EXPECT_EQ(car->xThrow, 0.0f);
}

// A level whose steer scale is no positive number is reported, and its drags
// steer as the default scale steers them.
TEST(CarRampSteer, ASteerScaleThatIsNoPositiveNumberIsReportedAndTheDefaultSteers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float scale;
    bool faulty;
  };
  const Case cases[] = {{0.0f, true}, {-16.0f, true}, {nan, true}, {inf, true}, {8.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "steerScale " << c.scale);
    Level level("CarRamp_1", false, false);
    ASSERT_NE(level.game, nullptr);
    level.game->steerScale = c.scale;
    platform::LogCapture log;
    level.Begin();
    EXPECT_EQ(log.Contains(platform::LogLevel::Error, "Level data is faulty: steerScale"), c.faulty);
    const float scale = c.faulty ? CarRamp::Game::kDefaultSteerScale : c.scale;
    EXPECT_EQ(level.game->steerScale, scale);
    const float height = static_cast<float>(platform::Camera::main()->pixelHeight());
    level.Press(0.5f);
    level.Step();
    level.DragBy(0.1f * height);
    level.Step();
    EXPECT_NEAR(level.car()->xThrow, 0.1f * scale, 1e-3f);
  }
}

}  // namespace
}  // namespace carramp_test
