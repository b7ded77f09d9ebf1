/*
 * Turns UTF-8 text in logical order into text that can be drawn left to right as it stands. Fix
 * decodes to UTF-32, cuts the text at line breaks and passes each line through FixLine, which
 * edits marks and digits, then lets FriBidi join, shape and reorder the letters.
 */
#include "platform/text/ArabicText.h"

#include <fribidi.h>

#include <vector>

#include "platform/text/Unicode.h"

namespace platform {

bool ArabicText::IsRightToLeft(char32_t c) {
  // The last range ends at 0xFEFC, so the filler 0xFEFF that shaping leaves behind does not count
  // as right-to-left.
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

bool ArabicText::HasRightToLeft(std::u32string_view text) {
  for (char32_t c : text)
    if (IsRightToLeft(c)) return true;
  return false;
}

namespace {

bool IsTashkeel(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

std::u32string FixLine(std::u32string line, bool showTashkeel, bool useHinduNumbers) {
  if (!showTashkeel) std::erase_if(line, IsTashkeel);
  // Digits map by offset: '7' is 7 past '0' and becomes 0x0667.
  if (useHinduNumbers)
    for (char32_t& c : line)
      if (c >= U'0' && c <= U'9') c = 0x0660 + (c - U'0');
  if (line.empty() || !ArabicText::HasRightToLeft(line)) return line;

  const auto len = static_cast<FriBidiStrIndex>(line.size());
  std::vector<FriBidiChar> str(line.begin(), line.end());
  std::vector<FriBidiCharType> types(str.size());
  std::vector<FriBidiBracketType> brackets(str.size());
  std::vector<FriBidiLevel> levels(str.size());
  std::vector<FriBidiArabicProp> props(str.size());

  fribidi_get_bidi_types(str.data(), len, types.data());
  fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
  // The game's Arabic lines read right to left as a whole, even when they
  // begin with a number or a Latin name.
  FriBidiParType base = FRIBIDI_PAR_RTL;
  // Zero means FriBidi failed; the line then comes back in logical order and unshaped, with the
  // mark and digit edits kept.
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base, levels.data())) return line;
  fribidi_get_joining_types(str.data(), len, props.data());
  // Joining and shaping depend on each letter's logical neighbours, so both run before the
  // reordering. Shape and reorder each rewrite str in place.
  fribidi_join_arabic(types.data(), len, levels.data(), props.data());
  fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), len, props.data(), str.data());
  if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, types.data(), len, 0, base, levels.data(),
                            str.data(), nullptr))
    return line;

  std::u32string out;
  out.reserve(str.size());
  for (FriBidiChar c : str) {
    // Ligatures leave a filler where their second letter was.
    if (c == 0xFEFF || c == 0x200B) continue;
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace

std::string ArabicText::Fix(std::string_view text, bool showTashkeel, bool useHinduNumbers) {
  std::u32string all = Utf8ToUtf32(text);
  // Tashkeel lie inside the right-to-left ranges, so text returned here has none to strip.
  if (!HasRightToLeft(all) && !useHinduNumbers) return std::string(text);
  std::u32string out;
  size_t start = 0;
  while (start <= all.size()) {
    size_t nl = all.find(U'\n', start);
    size_t end = nl == std::u32string::npos ? all.size() : nl;
    // The line break stays out of FixLine, so lines keep their order from top to bottom. For
    // "ab\ncd" the passes take substr(0, 2) and then substr(3, 2).
    out += FixLine(all.substr(start, end - start), showTashkeel, useHinduNumbers);
    if (nl == std::u32string::npos) break;
    out.push_back(U'\n');
    start = nl + 1;
  }
  return Utf32ToUtf8(out);
}

}  // namespace platform
