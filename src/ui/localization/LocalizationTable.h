#pragma once
// The text table of one language, "Localizations/{0}.txt": UTF-8, one entry
// per line, lines separated by line feeds only (a carriage return before the
// feed stays in the text). The id is everything before the first '|', the text
// everything between the first and the second '|'; the rest of the line is
// dropped. A backslash followed by 'n' in the text is a line break. Empty and
// blank lines are skipped, and the first line of an id wins.
//
//   UI_LEVEL|Level {0}
//   TUTORIAL|Pull the pin\nto save him|translator's note
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace LumaFox {

class LocalizationTable {
 public:
  using Contents = std::unordered_map<std::string, std::string>;
  // A line that holds no '|': the line as its id, and what is wrong with it.
  using BadLine = std::function<void(const std::string& id, const std::string& message)>;

  static constexpr const char* NO_TEXT_MESSAGE = "the line has no '|' between the id and the text";

  // Adds the entries of `text` to `contents` (ids already there keep their text).
  static void Parse(std::string_view text, Contents& contents, const BadLine& badLine = {});
  // The text part of an entry with its "\n" sequences turned into line breaks.
  static std::string UnescapeText(std::string_view text);
};

}  // namespace LumaFox
