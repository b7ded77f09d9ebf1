// Which language the game starts in: the stored choice, else the system
// language, and "EN" for everything the game does not ship.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "LocalizationFixture.h"
#include "ui/localization/LanguageChoice.h"

using LumaFox::LanguageChoice;
using platform::SystemLanguage;

namespace localization_tests {
namespace {

TEST(LanguageChoice, SystemLanguagesMapToTheShippedCodes) {
  const std::pair<SystemLanguage, const char*> table[] = {
      {SystemLanguage::English, "EN"},    {SystemLanguage::Arabic, "AR"},  {SystemLanguage::Chinese, "ZH"},
      {SystemLanguage::French, "FR"},     {SystemLanguage::German, "DE"},  {SystemLanguage::Japanese, "JA"},
      {SystemLanguage::Korean, "KO"},     {SystemLanguage::Portuguese, "PT"}, {SystemLanguage::Russian, "RU"},
      {SystemLanguage::Spanish, "ES"},    {SystemLanguage::Vietnamese, "VI"}, {SystemLanguage::Unknown, "EN"},
  };
  for (const auto& [system, code] : table) EXPECT_EQ(LanguageChoice::CodeOf(system), code) << static_cast<int>(system);
}

TEST(LanguageChoice, ExactlyFiveLanguagesUseAFontBundle) {
  std::string bundled;
  for (const char* code : LanguageChoice::CODES)
    if (LanguageChoice::IsBundleLanguage(code)) bundled += std::string(code) + " ";
  EXPECT_EQ(bundled, "AR ZH JA KO RU ");
  EXPECT_FALSE(LanguageChoice::IsBundleLanguage(""));
  EXPECT_FALSE(LanguageChoice::IsBundleLanguage("ja"));
}

struct StartCase {
  std::optional<std::string> stored;
  const char* locale;  // LC_ALL, none: unset
  const char* expected;
};

TEST(LanguageChoice, StartLanguageIsTheStoredChoiceElseTheSystemLanguage) {
  const StartCase cases[] = {
      {std::nullopt, "fr_FR.UTF-8", "FR"},
      {std::nullopt, "zh_TW.UTF-8", "ZH"},  // Traditional Chinese
      {std::nullopt, "zh_CN.UTF-8", "ZH"},  // Simplified Chinese
      {std::nullopt, "pt_BR.UTF-8", "PT"},
      {std::nullopt, "vi_VN", "VI"},
      {std::nullopt, "sv_SE.UTF-8", "EN"},  // a language the game does not ship
      {std::nullopt, "C", "EN"},
      {"JA", "fr_FR.UTF-8", "JA"},          // the player's choice wins
      {"XX", "de_DE.UTF-8", "XX"},          // taken as stored; the switch sorts it out
      {"", "de_DE.UTF-8", ""},
  };
  for (const StartCase& c : cases) {
    ScopedLocale locale(c.locale);
    testing_support::TestEngine t;
    if (c.stored) LumaFox::OfflineData::SetString(Localization::LANGUAGE_KEY, *c.stored);
    EXPECT_EQ(LanguageChoice::StartLanguage(), c.expected) << (c.stored ? *c.stored : "(none)") << " " << c.locale;
  }
}

}  // namespace
}  // namespace localization_tests
