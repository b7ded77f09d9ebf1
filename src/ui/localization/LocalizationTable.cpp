/*
 * Cuts a language table into lines in one pass, splits each at its bars and unescapes the text
 * part before storing it; a line without a bar is reported if a callback is given, and parsing
 * goes on.
 */
#include "ui/localization/LocalizationTable.h"

#include "platform/text/Unicode.h"

namespace LumaFox {

std::string LocalizationTable::UnescapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Other backslashes, including one at the very end, are copied unchanged.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void LocalizationTable::Parse(std::string_view text, Contents& contents, const BadLine& badLine) {
  // Editors that save with a byte-order mark would otherwise glue it to the first id.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  size_t start = 0;
  // After a final line feed start equals the size, giving one last empty line that is skipped; end
  // + 1 then passes the size and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (platform::IsNullOrWhiteSpace(line)) continue;

    const size_t bar = line.find('|');
    if (bar == std::string_view::npos) {
      if (badLine) badLine(std::string(line), NO_TEXT_MESSAGE);
      continue;
    }
    std::string_view body = line.substr(bar + 1);
    if (size_t second = body.find('|'); second != std::string_view::npos) body = body.substr(0, second);
    contents.emplace(std::string(line.substr(0, bar)), UnescapeText(body));
  }
}

}  // namespace LumaFox
