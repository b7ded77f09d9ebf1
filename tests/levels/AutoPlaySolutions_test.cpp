// The headless autoplay driver finds every level's recorded solution in the
// build's resources ("Replays/"), and each reads as a script that wins; the
// scripts of wrong moves that lose a level go along, one found for each level
// that has any.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <set>
#include <string>

#include "app/DefaultGameConfig.h"
#include "app/autoplay/ReplayScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "views/HeadlessAutoPlay.h"
#include "LevelReplay.h"
#include "lumafox_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(AutoPlaySolutions, EveryRecordedSolutionIsInTheResources) {
  levelreplay::TempFolder temp("autoplay-solutions");
  platform::EngineOptions eo;
  eo.headless = true;
  eo.inMemoryPreferences = true;
  eo.dataDir = temp.path();
  eo.clock = std::make_shared<platform::ManualClock>();
  platform::Engine engine(eo);
  int solutions = 0;
  for (const auto& e : fs::directory_iterator(fs::path(LUMAFOX_SOURCE_DIR) / "tests/levels/replays")) {
    const std::string file = e.path().filename().string();
    const std::string suffix = ".solution.replay";
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    ++solutions;
    const std::string level = file.substr(0, file.size() - suffix.size());
    std::unique_ptr<autoplay::ScriptPlayer> player = HeadlessAutoPlay::SolutionFor(level);
    ASSERT_NE(player, nullptr) << level << ": no Replays/" << file << " in " << engine.resourcesDir();
    EXPECT_EQ(player->script().expect, autoplay::Outcome::Won) << level;
    EXPECT_FALSE(player->script().actions.empty()) << level;
  }
  EXPECT_GT(solutions, 0);
  EXPECT_EQ(HeadlessAutoPlay::SolutionFor("PullThePin_NoSuchLevel"), nullptr);
}

// Every level with a recorded script that loses it gets wrong moves that lose
// it, its "wrong" script first; levels without one get none, and the
// "PullThePin_1." scripts are never taken for PullThePin_10's.
TEST(AutoPlaySolutions, TheWrongMovesOfEachLevelThatHasThemAreInTheResources) {
  levelreplay::TempFolder temp("autoplay-wrong-moves");
  platform::EngineOptions eo;
  eo.headless = true;
  eo.inMemoryPreferences = true;
  eo.dataDir = temp.path();
  eo.clock = std::make_shared<platform::ManualClock>();
  platform::Engine engine(eo);
  std::set<std::string> losing, levels;
  for (const auto& e : fs::directory_iterator(fs::path(LUMAFOX_SOURCE_DIR) / "tests/levels/replays")) {
    const std::string file = e.path().filename().string();
    const std::string level = file.substr(0, file.find('.'));
    levels.insert(level);
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    autoplay::Script script;
    std::string error;
    ASSERT_TRUE(autoplay::ParseScript(text.str(), script, error)) << file << ": " << error;
    if (script.expect == autoplay::Outcome::Lost) losing.insert(level);
  }
  ASSERT_FALSE(losing.empty());
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    std::unique_ptr<autoplay::ScriptPlayer> wrong = HeadlessAutoPlay::WrongMovesFor(level);
    if (!losing.count(level)) {
      EXPECT_EQ(wrong, nullptr);
      continue;
    }
    ASSERT_NE(wrong, nullptr) << "not in " << engine.resourcesDir() / "Replays";
    EXPECT_EQ(wrong->script().expect, autoplay::Outcome::Lost);
    EXPECT_FALSE(wrong->script().actions.empty());
  }
  // PullThePin_14 has "wrong" and "wrong-slide" (which sorts first): "wrong" is taken.
  if (std::unique_ptr<autoplay::ScriptPlayer> wrong = HeadlessAutoPlay::WrongMovesFor("PullThePin_14")) {
    std::ifstream in(fs::path(LUMAFOX_SOURCE_DIR) / "tests/levels/replays/PullThePin_14.wrong.replay");
    std::stringstream text;
    text << in.rdbuf();
    autoplay::Script expected;
    std::string error;
    ASSERT_TRUE(autoplay::ParseScript(text.str(), expected, error)) << error;
    ASSERT_EQ(wrong->script().actions.size(), expected.actions.size());
    for (size_t i = 0; i < expected.actions.size(); ++i) {
      EXPECT_EQ(wrong->script().actions[i].frame, expected.actions[i].frame) << i;
      EXPECT_EQ(wrong->script().actions[i].target, expected.actions[i].target) << i;
    }
  }
  EXPECT_EQ(HeadlessAutoPlay::WrongMovesFor("PullThePin_NoSuchLevel"), nullptr);
  EXPECT_EQ(HeadlessAutoPlay::WrongMovesFor("PullThePin_1"), nullptr) << "PullThePin_1 has only its solution";
}

// The game plays its built-in list through: every listed level is a scene of
// the build with a recorded solution that wins, and none is listed twice.
TEST(AutoPlaySolutions, EveryLevelOfTheBuiltInListHasItsSceneAndAWinningSolution) {
  const std::vector<std::string> levels = *DefaultGameConfig().levelsData;
  ASSERT_FALSE(levels.empty());
  const fs::path resources = fs::path(LUMAFOX_SOURCE_DIR) / "resources";
  std::set<std::string> seen;
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(seen.insert(level).second) << "listed twice";
    EXPECT_TRUE(fs::exists(resources / "Scenes" / (level + ".scene.json")));
    EXPECT_TRUE(fs::exists(fs::path(LUMAFOX_SOURCE_DIR) / "tests/levels/replays" / (level + ".solution.replay")));
  }
}

}  // namespace
