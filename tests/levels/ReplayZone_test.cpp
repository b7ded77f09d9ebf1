// The zone actions of the replay scripts: a colour-fill level that opens with
// its colours shuffled is won by one script on every shuffle, because each tap
// names the zone by the colour it shows or the colour it wants, and the shipped
// scripts of wrong moves and of no moves never win it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "LevelReplay.h"
#include "lumafox_paths.h"

namespace {

std::string ReadReplay(const std::string& file) {
  std::ifstream in(std::string(LUMAFOX_SOURCE_DIR) + "/tests/levels/replays/" + file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ReplayScript, ReadsZoneActions) {
  levelreplay::Script s;
  std::string error;
  ASSERT_TRUE(levelreplay::ParseScript("@30 tapzone showing 2\n@70 tapzone for 0  # pour\n", s, error)) << error;
  ASSERT_EQ(s.actions.size(), 2u);
  EXPECT_EQ(s.actions[0].kind, levelreplay::Action::Kind::Tap);
  EXPECT_EQ(s.actions[0].zone, levelreplay::Action::Zone::Showing);
  EXPECT_EQ(s.actions[0].colour, 2);
  EXPECT_EQ(s.actions[1].zone, levelreplay::Action::Zone::For);
  EXPECT_EQ(s.actions[1].colour, 0);
  // Other taps aim at no zone.
  ASSERT_TRUE(levelreplay::ParseScript("@3 tap Pins/Pin 1\n", s, error));
  EXPECT_EQ(s.actions[0].zone, levelreplay::Action::Zone::None);
  for (const char* bad : {"@3 tapzone\n", "@3 tapzone showing\n", "@3 tapzone wanting 1\n", "@3 tapzone for -1\n",
                          "@3 tapzone for 1.5\n", "@3 tapzone for 1 2\n", "@3 tapzone showing 256\n"}) {
    EXPECT_FALSE(levelreplay::ParseScript(bad, s, error)) << bad;
    EXPECT_NE(error.find("needs"), std::string::npos) << bad << " -> " << error;
  }
}

struct ScriptRun {
  const char* script;
  levelreplay::Outcome outcome;
};

class ShuffledInk : public testing::TestWithParam<uint64_t> {};

// Different seeds draw different openings; the solution wins each of them.
TEST_P(ShuffledInk, OneScriptWinsWhateverTheShuffle) {
  for (const ScriptRun& run : {ScriptRun{"Ink_5.solution.replay", levelreplay::Outcome::Won},
                         ScriptRun{"Ink_5.wrong.replay", levelreplay::Outcome::Timeout},
                         ScriptRun{"Ink_5.nothing.replay", levelreplay::Outcome::Timeout}}) {
    SCOPED_TRACE(run.script);
    levelreplay::Script script;
    std::string error;
    ASSERT_TRUE(levelreplay::ParseScript(ReadReplay(run.script), script, error)) << error;
    levelreplay::Options options;
    options.level = "Ink_5";
    options.seed = GetParam();
    const levelreplay::Result r = levelreplay::Replay(options, script);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.outcome, run.outcome) << "seed " << GetParam();
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShuffledInk, testing::Values(1u, 7u, 20261218u, 99991u));

TEST(ReplayZone, AZoneThatNoneAnswersStopsTheReplayWithItsLine) {
  levelreplay::Script script;
  std::string error;
  // Right after the opening every zone shows a colour; colour 9 is in no zone.
  ASSERT_TRUE(levelreplay::ParseScript("limit 3\n@30 tapzone showing 9\n", script, error)) << error;
  levelreplay::Options options;
  options.level = "Ink_5";
  const levelreplay::Result r = levelreplay::Replay(options, script);
  EXPECT_NE(r.error.find("line 2"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("colour 9"), std::string::npos) << r.error;
}

}  // namespace
