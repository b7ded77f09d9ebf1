// The rolling rock rumbles: its sound source carries the rumble clip and keeps
// it playing, in a loop, while the rock rolls, and goes quiet once the rock has
// left the level.
#include <gtest/gtest.h>

#include "games/pullthepin/pieces/ObstacleItem.h"
#include "games/pullthepin/pieces/PiecesTestUtil.h"
#include "platform/audio/AudioSource.h"

using namespace pieces_test;
using PullThePinGame::RollingRock;

namespace {

TEST_F(PieceLevel, TheRollingRockRumblesWhileItRolls) {
  Floor(0.0f);
  RollingRock* rock = PlaceItem<RollingRock>("RollingRock", Vector3(-2.0f, 0.5f, 0.0f));
  ASSERT_NE(rock->rollingAmb.get(), nullptr);
  platform::AudioSource* rumble = rock->rollingAmb.get();
  ASSERT_NE(rumble->clip.get(), nullptr) << "the rumble has no clip";
  EXPECT_GT(rumble->clip->length(), 0.0f);
  EXPECT_TRUE(rumble->loop);
  rock->body->SetVelocity(Vector2(1.5f, 0.0f));
  Begin();
  float longest = 0.0f;
  for (int i = 0; i < 5; ++i) {
    Step(30);
    SCOPED_TRACE(i);
    EXPECT_TRUE(rumble->isPlaying());
    longest = std::max(longest, rumble->time());
  }
  EXPECT_GT(longest, 0.0f) << "the clip never moved on";
}

TEST_F(PieceLevel, TheRumbleStopsWhenTheRockFallsOutOfTheLevel) {
  Place("Blocks/DeadZone", Vector3(0.0f, -3.0f, 0.0f));
  RollingRock* rock = PlaceItem<RollingRock>("RollingRock", Vector3(0.0f, 0.0f, 0.0f));
  Ref<platform::AudioSource> rumble = rock->rollingAmb;
  ASSERT_TRUE(rumble);
  Begin();
  Step(5);
  EXPECT_TRUE(rumble->isPlaying());
  Step(150);
  EXPECT_TRUE(!rumble || !rumble->isPlaying());
}

}  // namespace
