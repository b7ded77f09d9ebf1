// The laser duck's beam: kills what it crosses, ends at walls or at full
// length, turns at mirrors (at most 32 times a frame) and blows up its duck
// when it comes back to it.
#include <gtest/gtest.h>

#include <cmath>

#include "games/pullthepin/badboys/HazardLevel.h"
#include "games/pullthepin/traps/LaserDuck.h"
#include "games/pullthepin/traps/MirrorPin.h"

namespace hazard_tests {
namespace {

using PullThePinGame::LaserDuck;
using PullThePinGame::MirrorPin;

constexpr const char* kDuck = "Prefabs/PullThePin/Traps/LaserDuck";
constexpr const char* kMirror = "Prefabs/PullThePin/Traps/MirrorPin";

// A mirror pin whose mirror is turned `degrees` about z (0: its normal is +x).
MirrorPin* PlaceMirror(HazardLevel& level, Vector3 at, float degrees) {
  auto* pin = level.Place<MirrorPin>(kMirror, at);
  pin->display->SetLocalEulerAngles({0, 0, degrees});
  return pin;
}

void ExpectLineFollowsPoints(const LaserDuck* duck) {
  ASSERT_EQ(duck->rayLine->positionCount(), static_cast<int>(duck->points.size()));
  for (size_t i = 0; i < duck->points.size(); ++i) EXPECT_EQ(duck->rayLine->GetPosition(static_cast<int>(i)), duck->points[i]);
}

TEST(LaserDuck, TheBeamKillsEveryCharacterItCrossesAndEndsAtTheWall) {
  HazardLevel level;
  level.Floor();
  auto* duck = level.Place<LaserDuck>(kDuck, {-4, 0, 0});
  Character* near = level.MakeCharacter("Near", {-1, 0, 0});
  Character* far = level.MakeCharacter("Far", {1, 0, 0});
  level.Block("Wall", {3.2f, 1.0f}, {0.4f, 2.0f});
  level.Begin();

  level.Run(0.04f);

  EXPECT_EQ(near->GetState(), STATE::DEAD);
  EXPECT_EQ(far->GetState(), STATE::DEAD);
  ASSERT_EQ(duck->points.size(), 2u);
  EXPECT_EQ(duck->points[0], duck->eyePoint->position());
  EXPECT_NEAR(duck->points[1].x, 3.0f, 1e-3f);
  EXPECT_NEAR(duck->points[1].y, duck->points[0].y, 1e-3f);
  ExpectLineFollowsPoints(duck);
  EXPECT_TRUE(duck->sparkFX->isPlaying());
}

TEST(LaserDuck, WithNothingInRangeTheBeamEndsAtFullLengthWithoutSparks) {
  HazardLevel level;
  auto* duck = level.Place<LaserDuck>(kDuck, {-4, 0, 0});
  level.Begin();

  level.Run(0.04f);

  ASSERT_EQ(duck->points.size(), 2u);
  const Vector3 eye = duck->eyePoint->position();
  EXPECT_NEAR(duck->points[1].x, eye.x + duck->RAYCAST_LENGTH, 1e-3f);
  EXPECT_NEAR(duck->points[1].y, eye.y, 1e-3f);
  EXPECT_FALSE(duck->sparkFX->isPlaying());
}

struct Turn {
  const char* name;
  float mirrorDegrees;
  float endY;  // where the turned beam meets the ceiling (4) or the floor (0)
};

class LaserMirror : public ::testing::TestWithParam<Turn> {};

// The mirror's right vector is its normal: a beam from the left turns up or
// down by a right angle at a mirror turned by +-45 degrees.
TEST_P(LaserMirror, AMirrorTurnsTheBeam) {
  HazardLevel level;
  level.Floor();
  level.Block("Ceiling", {0, 4.25f}, {12, 0.5f});
  auto* duck = level.Place<LaserDuck>(kDuck, {-3, 0, 0});
  level.Begin();
  const float beamY = duck->eyePoint->position().y;
  PlaceMirror(level, {0, beamY, 0}, GetParam().mirrorDegrees);

  level.Run(0.06f);

  EXPECT_EQ(duck->contactMirrorCount, 1);
  ASSERT_EQ(duck->points.size(), 3u);
  EXPECT_NEAR(duck->points[1].y, beamY, 1e-3f);
  EXPECT_NEAR(duck->points[2].x, duck->points[1].x, 1e-3f);
  EXPECT_NEAR(duck->points[2].y, GetParam().endY, 1e-3f);
  ExpectLineFollowsPoints(duck);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaserMirror,
                         ::testing::Values(Turn{"Down", 45, 0.0f}, Turn{"Up", -45, 4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two mirrors face each other across the beam, which would bounce between
// them for ever: it stops after 32 reflections, at the last mirror it meets.
TEST(LaserDuck, TwoFacingMirrorsStopTheBeamAfterThirtyTwoReflections) {
  HazardLevel level;
  auto* duck = level.Place<LaserDuck>(kDuck, {0, 0, 0});
  // The eye above the duck's own body, so that the returning beam passes over it.
  duck->eyePoint->SetPosition({0.3f, 1.5f, 0});
  MirrorPin* right = PlaceMirror(level, {2, 1.5f, 0}, 0);
  MirrorPin* left = PlaceMirror(level, {-2, 1.5f, 0}, 0);
  level.Begin();

  level.Run(0.04f);

  EXPECT_EQ(duck->contactMirrorCount, LaserDuck::MAX_MIRROR_CONTACTS);
  ASSERT_EQ(duck->points.size(), static_cast<size_t>(LaserDuck::MAX_MIRROR_CONTACTS) + 2);
  // Right, left, right, ...: the 33rd mirror point (a right one) ends the beam.
  const float rightFace = right->display->position().x - 0.06f;
  const float leftFace = left->display->position().x + 0.06f;
  for (size_t i = 1; i < duck->points.size(); ++i)
    EXPECT_NEAR(duck->points[i].x, i % 2 == 1 ? rightFace : leftFace, 1e-3f) << i;
  ExpectLineFollowsPoints(duck);
  EXPECT_FALSE(duck->IsDeleted());
}

TEST(LaserDuck, ABeamSentBackIntoItsDuckBlowsItUp) {
  HazardLevel level;
  auto* duck = level.Place<LaserDuck>(kDuck, {-3, 0, 0});
  Ref<LaserDuck> ref(duck);
  level.Begin();
  PlaceMirror(level, {0, duck->eyePoint->position().y, 0}, 0);

  level.Run(0.1f);

  EXPECT_FALSE(ref);
}

TEST(LaserDuck, ABeamThatMeetsAnotherDuckBlowsItUpAndGoesOn) {
  HazardLevel level;
  level.Floor();
  auto* duck = level.Place<LaserDuck>(kDuck, {-4, 0, 0});
  Ref<LaserDuck> other = level.Place<LaserDuck>(kDuck, {-1, 0, 0});
  other->display->SetLocalEulerAngles({0, -90, 0});  // looking back at the first
  Character* girl = level.MakeCharacter("Girl", {2, 0, 0});
  level.Begin();

  level.Run(0.1f);

  EXPECT_FALSE(other);
  EXPECT_EQ(girl->GetState(), STATE::DEAD);
  // The first to shine blew the other up before the other's beam was cast.
  EXPECT_FALSE(duck->IsDeleted());
}

}  // namespace
}  // namespace hazard_tests
