#pragma once
// A reader for INI-style text with a configurable comment marker and section delimiters.
// The shop catalogue, for one, is written as
//     # comment
//     {itemName}
//     category = hat
// and read with IniReader("#", "{", "}").
//
// Reading rules:
// - Lines end with "\n"; a trailing "\r" is dropped; a leading UTF-8 byte-order mark is ignored.
// - Every line is trimmed of blanks and tabs. Empty lines are skipped.
// - A line starting with the comment marker is a comment (comments are whole lines only, so
//   values may contain the marker).
// - A line that starts with the section opener and ends with the closer is a section header;
//   the name is the trimmed text between them. Sections keep file order; a name may repeat,
//   and each occurrence is its own section (so a caller can report duplicates).
// - A line with '=' is a property: key and value are the trimmed text around the first '='.
//   Within one section a repeated key keeps its first place and takes the last value.
//   Properties before the first header go to Globals() (section name "").
// - Any other line (or a property with an empty key) is skipped and remembered in
//   SkippedLines(); Parse then returns false, but everything else is still read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One section: its name and its properties in file order.
struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;

  // The value of key, or null when absent.
  const std::string* Find(std::string_view key) const;
  std::string Get(std::string_view key, std::string_view fallback = {}) const;
  // Signed decimal 32-bit integer, the whole value; nullopt when absent or not an integer.
  std::optional<int32_t> FindInt(std::string_view key) const;
  // Decimal real number, the whole value; nullopt when absent or not a number.
  std::optional<float> FindFloat(std::string_view key) const;
  // "true"/"false", "yes"/"no", "on"/"off" (any case), or an integer (nonzero is true).
  std::optional<bool> FindBool(std::string_view key) const;
};

// A line the reader could not understand: 1-based line number and its trimmed text.
struct IniSkippedLine {
  int line = 0;
  std::string text;
};

class IniReader {
 public:
  explicit IniReader(std::string commentMarker = ";", std::string sectionOpen = "[",
                     std::string sectionClose = "]");

  // Replaces what was read before. True when every line was understood.
  bool Parse(std::string_view text);

  const std::vector<IniSection>& Sections() const { return sections_; }
  const IniSection& Globals() const { return globals_; }
  const std::vector<IniSkippedLine>& SkippedLines() const { return skipped_; }

  // The first section of that name; "" names Globals(). Null when absent.
  const IniSection* Find(std::string_view section) const;

  // Value lookups in the first section of that name; the fallback when the section or key
  // is absent or the value does not parse as the asked type.
  std::string Get(std::string_view section, std::string_view key,
                  std::string_view fallback = {}) const;
  int GetInt(std::string_view section, std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view section, std::string_view key, float fallback = 0.0f) const;
  bool GetBool(std::string_view section, std::string_view key, bool fallback = false) const;

 private:
  std::string commentMarker_;
  std::string sectionOpen_;
  std::string sectionClose_;
  std::vector<IniSection> sections_;
  IniSection globals_;
  std::vector<IniSkippedLine> skipped_;
};

}  // namespace platform
