/*
 * Describes the languages and finds them by code. Lookups hand out the stored entry itself, so the
 * font and materials that Localization writes into it are what later readers of the entry see.
 */
#include "ui/localization/LanguageData.h"

#include <stdexcept>

#include "platform/core/Registry.h"
#include "platform/text/Format.h"

namespace LumaFox {

namespace {
const auto kRegisterLanguageData = platform::Register<LanguageData>("LumaFox.LanguageData");
}  // namespace

int32_t LanguageInfo::GetSize(FONT_SIZE size) const {
  switch (size) {
    case FONT_SIZE::SUPER_LARGE: return SuperLargeFontSize;
    case FONT_SIZE::VERY_LARGE: return VeryLargeFontSize;
    case FONT_SIZE::LARGE: return LargeFontSize;
    // The names swap their words here: MEDIUM_LARGE reads LargeMediumFontSize.
    case FONT_SIZE::MEDIUM_LARGE: return LargeMediumFontSize;
    case FONT_SIZE::MEDIUM_SMALL: return MediumSmallFontSize;
    case FONT_SIZE::SMALL: return SmallFontSize;
    case FONT_SIZE::VERY_SMALL: return VerySmallFontSize;
    // Shares the default branch, so a stored value outside the enum, such as 9, gets the medium
    // size, 50 unless the entry sets another.
    case FONT_SIZE::MEDIUM:
    default: return MediumFontSize;
  }
}

void LanguageInfo::Fields(platform::FieldVisitor& v) {
  v("Name", Name)("bundlePath", bundlePath)("fontPath", fontPath)("outlineMaterialPath", outlineMaterialPath);
  v("RegularFont", RegularFont)("RegularMaterial", RegularMaterial)("OutlineMaterial", OutlineMaterial);
  v("SuperLargeFontSize", SuperLargeFontSize)("VeryLargeFontSize", VeryLargeFontSize);
  v("LargeFontSize", LargeFontSize)("LargeMediumFontSize", LargeMediumFontSize);
  v("MediumFontSize", MediumFontSize)("MediumSmallFontSize", MediumSmallFontSize);
  v("SmallFontSize", SmallFontSize)("VerySmallFontSize", VerySmallFontSize);
  v("languageSprite", languageSprite);
}

// The pointer leads into the vector and goes stale when infos grows or is replaced. With duplicate
// names the first entry wins.
LanguageInfo* LanguageData::FindLanguageInfo(const std::string& language) {
  for (LanguageInfo& info : infos)
    if (info.Name == language) return &info;
  return nullptr;
}

// Must return the element in infos, not a copy: Localization subtracts the start of the vector
// from its address to get the index.
LanguageInfo& LanguageData::GetLanguageInfo(const std::string& language) {
  if (LanguageInfo* info = FindLanguageInfo(language)) return *info;
  throw std::runtime_error(platform::Format("Language {0} has not supported yet", language));
}

void LanguageData::Fields(platform::FieldVisitor& v) {
  DataAsset::Fields(v);
  v("infos", infos);
}

}  // namespace LumaFox
