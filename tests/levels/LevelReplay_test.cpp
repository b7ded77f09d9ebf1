// Every recorded script under tests/levels/replays replays to the outcome it
// expects: each level's solution wins, each recorded wrong move loses, and a
// script expecting a timeout neither wins nor loses within its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "LevelReplay.h"
#include "lumafox_paths.h"

namespace {

namespace fs = std::filesystem;

// Turns each recorded script into a test of its own and checks the script parser separately. The
// file names gathered here become the parameters of the suite; for each one the test body parses
// the script in-process to learn its expected outcome, then runs the replay program as a child and
// compares both its exit code and its printed outcome word. The level is not stated in the script:
// it comes from the file name.
std::vector<std::string> Scripts() {
  std::vector<std::string> out;
  fs::path dir = fs::path(LUMAFOX_SOURCE_DIR) / "tests/levels/replays";
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception while the suite is being set up.
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".replay") out.push_back(e.path().filename().string());
  // Directory order is unspecified, so sorting keeps the order of the tests the same from run to
  // run.
  std::sort(out.begin(), out.end());
  return out;
}

// Reports no error itself: a file that cannot be opened comes back as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LevelReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelReplay, ReachesItsExpectedOutcome) {
  const std::string file = GetParam();
  const fs::path path = fs::path(LUMAFOX_SOURCE_DIR) / "tests/levels/replays" / file;
  levelreplay::Script script;
  std::string error;
  ASSERT_TRUE(levelreplay::ParseScript(ReadFile(path), script, error)) << file << ": " << error;
  // Must be fatal, because the optional is dereferenced below to pick the exit code.
  ASSERT_TRUE(script.expect.has_value()) << file << " does not say what it expects";
  // Everything before the first dot is the level, so several scripts can share one: a file named
  // Amaze_1.wrong.replay would play Amaze_1.
  const std::string level = file.substr(0, file.find('.'));
  // The tool itself, as a player of the levels would run it.
  std::string cmd = std::string("\"") + LUMAFOX_REPLAY_BINARY + "\" --level " + level + " --script \"" +
                    path.string() + "\" 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  int status = ::pclose(pipe);
  // The exit code is only meaningful if the child ended by itself; one killed by a signal stops
  // here with its output.
  ASSERT_TRUE(WIFEXITED(status)) << output;
  // The replay program's exit codes: 0 for won, 1 for lost, 2 for a timeout.
  const int expectedCode = *script.expect == levelreplay::Outcome::Won    ? 0
                           : *script.expect == levelreplay::Outcome::Lost ? 1
                                                                          : 2;
  const std::string expectedWord = levelreplay::OutcomeName(*script.expect);
  // Prints at most the last 3000 characters, where the outcome is nearest: 3500 characters of
  // output are shown from offset 500.
  EXPECT_EQ(WEXITSTATUS(status), expectedCode) << file << " printed:\n" << output.substr(output.size() > 3000 ? output.size() - 3000 : 0);
  EXPECT_NE(output.find(expectedWord + "\n"), std::string::npos) << output.substr(output.size() > 3000 ? output.size() - 3000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LevelReplay, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs unique names, so two files differing just in punctuation would
                           // clash.
                           std::string n = info.param.substr(0, info.param.rfind('.'));
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
// Without this, an empty script list would be reported as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelReplay);

TEST(ReplayScript, ParsesActionsAndRefusesFaults) {
  levelreplay::Script s;
  std::string error;
  ASSERT_TRUE(levelreplay::ParseScript("expect won\nlimit 12\n@30 tap Pins/Pin 1\n@5 drag 1.5 -2 0 3 8\n"
                                       "@90 swipe -3 1 3 1 12 # cut\n",
                                       s, error))
      << error;
  EXPECT_EQ(s.expect, levelreplay::Outcome::Won);
  EXPECT_DOUBLE_EQ(s.limitSeconds, 12.0);
  ASSERT_EQ(s.actions.size(), 3u);
  EXPECT_EQ(s.actions[0].frame, 5);  // sorted by frame
  EXPECT_TRUE(s.actions[0].target.empty());
  EXPECT_FLOAT_EQ(s.actions[0].x, 1.5f);
  EXPECT_FLOAT_EQ(s.actions[0].dy, 3.0f);
  EXPECT_EQ(s.actions[0].frames, 8);
  EXPECT_EQ(s.actions[1].target, "Pins/Pin 1");
  EXPECT_EQ(s.actions[2].kind, levelreplay::Action::Kind::Swipe);
  // For a swipe, dx and dy hold the end point, not the distance: from x -3 to x 3 this is 3, not
  // 6.
  EXPECT_FLOAT_EQ(s.actions[2].dx, 3.0f);

  struct Bad {
    const char* text;
    const char* says;
  };
  for (const Bad& b : {Bad{"expect maybe\n", "line 1"}, Bad{"\n@x tap A\n", "line 2"}, Bad{"@3 poke A\n", "unknown"},
                       Bad{"@3 swipe 1 2\n", "swipe needs"}, Bad{"tap A\n", "@FRAME"}, Bad{"limit -1\n", "limit"}}) {
    EXPECT_FALSE(levelreplay::ParseScript(b.text, s, error)) << b.text;
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
}

}  // namespace
