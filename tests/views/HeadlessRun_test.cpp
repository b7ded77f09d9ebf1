// The game binary started headless boots against a loopback backend (named
// by the settings file in its data folder), which configures a list of
// self-winning test levels, and plays them one after another (the test driver
// takes the reward screen): each win adds its level to "game.bin", so a run
// that goes on holds more of the list, in list order. Each run ends on a log
// line of the game, bounded by the wall clock, never after a count of game
// seconds: the loopback replies come in real time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/ProgressFile.h"
#include "platform/core/Json.h"
#include "support/FakeBackend.h"
#include "support/GameProcess.h"

namespace {

using testing_support::FakeBackend;
using testing_support::GameProcess;

// The build's levels that win by themselves.
const std::vector<std::string> kLevels{"TestWin_2", "TestWin_3", "TestWin_1"};

struct GameRun {
  int status = -1;
  std::string output;
  ProgressFile::Contents progress;
  bool hasFile = false;
};

GameRun RunGame(FakeBackend& backend, const std::string& until) {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("lumafox-headless-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "deployment.json") << platform::Json{{"backendAddress", backend.BaseUrl()}}.dump();
  GameRun run;
  {
    GameProcess game({"--headless", "--autoplay", "--until", until, "--timeout",
                      std::to_string(static_cast<int>(GameProcess::kWallSeconds)), "--data-dir", dir.string()},
                     dir / "output");
    run.status = game.Wait(GameProcess::kWallSeconds + 30);
    run.output = game.Output();
  }
  std::ifstream in(dir / "game.bin", std::ios::binary);
  run.hasFile = static_cast<bool>(in);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  run.progress = ProgressFile::Decode(bytes);
  std::filesystem::remove_all(dir);
  return run;
}

// How many entries of the list, from its start, the played set holds.
size_t PlayedFromTheStart(const ProgressFile::Contents& progress) {
  size_t n = 0;
  while (n < kLevels.size() && progress.playedLevels.count(LevelHash::Of(kLevels[n]))) ++n;
  return n;
}

TEST(HeadlessRun, TheBootedGamePlaysTheConfiguredLevelsOneAfterAnother) {
  FakeBackend backend;
  backend.On("game/config", FakeBackend::Reply::Ok(platform::Json{{"message", backend.Url("configs/headless.json")}}.dump()));
  backend.On("configs/headless.json",
             FakeBackend::Reply::Ok(platform::Json{{"cfgId", "headless"},
                                                   {"reviewLevel", 1000},
                                                   {"pushNotificationMinLevel", 1000},
                                                   {"levelsData", kLevels}}
                                        .dump()));
  // Until the second level starts: the first is won and kept.
  GameRun shorter = RunGame(backend, "Start Level TESTWIN_3");
  // Until the last level is won.
  GameRun longer = RunGame(backend, "Completed Level TestWin_1");
  ASSERT_EQ(shorter.status, 0) << shorter.output;
  ASSERT_EQ(longer.status, 0) << longer.output;
  ASSERT_GE(backend.CountTo("configs/headless.json"), 2u) << "each run fetched the configured document";
  ASSERT_TRUE(shorter.hasFile && longer.hasFile);
  EXPECT_TRUE(longer.progress.error.empty()) << longer.progress.error;
  EXPECT_EQ(longer.output.find("ERROR: AddressSanitizer"), std::string::npos) << longer.output;

  EXPECT_GE(PlayedFromTheStart(shorter.progress), 1u) << shorter.output;
  EXPECT_EQ(PlayedFromTheStart(longer.progress), kLevels.size()) << longer.output;
  EXPECT_GT(PlayedFromTheStart(longer.progress), PlayedFromTheStart(shorter.progress)) << shorter.output;
  EXPECT_EQ(longer.progress.playedLevels.size(), PlayedFromTheStart(longer.progress))
      << "levels are played in list order, none skipped";
}

}  // namespace
