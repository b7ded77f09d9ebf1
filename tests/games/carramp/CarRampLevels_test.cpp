// Every car-ramp level played as a player plays it: hold the finger down from
// the start (steering where the level asks for it) and the car takes off,
// lands, comes to rest within the level's bound, and the level is won two
// seconds after the flag. Left alone, the car never leaves the start.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "CarRampFixture.h"
#include "app/autoplay/ScriptPlayer.h"
#include "lumafox_paths.h"
#include "platform/render/Camera.h"

namespace carramp_test {
namespace {

using State = CarRamp::Car::State;

struct LevelCase {
  const char* scene;
  float steerPixels;   // sideways drag held through the flight (0: straight)
  bool pickup;         // the star (or egg) on the pad is collected
  bool clearOfBubble;  // the ramp shows below the start-of-level bubble
};

const LevelCase kLevels[] = {
    {"CarRamp_1", 0, false, true}, {"CarRamp_2", 0, true, true}, {"CarRamp_3", -44, true, true},
    {"CarRamp_4", 46, true, true}, {"CarRamp_5", -56, true, true},
};

struct Flight {
  bool won = false;
  float takeOffZ = -1, landZ = -1, restZ = -1;
  int distance = 0;
  bool restFault = false;
  float restTime = -1;
  int spheresLeft = 0;
  std::vector<std::pair<int, Vector3>> changes;  // frame and position of each state change
};

Flight Play(const LevelCase& c, bool showEgg) {
  Flight r;
  Level level(c.scene, showEgg);
  if (!level.car()) return r;
  const bool trace = std::getenv("CARRAMP_TRACE") != nullptr;
  level.Press();
  level.Step();
  State last = level.state();
  for (int frame = 0; frame < 60 * 40 && !level.game->HasEnd(); ++frame) {
    if (frame == 1 && c.steerPixels != 0) level.DragBy(c.steerPixels);
    level.Step();
    const State s = level.state();
    if (s != last) {
      const Vector3 p = level.car()->GetPosition();
      if (s == State::FLY) r.takeOffZ = p.z;
      if (s == State::HIT) {
        r.landZ = p.z;
        level.Release();
      }
      if (s == State::END) r.restZ = p.z;
      r.changes.emplace_back(frame, p);
      if (trace)
        std::printf("%s frame %d state %d at (%.2f, %.2f, %.2f) v %.2f\n", c.scene, frame, static_cast<int>(s), p.x, p.y,
                    p.z, level.car()->body->velocity().magnitude());
      last = s;
    }
  }
  r.won = level.game->HasWon();
  r.distance = level.game->curDistance;
  r.restFault = level.game->HasRestFault();
  r.restTime = level.game->RestTime();
  for (CarRamp::Sphere* s : platform::FindObjectsOfType<CarRamp::Sphere>()) {
    (void)s;
    ++r.spheresLeft;
  }
  return r;
}

class CarRampLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(CarRampLevels, HoldingWinsAndTheCarRestsWithinTheLevelsBound) {
  const LevelCase& c = GetParam();
  for (bool egg : {false, true}) {
    SCOPED_TRACE(egg ? "eggs shown" : "stars shown");
    const Flight r = Play(c, egg);
    EXPECT_TRUE(r.won);
    EXPECT_GT(r.takeOffZ, 0);
    EXPECT_GT(r.landZ, r.takeOffZ + 10) << "the car should fly well past the lip";
    EXPECT_FALSE(r.restFault) << "rested after " << r.restTime << " s";
    EXPECT_GE(r.restTime, 0);
    EXPECT_GE(r.distance, static_cast<int>(r.restZ) - 1);
    if (c.pickup) { EXPECT_EQ(r.spheresLeft, 0) << "the pickup on the pad was missed"; }
  }
}

TEST_P(CarRampLevels, LeftAloneTheCarStaysAtTheStart) {
  Level level(GetParam().scene);
  ASSERT_NE(level.car(), nullptr);
  level.Step(60 * 8);
  EXPECT_FALSE(level.game->HasEnd());
  EXPECT_EQ(level.state(), State::RUN);
  EXPECT_LT(level.car()->GetPosition().z, 1.0f);
  EXPECT_TRUE(level.car()->IsAtRest());
}

TEST_P(CarRampLevels, TheSameInputGivesTheSameFlightEveryTime) {
  const Flight a = Play(GetParam(), false);
  const Flight b = Play(GetParam(), false);
  ASSERT_EQ(a.changes.size(), b.changes.size());
  for (size_t i = 0; i < a.changes.size(); ++i) {
    EXPECT_EQ(a.changes[i].first, b.changes[i].first);
    // Bit for bit: the physics replays exactly.
    EXPECT_EQ(a.changes[i].second.x, b.changes[i].second.x);
    EXPECT_EQ(a.changes[i].second.y, b.changes[i].second.y);
    EXPECT_EQ(a.changes[i].second.z, b.changes[i].second.z);
  }
}

// The start-of-level bubble covers the top quarter of the screen: held from
// the start, the ramp's lip stays below it through the first five seconds
// (until the car takes off, the lip's screen height is what the player reads).
TEST_P(CarRampLevels, TheRampShowsBelowTheStartBubble) {
  if (!GetParam().clearOfBubble) GTEST_SKIP() << "a level for later, framed from higher up";
  Level level(GetParam().scene);
  ASSERT_NE(level.car(), nullptr);
  platform::GameObject* takeOff = platform::GameObject::Find("Take-off");
  ASSERT_NE(takeOff, nullptr);
  const Vector3 lip = takeOff->transform()->position() - Vector3(0, 1.5f, 3.5f);
  platform::Camera* cam = level.game->gameCamera->GetViewCamera();
  ASSERT_NE(cam, nullptr);
  level.Press();
  for (int frame = 0; frame < 5 * 60 && level.state() == State::RUN; ++frame) {
    level.Step();
    const Vector3 s = cam->WorldToScreenPoint(lip);
    ASSERT_GT(s.z, 0) << "frame " << frame;
    ASSERT_LT(s.y, 0.72f * cam->pixelHeight()) << "frame " << frame << ": the lip is under the bubble";
  }
  level.Release();
}

// The level's recorded solution, played as the level-replay tool plays it:
// it wins, and on a level with a pickup it steers the car to it (the star,
// and the egg when the eggs are shown).
TEST_P(CarRampLevels, TheRecordedSolutionWinsAndReachesThePickup) {
  const LevelCase& c = GetParam();
  std::ifstream in(std::string(LUMAFOX_SOURCE_DIR) + "/tests/levels/replays/" + c.scene + ".solution.replay");
  std::stringstream text;
  text << in.rdbuf();
  autoplay::Script script;
  std::string error;
  ASSERT_TRUE(autoplay::ParseScript(text.str(), script, error)) << error;
  for (bool egg : {false, true}) {
    SCOPED_TRACE(egg ? "eggs shown" : "stars shown");
    Level level(c.scene, egg, false);
    ASSERT_NE(level.game, nullptr);
    level.game->BeginGame(false);
    autoplay::ScriptPlayer player(script);
    const long limit = static_cast<long>(script.limitSeconds * 60);
    for (long frame = 0; frame < limit && !level.game->HasEnd(); ++frame) {
      ASSERT_TRUE(player.Inject(frame, error)) << error;
      level.Step();
    }
    EXPECT_TRUE(level.game->HasWon());
    if (c.pickup) {
      EXPECT_TRUE(platform::FindObjectsOfType<CarRamp::Sphere>().empty()) << "the pickup on the pad was missed";
      EXPECT_GT(level.game->bonusMutiplier, 1) << "the car came down short of the cash pad";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, CarRampLevels, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace carramp_test
