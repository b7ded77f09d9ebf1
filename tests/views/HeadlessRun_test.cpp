// The game binary started headless on its start scene plays the configured
// levels one after another: each win adds its level to "game.bin", so a
// longer run holds more of the list, in list order.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/DefaultGameConfig.h"
#include "app/ProgressFile.h"

namespace {

struct GameRun {
  int status = -1;
  std::string output;
  ProgressFile::Contents progress;
  bool hasFile = false;
};

GameRun RunGame(double seconds) {
  auto dir = std::filesystem::temp_directory_path() /
             ("lumafox-headless-" + std::to_string(::getpid()) + "-" + std::to_string(static_cast<int>(seconds)));
  std::filesystem::remove_all(dir);
  std::string cmd = std::string(LUMAFOX_GAME_BINARY) + " --headless --seconds " + std::to_string(seconds) +
                    " --data-dir " + dir.string() + " 2>&1";
  GameRun run;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) run.output.append(buf.data(), n);
  run.status = pclose(pipe);
  std::ifstream in(dir / "game.bin", std::ios::binary);
  run.hasFile = static_cast<bool>(in);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  run.progress = ProgressFile::Decode(bytes);
  std::filesystem::remove_all(dir);
  return run;
}

// How many entries of the list, from its start, the played set holds.
size_t PlayedFromTheStart(const ProgressFile::Contents& progress) {
  const std::vector<std::string> list = *DefaultGameConfig().levelsData;
  size_t n = 0;
  while (n < list.size() && progress.playedLevels.count(LevelHash::Of(list[n]))) ++n;
  return n;
}

TEST(HeadlessRun, TheStartScenePlaysTheConfiguredLevelsOneAfterAnother) {
  GameRun shorter = RunGame(10);
  GameRun longer = RunGame(40);
  ASSERT_EQ(shorter.status, 0) << shorter.output;
  ASSERT_EQ(longer.status, 0) << longer.output;
  ASSERT_TRUE(shorter.hasFile && longer.hasFile);
  EXPECT_TRUE(longer.progress.error.empty()) << longer.progress.error;
  EXPECT_EQ(longer.output.find("ERROR: AddressSanitizer"), std::string::npos) << longer.output;

  EXPECT_GE(PlayedFromTheStart(shorter.progress), 2u) << shorter.output;
  EXPECT_GE(PlayedFromTheStart(longer.progress), PlayedFromTheStart(shorter.progress) + 5) << longer.output;
  EXPECT_EQ(longer.progress.playedLevels.size(), PlayedFromTheStart(longer.progress))
      << "levels are played in list order, none skipped";
}

}  // namespace
