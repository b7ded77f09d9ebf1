#pragma once
// The languages the game ships: one `LanguageInfo` per language code with its
// font, text materials, font size classes and picture, held by the data asset
// `LanguageData` ("Localizations/LanguageData"). Bundle languages get their
// font and materials from their font bundle when they are switched to.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/core/Serialization.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/text/Font.h"

namespace LumaFox {

// The size classes that UI texts choose from; each language sets its own sizes.
enum class FONT_SIZE : int32_t {
  SUPER_LARGE = 0,
  VERY_LARGE = 1,
  LARGE = 2,
  MEDIUM_LARGE = 3,
  MEDIUM = 4,
  MEDIUM_SMALL = 5,
  SMALL = 6,
  VERY_SMALL = 7,
};

// One language: its code, where its font lives and how large its texts are.
struct LanguageInfo : platform::Serializable {
  std::string Name;                 // the language code ("EN")
  std::string bundlePath;           // font bundle below the read-only data folder (bundle languages)
  std::string fontPath;             // font inside the bundle (looked up lower-cased)
  std::string outlineMaterialPath;  // outline material inside the bundle (looked up lower-cased)
  platform::Ref<platform::Font> RegularFont;
  platform::Ref<platform::Material> RegularMaterial;
  platform::Ref<platform::Material> OutlineMaterial;
  int32_t SuperLargeFontSize = 105;
  int32_t VeryLargeFontSize = 85;
  int32_t LargeFontSize = 70;
  int32_t LargeMediumFontSize = 60;
  int32_t MediumFontSize = 50;
  int32_t MediumSmallFontSize = 45;
  int32_t SmallFontSize = 40;
  int32_t VerySmallFontSize = 35;
  platform::Ref<platform::Sprite> languageSprite;

  // The size of a class; MEDIUM for anything that is not a class.
  int32_t GetSize(FONT_SIZE size) const;

  void Fields(platform::FieldVisitor& v) override;
};

class LanguageData : public platform::DataAsset {
 public:
  std::vector<LanguageInfo> infos;

  // The first entry named `language`. Throws std::runtime_error with
  // "Language {0} has not supported yet" when there is none.
  LanguageInfo& GetLanguageInfo(const std::string& language);
  // The same lookup without the failure: none when absent.
  LanguageInfo* FindLanguageInfo(const std::string& language);

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
