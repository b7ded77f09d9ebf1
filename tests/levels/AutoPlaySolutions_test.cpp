// The headless autoplay driver finds every level's recorded solution in the
// build's resources ("Replays/"), and each reads as a script that wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/DefaultGameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "views/HeadlessAutoPlay.h"
#include "LevelReplay.h"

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
