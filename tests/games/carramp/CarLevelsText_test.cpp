// The start-of-level bubble of every car level finds its text: the level
// loop shows the text of the level name's part before the first "_", upper
// cased, and each of the eleven languages must have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include "lumafox_paths.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> CarLevels() {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(fs::path(LUMAFOX_SOURCE_DIR) / "resources/Scenes")) {
    const std::string name = e.path().filename().string();
    const std::string suffix = ".scene.json";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string level = name.substr(0, name.size() - suffix.size());
    if (level.rfind("CarRamp_", 0) == 0 || level.rfind("CarLift_", 0) == 0) out.insert(level);
  }
  return out;
}

TEST(CarLevelsText, EveryLanguageHasTheStartOfLevelText) {
  const std::set<std::string> levels = CarLevels();
  ASSERT_GE(levels.size(), 10u);
  const char* languages[] = {"AR", "DE", "EN", "ES", "FR", "JA", "KO", "PT", "RU", "VI", "ZH"};
  for (const std::string& level : levels) {
    std::string id = level.substr(0, level.find('_'));
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const char* lang : languages) {
      std::ifstream in(fs::path(LUMAFOX_SOURCE_DIR) / "resources/Localizations" / (std::string(lang) + ".txt"));
      ASSERT_TRUE(in) << lang;
      bool found = false;
      for (std::string line; std::getline(in, line);)
        if (line.rfind(id + "|", 0) == 0 && line.size() > id.size() + 1) found = true;
      EXPECT_TRUE(found) << level << ": no " << id << " in " << lang;
    }
  }
}

}  // namespace
