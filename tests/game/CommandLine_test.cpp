// The game binary's command line: a test level runs to its win headless, and
// bad arguments or a missing scene end with a one-line reason.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "lumafox_paths.h"

namespace {

struct GameRun {
  int status;
  std::string output;
};

GameRun RunGame(const std::string& args) {
  // popen captures standard output alone, so standard error is merged in to catch the failure
  // reasons too. The shell splits args at spaces.
  std::string cmd = std::string(LUMAFOX_GAME_BINARY) + " " + args + " 2>&1";
  GameRun r{-1, {}};
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
  // Closing waits for the game to end, so the output is read to its end first. The raw value is a
  // wait status, not the exit code, which has to be unpacked from it; -1 stands for a run that
  // could not start or was ended by a signal.
  int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

std::string TempDir() {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal. The name is copied into the returned string before the array goes away.
  char tmpl[] = "/tmp/lumafox-cli-XXXXXX";
  return mkdtemp(tmpl);
}

TEST(CommandLine, TestLevelRunsToItsWin) {
  std::string dir = TempDir();
  // A directory of its own for each run keeps saved data and logs from earlier or parallel runs
  // out of the result.
  GameRun r = RunGame("--headless --scene TestWin_1 --frames 200 --data-dir " + dir + " --log-file " + dir + "/game.log");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("WIN!"), std::string::npos) << r.output;
  FILE* log = fopen((dir + "/game.log").c_str(), "r");
  ASSERT_NE(log, nullptr);
  std::array<char, 4096> buf{};
  // Both arguments are evaluated before the string is built, so the buffer is already filled when
  // its bytes are copied.
  std::string text(buf.data(), fread(buf.data(), 1, buf.size(), log));
  fclose(log);
  EXPECT_NE(text.find("WIN!"), std::string::npos);
  std::system(("rm -rf " + dir).c_str());
}

TEST(CommandLine, FailuresTable) {
  struct Case {
    const char* args;
    int status;
    const char* reason;
  };
  // Exit code 2 marks a bad argument and 3 a scene that does not exist. A missing value and a
  // negative one give the same message as each other.
  const Case cases[] = {
      {"--headless --scene NoSuchScene --frames 1", 3, "no scene named NoSuchScene"},
      {"--frames", 2, "--frames needs a positive number"},
      {"--frames -4", 2, "--frames needs a positive number"},
      {"--seconds abc", 2, "--seconds needs a positive number"},
      {"--bogus", 2, "unknown argument --bogus"},
  };
  for (const auto& c : cases) {
    GameRun r = RunGame(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    // The reason is searched for within the merged output, so other log lines around it do no
    // harm.
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
