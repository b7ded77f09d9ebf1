// Every shipped colour-fill level can be won and played with a finger: its
// opening holds every colour once, the dropper can hold every zone's colour,
// and every zone has room for a fingertip on the phone screen.
#include "InkFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "app/DefaultGameConfig.h"
#include "lumafox_paths.h"

namespace {

using ink_test::Level;
using platform::Vector2;

std::vector<std::string> InkLevels() {
  std::vector<std::string> out;
  for (int n = 1;; ++n) {
    const std::string name = "Ink_" + std::to_string(n);
    if (!std::filesystem::exists(std::string(LUMAFOX_SOURCE_RESOURCES) + "/Scenes/" + name + ".scene.json")) break;
    out.push_back(name);
  }
  return out;
}

class InkLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(InkLevel, CanBeWonAndReadsAtPhoneSize) {
  Level level(GetParam());
  const auto& zones = level.canvas->fillMasks;
  ASSERT_GE(zones.size(), 2u);
  ASSERT_LE(zones.size(), level.dropper->liquids.size()) << "the dropper must hold every zone's colour";
  level.Open();
  std::vector<int> held = level.Held();
  std::sort(held.begin(), held.end());
  std::vector<int> every(zones.size());
  for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i);
  EXPECT_EQ(held, every) << "the opening holds every colour once, or the level cannot be won";
  EXPECT_FALSE(level.game->HasEnd()) << "the level does not open solved";

  // A fingertip (0.44 world units across, about 53 of the 1080 reference pixels)
  // fits inside every zone.
  const platform::Transform* picture = level.canvas->transform()->Find("Picture");
  const float r = 0.22f / picture->lossyScale().x;
  for (size_t z = 0; z < zones.size(); ++z) {
    bool fits = false;
    for (int y = 0; y < 64 && !fits; ++y)
      for (int x = 0; x < 64 && !fits; ++x) {
        const Vector2 c((x + 0.5f) / 64, (y + 0.5f) / 64);
        fits = true;
        for (int k = 0; k < 16 && fits; ++k) {
          const float a = 6.2831853f * k / 16;
          fits = level.canvas->FindMaskIndex(c + Vector2(std::cos(a), std::sin(a)) * r) == static_cast<int>(z) &&
                 level.canvas->FindMaskIndex(c) == static_cast<int>(z);
        }
      }
    EXPECT_TRUE(fits) << "zone " << z << " has no room for a fingertip";
  }
}

// The start-of-level bubble ("INK") and the reward screen's line after the
// level ("END_INK_<n>") have their text in every language.
TEST_P(InkLevel, ItsTextsAreInEveryLanguage) {
  std::string upper = GetParam();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* code : {"EN", "DE", "ES", "FR", "PT", "RU", "JA", "KO", "ZH", "VI", "AR"}) {
    std::ifstream in(std::string(LUMAFOX_SOURCE_RESOURCES) + "/Localizations/" + code + ".txt");
    ASSERT_TRUE(in) << code;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = "\n" + ss.str();
    for (const std::string& id : {std::string("INK"), "END_" + upper})
      EXPECT_NE(text.find("\n" + id + "|"), std::string::npos) << code << " has no " << id;
  }
}

// The first colour-fill level of the built-in list teaches the dropper: it
// opens as a mix, some zone already in its own colour and the others not (not
// the goal with its colours turned round), and a hand shows each tap of its
// solution.
TEST(InkFirstLevel, OpensAsAMixWithAHandForEveryTap) {
  const LumaFox::GameConfig config = DefaultGameConfig();
  std::string first;
  for (const std::string& name : *config.levelsData)
    if (name.rfind("Ink_", 0) == 0) {
      first = name;
      break;
    }
  ASSERT_FALSE(first.empty()) << "the built-in list has a colour-fill level";
  Level level(first);
  level.Open();
  const std::vector<int> held = level.Held();
  int right = 0;
  for (size_t z = 0; z < held.size(); ++z) right += held[z] == static_cast<int>(z) ? 1 : 0;
  EXPECT_GE(right, 1) << first << " opens with no zone in its own colour";
  EXPECT_LT(right, static_cast<int>(held.size())) << first << " opens solved";
  EXPECT_GE(held.size(), 3u) << first << ": with two zones the only opening is the goal reversed";
  EXPECT_FALSE(level.game->tutorialPath.empty()) << first << " shows no hand";
}

INSTANTIATE_TEST_SUITE_P(Levels, InkLevel, ::testing::ValuesIn(InkLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
