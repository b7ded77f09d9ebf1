/*
 * Reads INI-style text line by line into sections of key and value strings, then answers typed
 * lookups on them. Parse drops earlier results and fills globals_ until a header appears, then the
 * latest section. The reader's getters pick the first section of a name and delegate to
 * IniSection, which converts the stored string on each call. Names and keys must match exactly,
 * including case. Pointers from Find refer to the reader's own storage, so a later Parse can
 * invalidate them.
 */
#include "platform/util/Ini.h"

#include "platform/util/TextParse.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform {
namespace {

using text_parse::EqualsIgnoreCase;
using text_parse::ParseWhole;


std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Overwriting in place keeps the first position: a=1, b=2, a=3 ends as a=3, b=2.
void SetEntry(IniSection& section, std::string key, std::string value) {
  for (auto& [k, v] : section.entries) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  section.entries.emplace_back(std::move(key), std::move(value));
}

}  // namespace

const std::string* IniSection::Find(std::string_view key) const {
  for (const auto& [k, v] : entries) {
    if (k == key) return &v;
  }
  return nullptr;
}

std::string IniSection::Get(std::string_view key, std::string_view fallback) const {
  const std::string* v = Find(key);
  return v ? *v : std::string(fallback);
}

// A leading plus is accepted, while "12px" or the out-of-range 3000000000 gives nullopt, just like
// a missing key.
std::optional<int32_t> IniSection::FindInt(std::string_view key) const {
  const std::string* v = Find(key);
  return v ? ParseWhole<int32_t>(*v) : std::nullopt;
}

std::optional<float> IniSection::FindFloat(std::string_view key) const {
  const std::string* v = Find(key);
  return v ? ParseWhole<float>(*v) : std::nullopt;
}

std::optional<bool> IniSection::FindBool(std::string_view key) const {
  const std::string* v = Find(key);
  if (!v) return std::nullopt;
  for (std::string_view t : {"true", "yes", "on"}) {
    if (EqualsIgnoreCase(*v, t)) return true;
  }
  for (std::string_view f : {"false", "no", "off"}) {
    if (EqualsIgnoreCase(*v, f)) return false;
  }
  // Digits are not among the words above, so "1" and "0" are settled here. "-1" is true, and "1.5"
  // is no integer and gives nullopt.
  if (auto i = ParseWhole<int64_t>(*v)) return *i != 0;
  return std::nullopt;
}

IniReader::IniReader(std::string commentMarker, std::string sectionOpen, std::string sectionClose)
    : commentMarker_(std::move(commentMarker)),
      sectionOpen_(std::move(sectionOpen)),
      sectionClose_(std::move(sectionClose)) {}

bool IniReader::Parse(std::string_view text) {
  sections_.clear();
  globals_ = IniSection{};
  skipped_.clear();

  // Left in place, the mark would stick to the first line and hide a header or comment marker
  // there.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  // Points to globals_ or to the last element of sections_. Adding a section may move the
  // elements, so the pointer is set anew after each push_back.
  IniSection* current = &globals_;
  int lineNumber = 0;
  while (!text.empty()) {
    // Counted before any line is skipped, so blank and comment lines keep the reported numbers in
    // step with the text.
    ++lineNumber;
    size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

    if (line.empty()) continue;
    // Every line starts with an empty string, so without the first test an empty marker would turn
    // the whole text into comments.
    if (!commentMarker_.empty() && line.starts_with(commentMarker_)) continue;

    // Headers are tested before '=', so "[a=b]" is a section. The length test stops opener and
    // closer from sharing characters: if both were "|", a lone "|" would match twice and the name
    // length below would wrap around.
    if (!sectionOpen_.empty() && !sectionClose_.empty() && line.starts_with(sectionOpen_) &&
        line.size() >= sectionOpen_.size() + sectionClose_.size() &&
        line.ends_with(sectionClose_)) {
      std::string_view name = line.substr(
          sectionOpen_.size(), line.size() - sectionOpen_.size() - sectionClose_.size());
      // "[]" makes a section with an empty name, reachable through Sections() but not through
      // Find, where "" means the globals.
      sections_.push_back(IniSection{std::string(Trim(name)), {}});
      current = &sections_.back();
      continue;
    }

    size_t eq = line.find('=');
    if (eq != std::string_view::npos) {
      std::string_view key = Trim(line.substr(0, eq));
      if (!key.empty()) {
        // Only the first '=' splits, so "k = a=b" stores "a=b", and "k =" stores an empty value.
        SetEntry(*current, std::string(key), std::string(Trim(line.substr(eq + 1))));
        continue;
      }
    }
    skipped_.push_back(IniSkippedLine{lineNumber, std::string(line)});
  }
  return skipped_.empty();
}

const IniSection* IniReader::Find(std::string_view section) const {
  if (section.empty()) return &globals_;
  for (const auto& s : sections_) {
    if (s.name == section) return &s;
  }
  return nullptr;
}

std::string IniReader::Get(std::string_view section, std::string_view key,
                           std::string_view fallback) const {
  const IniSection* s = Find(section);
  // A key stored with an empty value returns that empty string, not the fallback; the typed
  // getters below do fall back, since an empty string does not parse.
  return s ? s->Get(key, fallback) : std::string(fallback);
}

int IniReader::GetInt(std::string_view section, std::string_view key, int fallback) const {
  const IniSection* s = Find(section);
  return s ? s->FindInt(key).value_or(fallback) : fallback;
}

float IniReader::GetFloat(std::string_view section, std::string_view key, float fallback) const {
  const IniSection* s = Find(section);
  return s ? s->FindFloat(key).value_or(fallback) : fallback;
}

bool IniReader::GetBool(std::string_view section, std::string_view key, bool fallback) const {
  const IniSection* s = Find(section);
  return s ? s->FindBool(key).value_or(fallback) : fallback;
}

}  // namespace platform
