#pragma once
// Small text helpers shared by the settings readers: case-blind comparison and
// strict whole-text number parsing (no locale, no trailing garbage).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace platform::text_parse {

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The whole text as a number, or none.
template <typename T>
std::optional<T> ParseWhole(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);  // from_chars refuses a plus sign
  if (s.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace platform::text_parse
