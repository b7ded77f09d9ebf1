#pragma once
// The texts a level brings with it: the hero's bubble after a win reads
// "END_<LEVEL>", the level's scene name upper-cased ("Reflection_3" reads
// "END_REFLECTION_3"). The content checker holds every listed level to having
// that text, not blank, in every shipped language.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/localization/LocalizationTable.h"

namespace LumaFox::LevelTexts {

// The id of the text the hero says after winning `level`.
std::string EndTextId(std::string_view level);

// One language's table: its code ("EN") and its entries.
using LanguageTable = std::pair<std::string, LocalizationTable::Contents>;

// One line per listed level and language without an end text (or with a
// blank one), naming both; an empty list when every level speaks every language.
std::vector<std::string> CheckEndTexts(const std::vector<std::string>& levels, const std::vector<LanguageTable>& tables);

}  // namespace LumaFox::LevelTexts
