#pragma once
// A UI text: a string laid out in the rectangle with a font (and its
// fallbacks), size, style, alignment, wrapping, best fit, line spacing and
// rich text (<color=#RRGGBB>, <b>, <i>, <size=N>, <sprite=N>). Glyphs render
// at the canvas's pixel scale, so text stays sharp at any screen size.
// A material with "_OutlineWidth" (a fraction of the font size) and
// "_OutlineColor" draws an outline around the glyphs (the language bundles'
// outline materials).
//
//   {"$type": "Text", "text": "Hello", "font": {"$asset": "Fonts/Default"}, "fontSize": 48,
//    "fontStyle": 0, "alignment": 4, "color": [1, 1, 1, 1], "lineSpacing": 1,
//    "supportRichText": true, "horizontalOverflow": 0, "verticalOverflow": 0,
//    "resizeTextForBestFit": false, "resizeTextMinSize": 10, "resizeTextMaxSize": 40}
//
// alignment: UpperLeft 0 ... LowerRight 8 (rows of three). fontStyle: Normal 0,
// Bold 1, Italic 2, BoldAndItalic 3. horizontalOverflow: Wrap 0, Overflow 1.
// verticalOverflow: Truncate 0, Overflow 1.
#include <string>

#include "platform/text/TextGenerator.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace platform {

class Font;

class Text : public Graphic, public ILayoutElement {
 public:
  const std::string& text() const { return text_; }
  void SetText(const std::string& value);

  Font* font() const;  // the set font, or the default font
  void SetFont(Font* f);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int s);
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s);
  bool supportRichText() const { return richText_; }
  void SetSupportRichText(bool v);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void SetHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
  void SetVerticalOverflow(VerticalWrapMode m);
  bool resizeTextForBestFit() const { return bestFit_; }
  void SetResizeTextForBestFit(bool v);
  int resizeTextMinSize() const { return minSize_; }
  void SetResizeTextMinSize(int s);
  int resizeTextMaxSize() const { return maxSize_; }
  void SetResizeTextMaxSize(int s);
  // Inline sprites; none: the font's.
  Ref<TextSpriteAsset> spriteAsset;

  // The settings this text lays out with, for a rectangle of `extents`.
  TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
  // The layout of the last mesh build (build it with GetMesh first).
  const TextLayout& layout() const { return layout_; }
  // The size best fit chose in the last build.
  int fontSizeUsedForBestFit() const { return layout_.fontSizeUsed; }
  float pixelsPerUnit() const;

  Texture* mainTexture() const override;
  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }
  bool SnapsToPixels() const override { return true; }

  void Fields(FieldVisitor& v) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  bool DependsOnCanvasScale() const override { return true; }

 private:
  void Changed();
  std::string text_;
  Ref<Font> font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  float lineSpacing_ = 1.0f;
  bool richText_ = true;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  bool bestFit_ = false;
  int minSize_ = 10, maxSize_ = 40;
  TextLayout layout_;
  // Preferred sizes are asked often by layouts; keep the last answers.
  mutable std::string cacheKeyW_, cacheKeyH_;
  mutable float cachedW_ = 0, cachedH_ = 0;
};

}  // namespace platform
