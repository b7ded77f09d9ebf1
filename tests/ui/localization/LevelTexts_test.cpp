// The end text of a level: its id, the check that every listed level has one
// in every language, and the shipped level lists held to it.
#include "ui/localization/LevelTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/DefaultGameConfig.h"
#include "lumafox_paths.h"
#include "online/backend/GameConfig.h"
#include "platform/storage/Files.h"
#include "ui/localization/LanguageChoice.h"

namespace localization_tests {
namespace {

using LumaFox::LevelTexts::CheckEndTexts;
using LumaFox::LevelTexts::EndTextId;
using LumaFox::LevelTexts::LanguageTable;

const std::filesystem::path kSourceResources = LUMAFOX_SOURCE_RESOURCES;

// A file that cannot be read comes back as an empty string, so a missing language table shows up
// further down as end-text faults for its levels, not as a read error here.
std::string ReadFile(const std::filesystem::path& path) { return platform::ReadFileText(path).value_or(""); }

TEST(LevelTexts, TheEndTextIdIsTheLevelNameUpperCased) {
  const struct {
    const char* level;
    const char* id;
  } cases[] = {{"Reflection_3", "END_REFLECTION_3"}, {"SpotTheDifferences_12", "END_SPOTTHEDIFFERENCES_12"},
               {"PullThePin_1", "END_PULLTHEPIN_1"}, {"", "END_"}};
  for (const auto& c : cases) EXPECT_EQ(EndTextId(c.level), c.id) << c.level;
}

// Faults come level by level and, within a level, in the order of the tables. Amaze_1 is absent
// only from JA; Ink_1 is there in FR but holds two spaces, which counts as blank and gets its own
// wording; DrawIn_2 is in no table and so gives three faults.
TEST(LevelTexts, ALevelWithoutItsTextInAnyLanguageIsAFault) {
  const std::vector<LanguageTable> tables = {
      {"EN", {{"END_AMAZE_1", "Every tile painted!"}, {"END_INK_1", "Sunny!"}}},
      {"FR", {{"END_AMAZE_1", "Toutes les cases !"}, {"END_INK_1", "  "}}},
      {"JA", {{"END_INK_1", "晴れ！"}}},
  };
  EXPECT_TRUE(CheckEndTexts({}, tables).empty());
  // Only the tables passed in are held to the list: with JA left out, Amaze_1 is complete.
  EXPECT_TRUE(CheckEndTexts({"Amaze_1"}, {tables[0], tables[1]}).empty());
  const std::vector<std::string> faults = CheckEndTexts({"Amaze_1", "Ink_1", "DrawIn_2"}, tables);
  const std::vector<std::string> expected = {
      "JA has no end text END_AMAZE_1 for the listed level Amaze_1",
      "FR has a blank end text END_INK_1 for the listed level Ink_1",
      "EN has no end text END_DRAWIN_2 for the listed level DrawIn_2",
      "FR has no end text END_DRAWIN_2 for the listed level DrawIn_2",
      "JA has no end text END_DRAWIN_2 for the listed level DrawIn_2",
  };
  // Comparing whole vectors pins the order of the faults as well as their wording.
  EXPECT_EQ(faults, expected);
}

TEST(LevelTexts, EveryShippedListedLevelHasItsEndTextInEveryLanguage) {
  const LumaFox::GameConfig config = LumaFox::GameConfig::FromJson(ReadFile(kSourceResources / "Config" / "data.json"));
  ASSERT_TRUE(config.levelsData.has_value());
  std::vector<std::string> levels = *config.levelsData;
  const auto compiled = DefaultGameConfig().levelsData;
  ASSERT_TRUE(compiled.has_value());
  // The two lists are joined without removing duplicates, so a level named in both counts twice
  // towards the size below.
  levels.insert(levels.end(), compiled->begin(), compiled->end());
  // With short or empty lists the check at the end would have little to look at and pass; this
  // floor stops that.
  ASSERT_GE(levels.size(), 91u);
  std::vector<LanguageTable> tables;
  for (const char* code : LumaFox::LanguageChoice::CODES) {
    LumaFox::LocalizationTable::Contents contents;
    LumaFox::LocalizationTable::Parse(ReadFile(kSourceResources / "Localizations" / (std::string(code) + ".txt")),
                                      contents);
    tables.emplace_back(code, std::move(contents));
  }
  // ADD_FAILURE does not end the test, so one run reports each fault found.
  for (const std::string& fault : CheckEndTexts(levels, tables)) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace localization_tests
