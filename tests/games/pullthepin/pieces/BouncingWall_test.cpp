// The bouncing wall: the side it throws a body to, the jolt it makes, and its
// spring back to rest within 0.25 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "PiecesTestUtil.h"
#include "games/pullthepin/pieces/BoucingWall.h"
#include "platform/physics2d/CircleCollider2D.h"

using namespace pieces_test;
using PullThePinGame::BoucingWall;

namespace {

class WallTest : public PieceLevel {
 protected:
  // A ball without gravity moving at `velocity`.
  Rigidbody2D* Ball(Vector2 at, Vector2 velocity, float mass = 1.0f, float gravity = 0.0f) {
    GameObject* go = GameObject::Create("Ball");
    go->transform()->SetPosition(Vector3(at.x, at.y, 0.0f));
    auto* rb = go->AddComponent<Rigidbody2D>();
    go->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    rb->SetMass(mass);
    rb->SetGravityScale(gravity);
    rb->SetVelocity(velocity);
    return rb;
  }
};

struct SideCase {
  const char* name;
  float wallX, ballX, ballVx;  // a standing wall (right axis +x) and a ball coming at it
  float mass;
  float throwSign;  // the side the push points to
  bool thrown;      // false: the push points into the wall, so the ball is not thrown back
  float jolt;       // how far the wall jumps along x
};
// Cases print as their names.
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class WallSide : public WallTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(WallSide, ThrowsTheBodyTowardsTheWorldOriginAndJoltsTheOtherWay) {
  const SideCase& c = GetParam();
  BoucingWall* wall = PlaceItem<BoucingWall>("BouncingWall", Vector3(c.wallX, 0.0f, 0.0f));
  Rigidbody2D* ball = Ball(Vector2(c.ballX, 0.0f), Vector2(c.ballVx, 0.0f), c.mass);
  Begin();
  float extreme = 0.0f;
  for (int i = 0; i < 40; ++i) {
    Step();
    const float dx = wall->transform()->position().x - c.wallX;
    if (std::fabs(dx) > std::fabs(extreme)) extreme = dx;
  }
  if (c.thrown)
    EXPECT_GT(ball->velocity().x * c.throwSign, 3.0f);
  else
    EXPECT_GT(ball->velocity().x * c.throwSign, -0.5f);
  // The largest offset is seen in the frame after the hit, one frame of easing in.
  const float u = 4.0f * (BoucingWall::SPRING_TIMER - 0.02f);
  EXPECT_NEAR(extreme, c.jolt * u * u, 1e-4f);
  EXPECT_EQ(wall->transform()->position().x, c.wallX);  // back at rest
}

INSTANTIATE_TEST_SUITE_P(
    Sides, WallSide,
    ::testing::Values(SideCase{"LeftWallThrowsRight", -3.0f, -1.5f, -4.0f, 1.0f, 1.0f, true, -0.1f},
                      SideCase{"RightWallThrowsLeft", 3.0f, 1.5f, 4.0f, 1.0f, -1.0f, true, 0.1f},
                      SideCase{"HeavyBodyJoltIsCapped", -3.0f, -1.5f, -4.0f, 5.0f, 1.0f, true, -0.25f},
                      // Left of the origin the push is to the right, into this wall.
                      SideCase{"WallLeftOfTheOriginHitFromItsLeft", -1.0f, -2.5f, 4.0f, 1.0f, 1.0f, false, -0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallTest, SpringsBackToRestOnAnEaseInCurveWithinAQuarterSecond) {
  // A springy floor below the origin (right axis turned to +y) and a ball dropped on it.
  BoucingWall* wall = PlaceItem<BoucingWall>("BouncingWall", Vector3(0.0f, -3.0f, 0.0f), Vector3(0, 0, 90));
  Rigidbody2D* ball = Ball(Vector2(0.0f, -1.0f), Vector2::zero(), 1.0f, 1.0f);
  Begin();
  int frames = 0;
  while (wall->ticker <= 0.0f && frames++ < 100) Step();
  ASSERT_GT(wall->ticker, 0.0f) << "the ball never hit the wall";
  // Jolted down by 0.1 and easing back: offset = 0.1 * (4 * ticker)^2.
  for (int n = 1; n <= 14; ++n) {
    const float ticker = std::max(BoucingWall::SPRING_TIMER - 0.02f * n, 0.0f);
    EXPECT_NEAR(wall->transform()->position().y, -3.0f - 0.1f * 16.0f * ticker * ticker, 1e-4f) << "frame " << n;
    Step();
  }
  EXPECT_EQ(wall->transform()->position().y, -3.0f);
  EXPECT_EQ(wall->ticker, 0.0f);
  EXPECT_GT(ball->velocity().y, 3.0f);  // thrown back up
}

}  // namespace
