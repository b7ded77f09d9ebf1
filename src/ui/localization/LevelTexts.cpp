/*
 * Builds the id of a level's end text and checks a list of levels against the language tables. The
 * check uses the same id builder, so both agree on the spelling.
 */
#include "ui/localization/LevelTexts.h"

#include <cctype>

#include "platform/text/Unicode.h"

namespace LumaFox::LevelTexts {

std::string EndTextId(std::string_view level) {
  std::string id = "END_";
  // Going through unsigned char matters because toupper is undefined for negative values other
  // than EOF.
  for (unsigned char c : level) id += static_cast<char>(std::toupper(c));
  return id;
}

std::vector<std::string> CheckEndTexts(const std::vector<std::string>& levels, const std::vector<LanguageTable>& tables) {
  std::vector<std::string> faults;
  for (const std::string& level : levels) {
    const std::string id = EndTextId(level);
    // Faults come grouped by level, then by table order, with at most one for each pair: two
    // levels and three languages give up to six.
    for (const auto& [code, table] : tables) {
      auto it = table.find(id);
      if (it == table.end()) faults.push_back(code + " has no end text " + id + " for the listed level " + level);
      else if (platform::IsNullOrWhiteSpace(it->second))
        faults.push_back(code + " has a blank end text " + id + " for the listed level " + level);
    }
  }
  return faults;
}

}  // namespace LumaFox::LevelTexts
