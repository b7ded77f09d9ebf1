// The game binary's options end to end: what to start (--level boots the
// whole game, --scene only a scene), when a run stops and with which code,
// and relative paths taken from the folder the game is started in.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/LevelHash.h"
#include "app/ProgressFile.h"
#include "lumafox_paths.h"

namespace {

namespace fs = std::filesystem;

// Starts the built game as a child process through a shell and judges it from outside: by its exit
// code, its merged output and the files it leaves. RunGame gathers the first two into a GameRun,
// while ReadFile and ProgressFile::Decode look at what was written to disk. The fixture gives a
// test its own folder under /tmp, which goes into the command line as the data folder or as the
// folder to start in, and removes it at the end.
struct GameRun {
  int status = -1;
  std::string output;
};

// `prefix` runs before the binary in the same shell (a cd, variables).
GameRun RunGame(const std::string& args, const std::string& prefix = "") {
  // `2>&1` sends error output down the same pipe, so a searched text is found whichever stream it
  // was written to. `args` is pasted in unquoted, so a value with a space needs its own quotes, as
  // in --until \"never logged\".
  const std::string cmd = prefix + " \"" LUMAFOX_GAME_BINARY "\" " + args + " 2>&1";
  GameRun r;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
  // The pipe has been read to its end by now, so the child can't hang on a full pipe while pclose
  // waits for it.
  const int raw = pclose(pipe);
  // pclose returns a wait status, not the exit code, so the code has to be unpacked. A shell that
  // did not exit normally gives -1, the same as a failed popen, and no case expects that.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// A missing file gives an empty string, so the caller's search fails as an expectation and nothing
// is thrown.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GameBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so it needs a writable array. The path copies the result
    // before the array goes out of scope.
    char tmpl[] = "/tmp/lumafox-binary-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    // With an error code, a failed removal doesn't throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(GameBinary, EndsWithTheCodeOfWhatStoppedTheRun) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  // Code 0 covers help and a text that was found, 5 a run that ended or timed out without it, 3 a
  // scene that doesn't exist and 2 options that contradict each other.
  const Case cases[] = {
      {"--help", 0, "--level NAME"},
      {"--headless --scene TestWin_1 --until WIN! --timeout 60", 0, "WIN!"},
      {"--headless --scene TestWin_1 --frames 5 --until \"never logged\"", 5,
       "the run ended before a line with \"never logged\""},
      {"--headless --scene TestWin_1 --timeout 0.3", 5, "timed out after 0.3 s of wall-clock time"},
      {"--headless --level NoSuchLevel --frames 1", 3, "no scene named NoSuchLevel"},
      {"--scene TestWin_1 --level TestWin_2", 2, "--scene and --level cannot be combined"},
  };
  for (const Case& c : cases) {
    GameRun r = RunGame(std::string(c.args) + " --data-dir " + (dir / "data").string());
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST_F(GameBinary, LevelBootsTheWholeGameAtTheLevelWhereSceneLoadsOnlyTheScene) {
  struct Case {
    const char* args;
    bool boots;
    const char* level;  // the level started and won
  };
  const Case cases[] = {
      {"--level TestWin_3 --until \"Completed Level TestWin_3\"", true, "TestWin_3"},
      {"--scene TestWin_1 --until WIN!", false, "TestWin_1"},
  };
  for (const Case& c : cases) {
    // The two runs save into different folders, so the game.bin read below comes from this run
    // alone.
    const fs::path data = dir / c.level;
    GameRun r = RunGame(std::string("--headless --autoplay --timeout 90 ") + c.args + " --data-dir " + data.string());
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.output;
    EXPECT_EQ(r.output.find("Start Booting!") != std::string::npos, c.boots) << c.args << "\n" << r.output;
    EXPECT_EQ(r.output.find("UI/Views/GameView") != std::string::npos ||
                  r.output.find("Start Level ") != std::string::npos,
              c.boots)
        << "the in-game view and its loop\n" << r.output;
    if (!c.boots) continue;
    std::string upper = c.level;
    // The log writes the level in upper case, TestWin_3 as TESTWIN_3. The cast matters because
    // toupper is undefined for negative char values.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const size_t started = r.output.find("Start Level " + upper);
    ASSERT_NE(started, std::string::npos) << r.output;
    // find gives the first match, so equal positions mean that no other level was started earlier.
    EXPECT_EQ(r.output.find("Start Level "), started) << "the first level played is the one asked for";
    std::ifstream in(data / "game.bin", std::ios::binary);
    // The extra parentheses keep this line from being read as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ProgressFile::Contents progress = ProgressFile::Decode(bytes);
    EXPECT_TRUE(progress.error.empty()) << progress.error;
    EXPECT_EQ(progress.playedLevels.count(LevelHash::Of(c.level)), 1u) << "the win is kept like any other";
  }
}

TEST_F(GameBinary, RelativePathsAreTakenFromTheFolderTheGameStartsIn) {
  const fs::path resources = fs::path(LUMAFOX_GAME_BINARY).parent_path() / "resources";
  fs::create_directories(dir / "run");
  // Computed from the same folder the shell changes into below, so it leads to the resources only
  // if the game resolves it from there.
  const std::string relative = fs::relative(resources, dir / "run").string();
  struct Case {
    std::string prefix;  // environment
    std::string args;
  };
  // In the second case the variable points nowhere, so the run succeeds only if --resources wins
  // over it.
  const Case cases[] = {
      {"LUMAFOX_RESOURCES=" + relative, ""},
      {"LUMAFOX_RESOURCES=/nonexistent", "--resources " + relative},
  };
  for (const Case& c : cases) {
    // Leftovers of the previous case would let the checks below pass without this run having
    // written anything.
    fs::remove_all(dir / "run" / "data");
    fs::remove(dir / "run" / "game.log");
    GameRun r = RunGame("--headless --scene TestWin_1 --frames 200 --data-dir data --log-file logs/../game.log " + c.args,
                        "cd \"" + (dir / "run").string() + "\" && " + c.prefix);
    ASSERT_EQ(r.status, 0) << c.prefix << " " << c.args << "\n" << r.output;
    EXPECT_NE(ReadFile(dir / "run" / "game.log").find("WIN!"), std::string::npos) << c.prefix << " " << c.args;
    EXPECT_TRUE(fs::is_directory(dir / "run" / "data")) << "the data folder is where the relative path says";
  }
}

}  // namespace

// The rolling rock's sound is the one of level 9's own: with the audio device
// (SDL's silent driver), it is decoded while the level plays and let go once
// the level is gone, after the next level has begun; the game's common sounds
// stay decoded for the run.
TEST_F(GameBinary, ALevelsOwnSoundIsLetGoOnTheDeviceOnceTheLevelIsGone) {
  GameRun r = RunGame("--headless --audio-device --autoplay --level PullThePin_9 --until \"let go of the decoded samples\""
                      " --timeout 240 --data-dir " + (dir / "data").string(),
                      "SDL_AUDIODRIVER=dummy");
  if (r.output.find("No audio device") != std::string::npos) GTEST_SKIP() << "SDL has no dummy audio driver here";
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Audio: playing through SDL_mixer"), std::string::npos) << r.output;
  const size_t next = r.output.find("Start Level PULLTHEPIN_32");
  // The count is part of the searched text: a common sound released together with the rock's would
  // make it more than 1.
  const size_t released = r.output.find("let go of the decoded samples of 1 clip(s) that are gone");
  ASSERT_NE(released, std::string::npos) << "only the rock's sound goes\n" << r.output;
  // A missing next level fails here too, because npos is the largest size_t and so not less than
  // `released`.
  EXPECT_LT(next, released) << "the level's sound goes once the next level has begun\n" << r.output;
}
