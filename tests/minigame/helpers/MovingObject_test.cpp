// The waypoint mover: the order it visits its points in, its pauses at the
// ends, and its steady speed. The owner pattern of the games is followed:
// each frame the position is asked for with the current one as the default.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "minigame/helpers/MovingObject.h"
#include "platform/core/Transform.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

class MoverTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;

  // A mover at `start` with one child per waypoint (world positions).
  MovingObject* MakeMover(Vector3 start, const std::vector<Vector3>& waypoints, bool isLoop = false,
                          bool isWaitAtTheEnd = false, float waitTime = 0.5f, float baseSpeed = 1) {
    GameObject* root = GameObject::Create("Mover");
    root->SetActive(false);  // settings first, then the creation hook
    root->transform()->SetPosition(start);
    for (size_t i = 0; i < waypoints.size(); ++i) {
      GameObject* p = GameObject::Create("Point" + std::to_string(i + 1));
      p->transform()->SetParent(root->transform());
      p->transform()->SetPosition(waypoints[i]);
    }
    auto* mover = root->AddComponent<MovingObject>();
    mover->isLoop = isLoop;
    mover->isWaitAtTheEnd = isWaitAtTheEnd;
    mover->waitTime = waitTime;
    mover->baseSpeed = baseSpeed;
    root->SetActive(true);
    return mover;
  }

  // The positions of `frames` frames, starting from the path's first point.
  static std::vector<Vector3> Drive(MovingObject* mover, int frames, float dt) {
    std::vector<Vector3> out;
    Vector3 pos = mover->Path.empty() ? Vector3::zero() : mover->Path[0];
    for (int i = 0; i < frames; ++i) {
      pos = mover->GetPosition(dt, pos);
      out.push_back(pos);
    }
    return out;
  }

  // The path points passed, in order: a point counts when the object comes
  // within `near` of it; repeats while lingering there are merged.
  static std::vector<int> Visits(const MovingObject* mover, const std::vector<Vector3>& positions, float near) {
    std::vector<int> out;
    for (const Vector3& p : positions)
      for (int i = 0; i < static_cast<int>(mover->Path.size()); ++i)
        if (Vector3::Distance(p, mover->Path[i]) < near && (out.empty() || out.back() != i)) out.push_back(i);
    return out;
  }

  // Runs of frames in which the object did not move, as (frame, length).
  static std::vector<std::pair<int, int>> Stops(const std::vector<Vector3>& positions) {
    std::vector<std::pair<int, int>> out;
    for (size_t i = 1; i < positions.size(); ++i) {
      if (positions[i] != positions[i - 1]) continue;
      if (!out.empty() && out.back().first + out.back().second == static_cast<int>(i))
        ++out.back().second;
      else
        out.push_back({static_cast<int>(i), 1});
    }
    return out;
  }
};

}  // namespace

TEST_F(MoverTest, TakesItsPathFromItsOwnPositionAndItsChildren) {
  auto* mover = MakeMover({1, 1, 0}, {{3, 1, 0}, {3, 4, 0}});
  EXPECT_EQ(mover->pointsCount, 3);
  EXPECT_EQ(mover->Path, (std::vector<Vector3>{{1, 1, 0}, {3, 1, 0}, {3, 4, 0}}));
  EXPECT_EQ(mover->GetDirection(), Vector3(1, 0, 0)) << "the first segment is set up at once";
  // The path stays where it was taken, whatever moves later.
  mover->transform()->SetPosition({10, 10, 0});
  EXPECT_EQ(mover->Path[1], Vector3(3, 1, 0));
}

TEST_F(MoverTest, WithoutChildrenItStaysWhereItIs) {
  auto* mover = MakeMover({2, 3, 4}, {});
  EXPECT_EQ(mover->pointsCount, 1);
  for (float dt : {0.0f, 0.02f, 1.0f, 10.0f}) EXPECT_EQ(mover->GetPosition(dt, {9, 9, 9}), Vector3(2, 3, 4));
  EXPECT_TRUE(mover->MoveToNextDestination()) << "nothing to step to, and no turn";
  EXPECT_EQ(mover->GetDirection(), Vector3::forward());
}

struct OrderCase {
  const char* name;
  bool isLoop;
  std::vector<int> visits;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class MoverOrder : public MoverTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(MoverOrder, VisitsThePointsInOrder) {
  const OrderCase& c = GetParam();
  auto* mover = MakeMover({0, 0, 0}, {{2, 0, 0}, {2, 2, 0}}, c.isLoop);
  // 0.01 s frames at 2 units a second: steps of 0.02, always within 0.05 of each point.
  std::vector<int> seen = Visits(mover, Drive(mover, 1200, 0.01f), 0.05f);
  seen.resize(std::min(seen.size(), c.visits.size()));
  EXPECT_EQ(seen, c.visits);
}

INSTANTIATE_TEST_SUITE_P(Modes, MoverOrder,
                         ::testing::Values(OrderCase{"BackAndForth", false, {0, 1, 2, 1, 0, 1, 2, 1, 0}},
                                           OrderCase{"Loop", true, {0, 1, 2, 0, 1, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoverTest, BackAndForthPausesAtTheEndsWhenAskedTo) {
  const float dt = 0.01f;
  auto* mover = MakeMover({0, 0, 0}, {{2, 0, 0}, {2, 2, 0}}, false, true, 0.5f);
  std::vector<Vector3> positions = Drive(mover, 1000, dt);
  std::vector<std::pair<int, int>> stops = Stops(positions);
  ASSERT_GE(stops.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Vector3 at = positions[stops[i].first];
    // The turning frame and the first frame back add a frame each to the pause.
    EXPECT_NEAR(stops[i].second * dt, 0.5f, 3 * dt) << "stop " << i;
    // The stops alternate between the far end and the start.
    const Vector3 end = i % 2 == 0 ? mover->Path[2] : mover->Path[0];
    EXPECT_LT(Vector3::Distance(at, end), 0.05f) << "stop " << i;
  }
}

TEST_F(MoverTest, BackAndForthWithoutPausesTurnsAtOnce) {
  auto* mover = MakeMover({0, 0, 0}, {{2, 0, 0}, {2, 2, 0}});
  std::vector<Vector3> positions = Drive(mover, 1000, 0.01f);
  std::vector<std::pair<int, int>> stops = Stops(positions);
  EXPECT_GE(stops.size(), 4u);
  for (auto& [frame, length] : stops) {
    EXPECT_LE(length, 2) << "frame " << frame;
    const Vector3 at = positions[frame];
    EXPECT_GT(Vector3::Distance(at, mover->Path[1]), 1.0f) << "no stop at the middle point, frame " << frame;
  }
}

TEST_F(MoverTest, LoopDoesNotPauseEvenWhenAskedTo) {
  auto* mover = MakeMover({0, 0, 0}, {{2, 0, 0}, {2, 2, 0}}, true, true);
  // The end pause belongs to back-and-forth runs; a loop at most lands on a
  // point one frame and leaves it the next.
  for (auto& [frame, length] : Stops(Drive(mover, 1000, 0.01f))) EXPECT_EQ(length, 1) << "frame " << frame;
}

struct SpeedCase {
  const char* name;
  bool isLoop;
  float baseSpeed;
  std::vector<Vector3> waypoints;  // from the origin
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class MoverSpeed : public MoverTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(MoverSpeed, MovesAtBaseSpeedTimesSegmentsUnitsASecond) {
  const SpeedCase& c = GetParam();
  const float dt = 0.01f;
  auto* mover = MakeMover({0, 0, 0}, c.waypoints, c.isLoop, false, 0.5f, c.baseSpeed);
  const float expected = c.baseSpeed * static_cast<float>(mover->pointsCount - 1) * dt;
  std::vector<Vector3> positions = Drive(mover, 1500, dt);
  // Every step away from the points has the same length, the closing segment
  // of a loop included. Steps that round, reach or turn at a point are left out.
  auto nearPoint = [&](const Vector3& p) {
    for (const Vector3& q : mover->Path)
      if (Vector3::Distance(p, q) < 1.5f * expected) return true;
    return false;
  };
  int straight = 0;
  for (size_t i = 1; i < positions.size(); ++i) {
    if (nearPoint(positions[i - 1]) || nearPoint(positions[i])) continue;
    Vector3 b = positions[i] - positions[i - 1];
    ++straight;
    ASSERT_NEAR(b.magnitude(), expected, expected * 1e-3f) << "frame " << i;
  }
  EXPECT_GT(straight, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MoverSpeed,
    ::testing::Values(SpeedCase{"OneChild", false, 1.0f, {{1, 0, 0}}},
                      SpeedCase{"UnevenSegments", false, 1.5f, {{1, 0, 0}, {1, 3, 0}, {-2, 3, 0}}},
                      SpeedCase{"LoopWithClosingSegment", true, 0.5f, {{2, 0, 0}, {2, 1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoverTest, DirectionFollowsTheSegment) {
  auto* mover = MakeMover({0, 0, 0}, {{2, 0, 0}, {2, 2, 0}});
  std::vector<Vector3> directions;
  Vector3 pos;
  for (int i = 0; i < 450; ++i) {
    pos = mover->GetPosition(0.01f, pos);
    if (directions.empty() || directions.back() != mover->GetDirection()) directions.push_back(mover->GetDirection());
  }
  directions.resize(std::min<size_t>(directions.size(), 5));
  EXPECT_EQ(directions, (std::vector<Vector3>{{1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}}));
}

TEST_F(MoverTest, ResetRestartsTheCurrentSegment) {
  auto* mover = MakeMover({0, 0, 0}, {{4, 0, 0}});
  Vector3 pos = Drive(mover, 50, 0.01f).back();
  ASSERT_GT(pos.x, 0.4f);
  mover->Reset();
  EXPECT_LT(mover->GetPosition(0.01f, pos).x, 0.02f);
}
