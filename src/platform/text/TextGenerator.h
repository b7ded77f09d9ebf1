#pragma once
// Lays text out in a rectangle: rich-text tags, a face per character from the
// font's fallback chain, HarfBuzz shaping of left-to-right runs (kerning and
// ligatures; Arabic arrives already joined and ordered, so right-to-left runs
// are laid out as plain glyph runs), ICU line breaking and wrapping, the nine
// alignments, line spacing, truncation and best fit. The result is one quad
// per visible glyph or inline sprite, in the rectangle's local units with the
// origin at its pivot.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color32.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/text/Font.h"

namespace platform {

class Sprite;
class TextSpriteAsset;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextGenerationSettings {
  Font* font = nullptr;  // none: Font::Default()
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1.0f;
  bool richText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  Vector2 extents;                 // the rectangle's size
  Vector2 pivot{0.5f, 0.5f};       // output coordinates are relative to this point of the rectangle
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  Color32 color{255, 255, 255, 255};
  // Screen pixels per local unit: glyph images are rendered at fontSize * this.
  float pixelsPerUnit = 1.0f;
  TextSpriteAsset* spriteAsset = nullptr;  // none: the font's
};

struct TextQuad {
  Vector2 min, max;  // local units, relative to the pivot
  Rect uv;           // normalised, origin bottom-left
  Color32 color;
  GlyphAtlas* atlas = nullptr;  // the glyph's atlas (none for sprites)
  int page = 0;
  Sprite* sprite = nullptr;     // inline sprites
  FontFace* face = nullptr;
  uint32_t glyph = 0;
  int charIndex = -1;           // index in TextLayout::visibleText
};

struct TextLine {
  float baseline = 0;  // local y
  float left = 0;      // local x of the first glyph's pen position
  float width = 0;     // without trailing blanks
  int firstChar = 0, charCount = 0;
};

struct TextLayout {
  std::vector<TextQuad> quads;
  std::vector<TextLine> lines;
  std::u32string visibleText;  // the text without tags; sprites are U+FFFC
  int fontSizeUsed = 0;
  float width = 0, height = 0;  // of the laid-out block
  bool truncated = false;       // lines were dropped to fit the height
};

class TextGenerator {
 public:
  static TextLayout Generate(std::string_view text, const TextGenerationSettings& settings);
  // The width the text needs on one line per paragraph, and the height it
  // needs when wrapped to `settings.extents.x`.
  static float PreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  static float PreferredHeight(std::string_view text, const TextGenerationSettings& settings);
};

}  // namespace platform
