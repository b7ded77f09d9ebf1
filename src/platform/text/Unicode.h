#pragma once
// UTF-8 / UTF-32 conversion and locale-independent case mapping for the text
// that the game shows. Invalid UTF-8 bytes read as U+FFFD, never as an error.
#include <string>
#include <string_view>

namespace platform {

std::u32string Utf8ToUtf32(std::string_view text);
std::string Utf32ToUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t codepoint);

// Upper- and lower-cases with the root locale (no Turkish dotless i surprises),
// through ICU's full case mapping: "straße" becomes "STRASSE".
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

// True when the text is empty or holds only white space (Unicode White_Space).
bool IsNullOrWhiteSpace(std::string_view text);

}  // namespace platform
