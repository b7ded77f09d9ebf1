// The maze levels cannot be lost, so a player who does nothing is never
// handed a win: the level replayer runs out of time on every one of them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "LevelReplay.h"
#include "lumafox_paths.h"

namespace {

class MazeIdle : public ::testing::TestWithParam<int> {};

TEST_P(MazeIdle, DoingNothingNeverWins) {
  levelreplay::TempFolder temp("maze-idle");
  const std::string script = temp.path() + "/idle.replay";
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("# No swipe at all.\nlimit 15\n", f);
    std::fclose(f);
  }
  const std::string level = "Amaze_" + std::to_string(GetParam());
  const std::string cmd = std::string("\"") + LUMAFOX_REPLAY_BINARY + "\" --level " + level + " --script \"" + script + "\" 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 2) << output;
  EXPECT_NE(output.find("timeout\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("WIN!"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Levels, MazeIdle, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
