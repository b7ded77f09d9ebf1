/*
 * Turns UTF-8 text with optional markup into positioned quads, line records and a measured size.
 * The three public functions share two stages: Prepare decodes the text, strips tags, splits it at
 * newlines and shapes each paragraph at its nominal sizes, then PlaceLines wraps and measures the
 * result at a given scale. Generate may repeat the second stage to find a best-fit size, then
 * walks the placed lines and emits quads. Lines refer to units, units to glyphs and glyphs to
 * characters by index, so those arrays must stay in step. Placed lines also point into the
 * Prepared object, which has to outlive them.
 */
#include "platform/text/TextGenerator.h"

#include <hb.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/ArabicText.h"
#include "platform/text/TextSpriteAsset.h"
#include "platform/text/Unicode.h"

namespace platform {

namespace {

// Holds one position in the visible text for an inline sprite, so that character indices still
// count it. Later steps recognise a sprite by its index, not by this code point.
constexpr char32_t kSpriteChar = 0xFFFC;

// ---------------------------------------------------------------- rich text

struct StyledChar {
  char32_t cp = 0;
  Color32 color;
  uint8_t style = 0;  // bit 0 bold, bit 1 italic
  float size = 14;
  // -1 marks ordinary text; zero or above keeps the character out of font shaping.
  int sprite = -1;
};

struct NamedColor {
  const char* name;
  Color32 color;
};

// Names are in lower case because ParseColor lowers its input and then compares exactly.
constexpr NamedColor kNamedColors[] = {
    {"black", {0, 0, 0, 255}},        {"white", {255, 255, 255, 255}},   {"red", {255, 0, 0, 255}},
    {"green", {0, 128, 0, 255}},      {"lime", {0, 255, 0, 255}},        {"blue", {0, 0, 255, 255}},
    {"yellow", {255, 255, 0, 255}},   {"cyan", {0, 255, 255, 255}},      {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},  {"fuchsia", {255, 0, 255, 255}},   {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}},   {"orange", {255, 165, 0, 255}},    {"purple", {128, 0, 128, 255}},
    {"brown", {165, 42, 42, 255}},    {"navy", {0, 0, 128, 255}},        {"teal", {0, 128, 128, 255}},
    {"olive", {128, 128, 0, 255}},    {"maroon", {128, 0, 0, 255}},      {"silver", {192, 192, 192, 255}},
    {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}},
};

int HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Accepts a name or '#' with 3, 4, 6 or 8 hex digits, either one optionally in quotes. Without
// alpha digits the colour is opaque: #F80 gives 255, 136, 0, 255. On failure `out` keeps its old
// value.
bool ParseColor(std::u32string_view v, Color32& out) {
  // The length test comes first because front() and back() need a non-empty view, and a lone quote
  // would otherwise pass as a pair.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    std::u32string_view h = v.substr(1);
    // Every digit is checked before any is combined, so the two lambdas below never work with -1.
    for (char32_t c : h)
      if (HexValue(c) < 0) return false;
    auto two = [&](size_t i) { return static_cast<uint8_t>(HexValue(h[i]) * 16 + HexValue(h[i + 1])); };
    // Multiplying by 17 repeats the digit: 8 becomes 8 * 16 + 8 = 136.
    auto one = [&](size_t i) { return static_cast<uint8_t>(HexValue(h[i]) * 17); };
    if (h.size() == 6 || h.size() == 8) {
      out = Color32(two(0), two(2), two(4), h.size() == 8 ? two(6) : 255);
      return true;
    }
    if (h.size() == 3 || h.size() == 4) {
      out = Color32(one(0), one(1), one(2), h.size() == 4 ? one(3) : 255);
      return true;
    }
    return false;
  }
  std::string name = ToLower(Utf32ToUtf8(v));
  for (const auto& nc : kNamedColors)
    if (name == nc.name) {
      out = nc.color;
      return true;
    }
  return false;
}

// Reads plain digits only, with no sign or unit. `out` is written only on success, which the
// sprite tag relies on to keep its -1.
bool ParseInt(std::u32string_view v, int& out) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  // Six digits at most, so the value stops at 999999 and the sum below cannot overflow.
  if (v.empty() || v.size() > 6) return false;
  int n = 0;
  for (char32_t c : v) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<int>(c - '0');
  }
  out = n;
  return true;
}

// Splits "name=value" or "name value=..." of a tag body.
std::u32string_view TagName(std::u32string_view body) {
  // With no separator the search gives npos and the whole body is the name, as for "/b".
  size_t end = body.find_first_of(U"= ");
  return body.substr(0, end);
}

// An empty key takes everything after the first '=', so "color=#fff" gives "#fff". With a key, the
// value after that key is cut out and keeps its quotes, which the callers strip. A missing key or
// '=' gives an empty view.
std::u32string_view TagValue(std::u32string_view body, std::u32string_view key) {
  // <sprite=3>, <sprite index=3>, <sprite name="cash">
  size_t eq = body.find('=');
  if (key.empty()) return eq == std::u32string_view::npos ? std::u32string_view() : body.substr(eq + 1);
  size_t at = body.find(key);
  if (at == std::u32string_view::npos) return {};
  size_t e = body.find('=', at);
  if (e == std::u32string_view::npos) return {};
  std::u32string_view rest = body.substr(e + 1);
  size_t stop = 0;
  // A quoted value may contain spaces, so it runs to the matching quote; without one, the rest of
  // the body is taken.
  if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
    size_t close = rest.find(rest[0], 1);
    return close == std::u32string_view::npos ? rest : rest.substr(0, close + 1);
  }
  stop = rest.find(' ');
  return rest.substr(0, stop);
}

// Makes one pass over the text and gives each remaining character its complete style, so later
// stages need no tag state. Colours and sizes nest through stacks, bold and italic through
// counters. A tag that cannot be applied stays in the output as literal text.
std::vector<StyledChar> ParseRichText(const std::u32string& text, const TextGenerationSettings& s, const TextSpriteAsset* sprites) {
  std::vector<StyledChar> out;
  out.reserve(text.size());
  StyledChar base;
  base.color = s.color;
  base.style = static_cast<uint8_t>(s.fontStyle);
  base.size = static_cast<float>(s.fontSize);
  // The bottom entry is the value from the settings. Closing tags never pop it, so back() is
  // always valid.
  std::vector<Color32> colors{base.color};
  std::vector<float> sizes{base.size};
  int bold = 0, italic = 0;
  auto current = [&] {
    StyledChar c = base;
    c.color = colors.back();
    c.size = sizes.back();
    // Tag styles are added to the base style, so </b> cannot switch off bold that came from the
    // settings.
    c.style = static_cast<uint8_t>(base.style | (bold > 0 ? 1 : 0) | (italic > 0 ? 2 : 0));
    return c;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    if (s.richText && ch == '<') {
      size_t close = text.find('>', i + 1);
      // A tag body can have at most 62 characters. A '<' with no '>' near enough is ordinary text.
      if (close != std::u32string::npos && close - i < 64) {
        std::u32string_view body(text.data() + i + 1, close - i - 1);
        bool handled = true;
        std::u32string_view name = TagName(body);
        std::string lname = ToLower(Utf32ToUtf8(name));
        // Surplus closing tags are swallowed without effect: the counters stop at 0, the stacks
        // keep their last entry, and the tag still counts as handled.
        if (lname == "b") ++bold;
        else if (lname == "/b") bold = std::max(0, bold - 1);
        else if (lname == "i") ++italic;
        else if (lname == "/i") italic = std::max(0, italic - 1);
        else if (lname == "/color") {
          if (colors.size() > 1) colors.pop_back();
        } else if (lname == "/size") {
          if (sizes.size() > 1) sizes.pop_back();
        } else if (lname == "color") {
          Color32 c;
          if (ParseColor(TagValue(body, U""), c)) {
            // The tag's alpha is multiplied by that of the settings, so fading the whole text also
            // fades tagged parts: 128 with 128 gives 128 * 128 / 255 = 64.
            c.a = static_cast<uint8_t>(c.a * base.color.a / 255);
            colors.push_back(c);
          } else {
            handled = false;
          }
        } else if (lname == "size") {
          int n = 0;
          // The size is absolute, not relative to the enclosing one. A value such as "+4" fails to
          // parse and leaves the tag visible.
          if (ParseInt(TagValue(body, U""), n)) sizes.push_back(static_cast<float>(n));
          else handled = false;
        } else if (lname == "sprite") {
          int index = -1;
          std::u32string_view v = TagValue(body, U"");
          // Taking the text after the first '=' already covers both "sprite=3" and "sprite
          // index=3". The keyed lookups matter when that text is not a plain number, as in
          // name="cash".
          if (!ParseInt(v, index)) {
            std::u32string_view idx = TagValue(body, U"index");
            std::u32string_view nm = TagValue(body, U"name");
            if (!idx.empty()) ParseInt(idx, index);
            else if (!nm.empty() && sprites) {
              if (nm.size() >= 2 && (nm.front() == '"' || nm.front() == '\'')) nm = nm.substr(1, nm.size() - 2);
              index = sprites->IndexOf(Utf32ToUtf8(nm));
            }
          }
          // The index is not checked against the asset here. One that the asset cannot resolve
          // later gets no width and no quad.
          if (index >= 0) {
            StyledChar c = current();
            c.cp = kSpriteChar;
            c.sprite = index;
            out.push_back(c);
          } else {
            handled = false;
          }
        } else {
          handled = false;
        }
        if (handled) {
          // The loop's own increment then steps past the '>'.
          i = close;
          continue;
        }
      }
    }
    // An unhandled '<' is emitted alone and scanning goes on with the next character, so in "<<b>"
    // the first '<' is shown and <b> still works.
    StyledChar c = current();
    c.cp = ch;
    out.push_back(c);
  }
  return out;
}

// ---------------------------------------------------------------- shaping

struct Glyph {
  // Not owned. It is null for sprites and control characters, for which Generate draws no font
  // glyph.
  FontFace* face = nullptr;
  uint8_t synth = 0;
  float size = 14;
  uint32_t gid = 0;
  int cluster = 0;  // character index in the paragraph
  // Measured at `size`, before any best-fit scale; Generate multiplies by that scale when it
  // places the glyph.
  float advance = 0, xOffset = 0, yOffset = 0;
  Color32 color;
  int sprite = -1;
};

// These count as nothing at a wrapped line's trimmed edge and produce no quad. The list includes
// the no-break space and the ideographic space, but not the zero-width space U+200B.
bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A); }

// Characters that take whatever face their neighbours use, so that a space or
// a digit between two CJK characters does not split the run.
bool IsNeutral(char32_t c) {
  // In ASCII everything but the letters is neutral, digits and punctuation included.
  if (c < 0x80) return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  auto gc = u_charType(static_cast<UChar32>(c));
  return gc == U_SPACE_SEPARATOR || gc == U_NON_SPACING_MARK || gc == U_FORMAT_CHAR || gc == U_CONTROL_CHAR;
}

FontStyle ToStyle(uint8_t bits) { return static_cast<FontStyle>(bits & 3); }

// Chooses a face for each character, lets neutral characters join their neighbour, then shapes the
// longest runs that share face, synthetic style and size. Each sprite becomes one glyph without
// going through HarfBuzz. Clusters are indices into `chars`, which is how a glyph finds its colour
// and Prepare finds its character.
std::vector<Glyph> ShapeParagraph(const std::vector<StyledChar>& chars, Font& font, const TextSpriteAsset* sprites) {
  std::vector<Glyph> glyphs;
  const int n = static_cast<int>(chars.size());
  if (n == 0) return glyphs;
  std::vector<uint32_t> cps(n);
  std::vector<FontFace*> faces(n, nullptr);
  std::vector<uint8_t> synth(n, 0);
  for (int i = 0; i < n; ++i) {
    // A tab is shaped as a space and so gets that glyph's width.
    cps[i] = chars[i].cp == '\t' ? U' ' : chars[i].cp;
    if (chars[i].sprite >= 0) continue;
    faces[i] = font.FaceFor(cps[i], ToStyle(chars[i].style), &synth[i]);
  }
  // Neutral characters join the run before them when that face can draw them.
  for (int i = 1; i < n; ++i) {
    if (chars[i].sprite >= 0 || !IsNeutral(cps[i])) continue;
    // Going left to right lets a face pass along several neutrals: in a CJK character followed by
    // "12", the 1 can take the character's face and the 2 can take it from the 1.
    int prev = i - 1;
    if (chars[prev].sprite >= 0 || !faces[prev] || faces[prev] == faces[i]) continue;
    // The style must match as well, since the synthetic bits are copied along with the face.
    if (faces[prev]->HasGlyph(cps[i]) && chars[prev].style == chars[i].style) {
      faces[i] = faces[prev];
      synth[i] = synth[prev];
    }
  }
  // One buffer serves all runs; it is cleared before each and destroyed after the loop.
  hb_buffer_t* buf = hb_buffer_create();
  int start = 0;
  while (start < n) {
    if (chars[start].sprite >= 0) {
      Glyph g;
      g.cluster = start;
      g.sprite = chars[start].sprite;
      g.size = chars[start].size;
      g.color = chars[start].color;
      Rect uv;
      float aspect = 1;
      // The extra tenth of the size is side margin, half of which Generate puts on the left. At
      // size 20 with scale and aspect 1 the advance is 22. An unresolved sprite keeps advance 0.
      if (sprites && sprites->GetGlyph(g.sprite, uv, aspect)) g.advance = g.size * sprites->scale * aspect + g.size * 0.1f;
      glyphs.push_back(g);
      ++start;
      continue;
    }
    int end = start + 1;
    // Colour does not end a run, so a colour change inside a word leaves kerning and ligatures
    // intact. A ligature takes the colour of the character its cluster names.
    while (end < n && chars[end].sprite < 0 && faces[end] == faces[start] && synth[end] == synth[start] &&
           chars[end].size == chars[start].size)
      ++end;
    FontFace* face = faces[start];
    // Characters with no face yield no glyph, and therefore no unit and no width.
    if (!face) {
      start = end;
      continue;
    }
    hb_buffer_clear_contents(buf);
    // Passing the whole paragraph with a range lets HarfBuzz see the text around the run and makes
    // the clusters count from the paragraph's start, not the run's.
    hb_buffer_add_utf32(buf, cps.data(), n, static_cast<unsigned>(start), end - start);
    // Set before the guess, which fills in only unset properties, so the run stays left to right.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    // Right-to-left text arrives joined and in visual order: shape it as a
    // plain run so that nothing is joined or reordered a second time.
    if (hb_script_get_horizontal_direction(hb_buffer_get_script(buf)) == HB_DIRECTION_RTL)
      hb_buffer_set_script(buf, HB_SCRIPT_COMMON);
    hb_shape(face->shaper(), buf, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    const float size = chars[start].size;
    // Converts font units to text units: with 1000 units per em and size 20, an advance of 500
    // becomes 10.
    const float scale = size / face->unitsPerEm();
    // Synthetic bold widens an advance by 1/24 of the size. Glyphs with zero advance, such as
    // combining marks, are left alone so that they do not push the pen.
    const float boldExtra = (synth[start] & kGlyphBold) ? size / 24.0f : 0.0f;
    for (unsigned k = 0; k < count; ++k) {
      Glyph g;
      g.face = face;
      g.synth = synth[start];
      g.size = size;
      g.gid = info[k].codepoint;
      g.cluster = static_cast<int>(info[k].cluster);
      g.advance = pos[k].x_advance * scale + (pos[k].x_advance != 0 ? boldExtra : 0.0f);
      g.xOffset = pos[k].x_offset * scale;
      g.yOffset = pos[k].y_offset * scale;
      g.color = chars[std::clamp(g.cluster, 0, n - 1)].color;
      // Carriage returns and other controls take no room.
      char32_t c = cps[std::clamp(g.cluster, 0, n - 1)];
      if (c == '\r' || (c < 0x20 && c != '\t')) {
        g.advance = 0;
        g.gid = 0;
        g.face = nullptr;
      }
      glyphs.push_back(g);
    }
    start = end;
  }
  hb_buffer_destroy(buf);
  return glyphs;
}

// Positions (in characters) where a line may start, from ICU's line breaking.
std::vector<bool> BreakOpportunities(const std::vector<StyledChar>& chars) {
  const int n = static_cast<int>(chars.size());
  // One entry more than there are characters, so the end position is a valid index. The first and
  // last entries stay false, because the text's two ends are not places to wrap.
  std::vector<bool> canBreak(static_cast<size_t>(n) + 1, false);
  std::vector<UChar> u16;
  // ICU reports offsets in UTF-16 units and this maps them back to characters. For U+1F600
  // followed by 'a' it holds 0, 0, 1, 2, so a break at offset 2 means character 1.
  std::vector<int> charOf16;
  u16.reserve(chars.size());
  for (int i = 0; i < n; ++i) {
    UChar32 c = static_cast<UChar32>(chars[i].cp);
    if (c > 0xFFFF) {
      u16.push_back(U16_LEAD(c));
      charOf16.push_back(i);
      u16.push_back(U16_TRAIL(c));
      charOf16.push_back(i);
    } else {
      u16.push_back(static_cast<UChar>(c));
      charOf16.push_back(i);
    }
  }
  charOf16.push_back(n);
  UErrorCode err = U_ZERO_ERROR;
  UBreakIterator* bi = ubrk_open(UBRK_LINE, "", u16.data(), static_cast<int32_t>(u16.size()), &err);
  if (U_FAILURE(err) || !bi) {
    // Without ICU data: break after blanks.
    for (int i = 1; i < n; ++i) canBreak[i] = IsBlank(chars[i - 1].cp);
    return canBreak;
  }
  for (int32_t p = ubrk_first(bi); p != UBRK_DONE; p = ubrk_next(bi))
    if (p > 0 && p < static_cast<int32_t>(u16.size())) canBreak[charOf16[p]] = true;
  ubrk_close(bi);
  return canBreak;
}

// ---------------------------------------------------------------- lines

struct Unit {  // the glyphs of one cluster
  // A unit is the smallest piece a line can hold. Cutting only between units keeps a combining
  // mark with its base.
  int firstGlyph = 0, glyphCount = 0;
  int cluster = 0;
  // Unscaled in a Paragraph; PlaceLines scales its own copy.
  float width = 0;
  bool blank = false;
  bool breakBefore = false;
};

// Indexes the units of one paragraph. The range includes blanks at its edges, although `width`
// leaves out the trimmed ones.
struct LineRange {
  int firstUnit = 0, unitCount = 0;
  float width = 0;
  bool forced = false;  // a word had to be cut
};

// Trimming changes only the measured width, never the range. Units of 10, 10 and a blank 5 measure
// 20 with trailing trim, and a range of blanks alone measures 0 when trimmed.
float UnitsWidth(const std::vector<Unit>& units, int first, int count, bool trimLeading, bool trimTrailing) {
  int a = first, b = first + count;
  if (trimTrailing)
    while (b > a && units[b - 1].blank) --b;
  if (trimLeading)
    while (a < b && units[a].blank) ++a;
  float w = 0;
  for (int i = a; i < b; ++i) w += units[i].width;
  return w;
}

// Greedy wrapping on break opportunities. Right-to-left paragraphs (already in
// visual order) fill their first line from the right end.
std::vector<LineRange> WrapUnits(const std::vector<Unit>& units, float maxWidth, bool rtl) {
  std::vector<LineRange> lines;
  const int n = static_cast<int>(units.size());
  if (n == 0) {
    // An empty paragraph still gives one line, so consecutive newlines leave a gap of full height.
    lines.push_back({});
    return lines;
  }
  // Segments between break opportunities.
  std::vector<std::pair<int, int>> segs;  // first unit, count
  int s = 0;
  // Starting at 1 ignores a break flag on the first unit, which would make an empty segment; i ==
  // n closes the last one.
  for (int i = 1; i <= n; ++i)
    if (i == n || units[i].breakBefore) {
      segs.emplace_back(s, i - s);
      s = i;
    }
  // Trailing blanks are free: a word of 98 with a space of 5 fits a width of 100. For
  // right-to-left text in visual order, the blanks at the line's end lie on the left, so that side
  // is trimmed too.
  auto width = [&](int first, int count) { return UnitsWidth(units, first, count, rtl, true); };
  auto cutSegment = [&](int first, int count, std::vector<LineRange>& out) {
    // A word longer than the line: cut between clusters.
    int a = first;
    const int end = first + count;
    while (a < end) {
      // Each piece takes at least one cluster, so the loop advances even when maxWidth is zero or
      // narrower than a glyph.
      int b = a + 1;
      while (b < end && width(a, b + 1 - a) <= maxWidth) ++b;
      out.push_back({a, b - a, width(a, b - a), true});
      a = b;
    }
  };
  if (!rtl) {
    int lineFirst = segs[0].first, lineCount = 0;
    for (auto [first, count] : segs) {
      if (lineCount == 0) {
        // The full pieces become lines while the last stays open for the segments that follow.
        // Five clusters of 30 in a width of 70 give lines of two and two, and the fifth starts an
        // open line. A single cluster cannot be divided.
        if (width(first, count) > maxWidth && count > 1) {
          std::vector<LineRange> cut;
          cutSegment(first, count, cut);
          for (size_t k = 0; k + 1 < cut.size(); ++k) lines.push_back(cut[k]);
          lineFirst = cut.back().firstUnit;
          lineCount = cut.back().unitCount;
          continue;
        }
        lineFirst = first;
        lineCount = count;
        continue;
      }
      // The joined range is measured afresh, because blanks that ended the open line now lie
      // inside it and count.
      if (width(lineFirst, lineCount + count) <= maxWidth) {
        lineCount += count;
        continue;
      }
      lines.push_back({lineFirst, lineCount, width(lineFirst, lineCount), false});
      lineCount = 0;
      if (width(first, count) > maxWidth && count > 1) {
        std::vector<LineRange> cut;
        cutSegment(first, count, cut);
        for (size_t k = 0; k + 1 < cut.size(); ++k) lines.push_back(cut[k]);
        lineFirst = cut.back().firstUnit;
        lineCount = cut.back().unitCount;
      } else {
        lineFirst = first;
        lineCount = count;
      }
    }
    if (lineCount > 0) lines.push_back({lineFirst, lineCount, width(lineFirst, lineCount), false});
    return lines;
  }
  // Right to left: take segments from the end.
  int lineEnd = n, lineCount = 0;
  // Three segments of 40 in a width of 90 put the last two on the first line and the first on the
  // second line. Within a line the units keep their stored order.
  for (int k = static_cast<int>(segs.size()) - 1; k >= 0; --k) {
    auto [first, count] = segs[k];
    if (lineCount == 0 || width(first, lineCount + count) <= maxWidth) {
      lineCount += count;
      continue;
    }
    lines.push_back({lineEnd - lineCount, lineCount, width(lineEnd - lineCount, lineCount), false});
    // The segment that did not fit becomes the right end of the next line.
    lineEnd = first + count;
    lineCount = count;
  }
  if (lineCount > 0) lines.push_back({lineEnd - lineCount, lineCount, width(lineEnd - lineCount, lineCount), false});
  return lines;
}

struct Paragraph {
  std::vector<StyledChar> chars;
  std::vector<Glyph> glyphs;
  std::vector<Unit> units;
  bool rtl = false;
  // Position of chars[0] in Prepared::visible; adding a glyph's cluster gives an index into the
  // whole visible text.
  int firstVisibleChar = 0;
};

struct Prepared {
  std::vector<Paragraph> paragraphs;
  std::u32string visible;
};

// Splits at newlines before shaping, so that no run, ligature or break search crosses a line end.
// There is at least one paragraph even for empty text, and a final newline adds an empty one.
Prepared Prepare(std::string_view text, const TextGenerationSettings& s, Font& font, const TextSpriteAsset* sprites) {
  Prepared p;
  std::u32string all = Utf8ToUtf32(text);
  std::vector<StyledChar> chars = ParseRichText(all, s, sprites);
  Paragraph cur;
  auto finish = [&] {
    // Must be read before this paragraph's characters are appended.
    cur.firstVisibleChar = static_cast<int>(p.visible.size());
    for (auto& c : cur.chars) p.visible.push_back(c.cp);
    p.paragraphs.push_back(std::move(cur));
    cur = Paragraph();
  };
  for (auto& c : chars) {
    if (c.cp == '\n') {
      finish();
      // The newline belongs to no paragraph but takes up a position: in "ab\ncd" the second
      // paragraph starts at 3.
      p.visible.push_back('\n');
      continue;
    }
    cur.chars.push_back(c);
  }
  finish();
  for (auto& para : p.paragraphs) {
    para.glyphs = ShapeParagraph(para.chars, font, sprites);
    std::u32string cps;
    for (auto& c : para.chars) cps.push_back(c.cp);
    para.rtl = ArabicText::HasRightToLeft(cps);
    std::vector<bool> brk = BreakOpportunities(para.chars);
    for (int gi = 0; gi < static_cast<int>(para.glyphs.size()); ++gi) {
      const Glyph& g = para.glyphs[gi];
      // Neighbouring glyphs of the same cluster, such as a base and its mark, merge into one unit
      // with their advances added up.
      if (!para.units.empty() && para.units.back().cluster == g.cluster) {
        para.units.back().glyphCount++;
        para.units.back().width += g.advance;
        continue;
      }
      Unit u;
      u.firstGlyph = gi;
      u.glyphCount = 1;
      u.cluster = g.cluster;
      u.width = g.advance;
      char32_t c = para.chars[std::clamp(g.cluster, 0, static_cast<int>(para.chars.size()) - 1)].cp;
      u.blank = g.sprite < 0 && IsBlank(c);
      // Only a cluster's own index is looked up, so a break inside a cluster, for instance within
      // a ligature, has no effect.
      u.breakBefore = g.cluster > 0 && g.cluster < static_cast<int>(brk.size()) && brk[g.cluster];
      para.units.push_back(u);
    }
  }
  p.visible.shrink_to_fit();
  return p;
}

struct Metrics {
  float ascent, descent, lineHeight;
};

Metrics LineMetrics(const Font& font, float size) {
  float asc = font.Ascender(size);
  float desc = font.Descender(size);
  return {asc, desc, font.LineHeight(size)};
}

// `lines` and `metrics` run in parallel and are always cut to the same length. The Paragraph
// pointers are borrowed from the Prepared object passed to PlaceLines.
struct Placed {
  std::vector<std::pair<const Paragraph*, LineRange>> lines;
  std::vector<Metrics> metrics;
  float blockHeight = 0;
  float maxWidth = 0;
  // Set if any line was cut inside a word, including lines that truncation then dropped.
  bool forced = false;
  bool truncated = false;
};

// Starting from `base` means that smaller tagged text never lowers a line, and an empty line gets
// the base height.
float MaxSizeInLine(const Paragraph& para, const LineRange& r, float base) {
  float m = base;
  for (int u = r.firstUnit; u < r.firstUnit + r.unitCount; ++u) {
    const Unit& unit = para.units[u];
    for (int g = unit.firstGlyph; g < unit.firstGlyph + unit.glyphCount; ++g) m = std::max(m, para.glyphs[g].size);
  }
  return m;
}

// Scales the shaped widths instead of shaping again, so it can be called repeatedly on the same
// Prepared. Without wrapping, the width limit is infinite and each paragraph is one line.
// `maxHeight` matters only when `truncate` is set.
Placed PlaceLines(const Prepared& prep, const TextGenerationSettings& s, const Font& font, float scale, bool wrap,
                  float wrapWidth, bool truncate, float maxHeight) {
  Placed out;
  const float base = static_cast<float>(s.fontSize) * scale;
  for (const Paragraph& para : prep.paragraphs) {
    // A copy, so that scaling for one trial size does not carry over into the next.
    std::vector<Unit> units = para.units;
    if (scale != 1.0f)
      for (auto& u : units) u.width *= scale;
    auto ranges = WrapUnits(units, wrap ? wrapWidth : std::numeric_limits<float>::infinity(), para.rtl);
    for (auto& r : ranges) {
      r.width = UnitsWidth(units, r.firstUnit, r.unitCount, para.rtl, true);
      out.forced = out.forced || r.forced;
      out.lines.emplace_back(&para, r);
      float size = MaxSizeInLine(para, r, static_cast<float>(s.fontSize)) * scale;
      out.metrics.push_back(LineMetrics(font, std::max(size, base)));
      out.maxWidth = std::max(out.maxWidth, r.width);
    }
  }
  // Block height: the first line's full height, then one spaced line height per line.
  auto heightOf = [&](size_t count) {
    if (count == 0) return 0.0f;
    float h = out.metrics[0].lineHeight;
    // Line spacing applies to every line after the first: three lines of 20 at spacing 1.5 give 20
    // + 30 + 30 = 80.
    for (size_t i = 1; i < count; ++i) h += out.metrics[i].lineHeight * s.lineSpacing;
    return h;
  };
  size_t keep = out.lines.size();
  // The 0.01 tolerance keeps a line that reaches the limit exactly but exceeds it by float
  // rounding.
  if (truncate) {
    // The first line always shows; later lines only when they fit.
    while (keep > 1 && heightOf(keep) > maxHeight + 0.01f) --keep;
  }
  out.truncated = keep < out.lines.size();
  out.lines.resize(keep);
  out.metrics.resize(keep);
  out.blockHeight = heightOf(keep);
  // Measured again because a dropped line may have been the widest.
  out.maxWidth = 0;
  for (auto& [para, r] : out.lines) out.maxWidth = std::max(out.maxWidth, r.width);
  return out;
}

// The settings' asset takes precedence over the font's. The result is borrowed and may be null,
// which the users of it check.
const TextSpriteAsset* SpritesOf(const TextGenerationSettings& s, const Font& font) {
  if (s.spriteAsset) return s.spriteAsset;
  return font.spriteAsset.get();
}

}  // namespace

// ---------------------------------------------------------------- public

TextLayout TextGenerator::Generate(std::string_view text, const TextGenerationSettings& s) {
  // Without a usable font the layout is returned empty. Otherwise coordinates are relative to the
  // pivot with y pointing up, so lines go down by subtracting from the baseline.
  TextLayout layout;
  Font* font = s.font ? s.font : Font::Default();
  if (!font || !font->face) return layout;
  const TextSpriteAsset* sprites = SpritesOf(s, *font);
  Prepared prep = Prepare(text, s, *font, sprites);
  layout.visibleText = prep.visible;

  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  const bool truncate = s.verticalOverflow == VerticalWrapMode::Truncate;
  float scale = 1.0f;
  int sizeUsed = s.fontSize;
  // The size test guards the divisions by fontSize below.
  if (s.resizeTextForBestFit && s.fontSize > 0) {
    // Glyph advances scale linearly with the size, so one shaping serves every size tried.
    int lo = std::max(1, s.resizeTextMinSize), hi = std::max(lo, s.resizeTextMaxSize);
    // The minimum size is the answer when no tried size fits.
    int best = lo;
    // Binary search for the largest size that fits. Between 10 and 40 it tries 25 first, and if
    // that fits, 33.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      float sc = static_cast<float>(mid) / s.fontSize;
      // Truncation is forced on here so that lines beyond the height show up as `truncated`,
      // whatever overflow mode was requested.
      Placed p = PlaceLines(prep, s, *font, sc, wrap, s.extents.x, true, s.extents.y);
      // The height is tested as well because a single line is never truncated, even when it is
      // taller than the box. Sizes that would split a word are refused.
      bool fits = !p.truncated && p.blockHeight <= s.extents.y + 0.01f && !p.forced &&
                  (wrap || p.maxWidth <= s.extents.x + 0.01f);
      if (fits) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    sizeUsed = best;
    // One factor covers the whole text, so tagged sizes keep their proportion: with fontSize 20
    // and a best size of 10, a size=40 part is drawn at 20.
    scale = static_cast<float>(best) / s.fontSize;
  }
  layout.fontSizeUsed = sizeUsed;
  Placed placed = PlaceLines(prep, s, *font, scale, wrap, s.extents.x, truncate, s.extents.y);
  layout.truncated = placed.truncated;
  layout.width = placed.maxWidth;
  layout.height = placed.blockHeight;

  // The pivot is the origin: a width of 200 with pivot 0.5 runs from -100 to 100.
  const float xMin = -s.pivot.x * s.extents.x, xMax = xMin + s.extents.x;
  const float yMin = -s.pivot.y * s.extents.y, yMax = yMin + s.extents.y;
  const int anchor = static_cast<int>(s.alignment);
  // Relies on the alignment values going row by row with three columns each: 4 is column 1, row 1,
  // the centre.
  const int column = anchor % 3, row = anchor / 3;
  float top = yMax;
  // Centres the block: a height of 40 in a box from -50 to 50 starts at 20.
  if (row == 1) top = (yMin + yMax) / 2 + placed.blockHeight / 2;
  if (row == 2) top = yMin + placed.blockHeight;

  const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1.0f;
  // Rounds to whole pixels: at 2 pixels per unit, 3.3 becomes 7 / 2 = 3.5.
  auto snap = [ppu](float v) { return std::round(v * ppu) / ppu; };
  float baseline = 0;
  for (size_t li = 0; li < placed.lines.size(); ++li) {
    const auto& [para, range] = placed.lines[li];
    const Metrics& m = placed.metrics[li];
    // The line height left over beyond ascent and descent is split equally above and below.
    // Descent is negative below the baseline: top 50, height 24, ascent 16 and descent -4 give 50
    // - 2 - 16 = 32.
    if (li == 0) baseline = top - (m.lineHeight - (m.ascent - m.descent)) / 2 - m.ascent;
    else baseline -= m.lineHeight * s.lineSpacing;
    // The next line steps from the rounded value, so lines of equal height stay evenly spaced:
    // 20.4 at one pixel per unit moves by 20 each time.
    baseline = snap(baseline);
    float x = xMin;
    if (column == 1) x = (xMin + xMax) / 2 - range.width / 2;
    if (column == 2) x = xMax - range.width;
    x = snap(x);
    TextLine line;
    line.baseline = baseline;
    line.left = x;
    line.width = range.width;
    int first = range.firstUnit, end = range.firstUnit + range.unitCount;
    // The measured width left out these blanks, so drawing must skip them too, or the text would
    // shift right by their width.
    if (para->rtl)
      while (first < end && para->units[first].blank) ++first;
    line.firstChar = para->firstVisibleChar + (range.unitCount ? para->units[range.firstUnit].cluster : 0);
    line.charCount = 0;
    for (int u = range.firstUnit; u < range.firstUnit + range.unitCount; ++u) ++line.charCount;
    layout.lines.push_back(line);

    // The pen itself is not rounded after this point; each quad is snapped on its own, so rounding
    // errors do not add up along the line.
    float pen = x;
    for (int u = first; u < end; ++u) {
      const Unit& unit = para->units[u];
      for (int gi = unit.firstGlyph; gi < unit.firstGlyph + unit.glyphCount; ++gi) {
        const Glyph& g = para->glyphs[gi];
        const float size = g.size * scale;
        const float adv = g.advance * scale;
        const int charIndex = para->firstVisibleChar + g.cluster;
        if (g.sprite >= 0) {
          Rect uv;
          float aspect = 1;
          if (sprites && sprites->GetGlyph(g.sprite, uv, aspect)) {
            TextQuad q;
            float h = size * sprites->scale;
            float w = h * aspect;
            // The left offset is half of the margin that ShapeParagraph added to the advance. The
            // bottom edge lies baselineOffset times the size below the baseline.
            q.min = Vector2(snap(pen + size * 0.05f), snap(baseline - size * sprites->baselineOffset));
            q.max = Vector2(q.min.x + w, q.min.y + h);
            q.uv = uv;
            // White leaves the sprite's own colours unchanged; only the text's alpha carries over.
            q.color = Color32(255, 255, 255, g.color.a);
            q.sprite = sprites->GetSprite(g.sprite);
            q.charIndex = charIndex;
            layout.quads.push_back(q);
          }
          pen += adv;
          continue;
        }
        // Blanks and undrawable glyphs get no quad, but the pen still moves by their advance.
        if (g.face && g.gid != 0 && !unit.blank) {
          // Glyphs are rasterised at their pixel size, so 14 units at 2 pixels per unit use a
          // 28-pixel atlas. Atlas measurements are therefore in pixels and are divided by ppu
          // below.
          const int px = std::max(1, static_cast<int>(std::lround(size * ppu)));
          GlyphAtlas& atlas = g.face->Atlas(px, g.synth);
          if (const AtlasGlyph* ag = atlas.Get(g.gid); ag && ag->width > 0) {
            TextQuad q;
            float gx = snap(pen + g.xOffset * scale) + ag->left / ppu;
            // This is the quad's top edge, since `top` is measured upwards from the baseline; the
            // height is subtracted from it for the bottom.
            float gy = baseline + snap(g.yOffset * scale) + ag->top / ppu;
            q.min = Vector2(gx, gy - ag->height / ppu);
            q.max = Vector2(gx + ag->width / ppu, gy);
            q.uv = ag->uv;
            q.color = g.color;
            // The quad refers to the face's atlas and does not copy it.
            q.atlas = &atlas;
            q.page = ag->page;
            q.face = g.face;
            q.glyph = g.gid;
            q.charIndex = charIndex;
            layout.quads.push_back(q);
          }
        }
        pen += adv;
      }
    }
  }
  return layout;
}

// Gives the widest line when only newlines break the text. It measures at the nominal font size,
// so neither best fit nor the extents affect the result.
float TextGenerator::PreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  Font* font = settings.font ? settings.font : Font::Default();
  if (!font || !font->face) return 0;
  Prepared prep = Prepare(text, settings, *font, SpritesOf(settings, *font));
  Placed p = PlaceLines(prep, settings, *font, 1.0f, false, 0, false, 0);
  return p.maxWidth;
}

// Gives the full height at the nominal font size, without truncation, so it may exceed extents.y.
// When wrapping is on, extents.x must already be set, as it decides the number of lines.
float TextGenerator::PreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
  Font* font = settings.font ? settings.font : Font::Default();
  if (!font || !font->face) return 0;
  Prepared prep = Prepare(text, settings, *font, SpritesOf(settings, *font));
  bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
  Placed p = PlaceLines(prep, settings, *font, 1.0f, wrap, settings.extents.x, false, 0);
  return p.blockHeight;
}

}  // namespace platform
