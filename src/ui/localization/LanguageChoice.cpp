/*
 * Maps the device language to a language code and decides which code to start with. A stored
 * choice wins over the device language.
 */
#include "ui/localization/LanguageChoice.h"

#include <utility>

#include "foundation/OfflineData.h"
#include "ui/localization/Localization.h"

namespace LumaFox {

std::string LanguageChoice::CodeOf(platform::SystemLanguage language) {
  using L = platform::SystemLanguage;
  // The platform reports Simplified and Traditional Chinese both as Chinese.
  static constexpr std::pair<L, const char*> kTable[] = {
      {L::Arabic, "AR"},  {L::Chinese, "ZH"},    {L::French, "FR"},  {L::German, "DE"},
      {L::Japanese, "JA"}, {L::Korean, "KO"},    {L::Portuguese, "PT"}, {L::Russian, "RU"},
      {L::Spanish, "ES"}, {L::Vietnamese, "VI"},
  };
  for (const auto& [system, code] : kTable)
    if (system == language) return code;
  // English has no row of its own and arrives here like any unlisted language.
  return Localization::DEFAULT_LANGUAGE;
}

// The comparison is case-sensitive: "JA" matches, "ja" does not.
bool LanguageChoice::IsBundleLanguage(std::string_view code) {
  for (const char* c : BUNDLE_LANGUAGES)
    if (code == c) return true;
  return false;
}

std::string LanguageChoice::StartLanguage() {
  // The stored code is returned unchecked; Localization::LoadLanguage handles one that has no
  // entry.
  if (OfflineData::ContainsKey(Localization::LANGUAGE_KEY)) return OfflineData::GetString(Localization::LANGUAGE_KEY);
  return CodeOf(platform::Application::systemLanguage());
}

}  // namespace LumaFox
