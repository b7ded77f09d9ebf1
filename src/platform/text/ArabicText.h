#pragma once
// Arabic for a renderer that only lays glyphs out left to right: letters are
// replaced by their joined presentation forms (initial, medial, final,
// isolated, lam-alef ligatures) and each line is put in visual order with the
// bidirectional algorithm (FriBidi). Text without right-to-left letters comes
// back unchanged.
#include <string>
#include <string_view>

namespace platform {

class ArabicText {
 public:
  // showTashkeel false drops the short-vowel marks; useHinduNumbers writes
  // digits as Arabic-Indic digits. Lines (split at '\n') are ordered one by one.
  static std::string Fix(std::string_view text, bool showTashkeel = true, bool useHinduNumbers = false);

  // True when the text holds a right-to-left letter (Arabic or Hebrew, logical
  // or presentation forms).
  static bool HasRightToLeft(std::u32string_view text);
  static bool IsRightToLeft(char32_t c);
};

}  // namespace platform
