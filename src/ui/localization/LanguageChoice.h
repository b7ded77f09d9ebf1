#pragma once
// Which language the game starts in: the player's stored choice ("LANGUAGE"),
// otherwise the device's system language mapped to one of the eleven codes
// the game ships, with "EN" for every language it does not ship.
#include <array>
#include <string>
#include <string_view>

#include "platform/core/Application.h"

namespace LumaFox {

class LanguageChoice {
 public:
  static constexpr std::array<const char*, 11> CODES = {"EN", "AR", "ZH", "FR", "DE", "JA",
                                                       "KO", "PT", "RU", "ES", "VI"};
  // The languages whose glyphs come from a font bundle of their own.
  static constexpr std::array<const char*, 5> BUNDLE_LANGUAGES = {"JA", "ZH", "KO", "RU", "AR"};

  static std::string CodeOf(platform::SystemLanguage language);
  static bool IsBundleLanguage(std::string_view code);
  // The stored "LANGUAGE" value when the key exists, else the system language's code.
  static std::string StartLanguage();
};

}  // namespace LumaFox
