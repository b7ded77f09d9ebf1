/*
 * Lays out a string with TextGenerator and turns the resulting quads into UI vertices, with
 * optional outlines underneath. Setters store a value and mark the mesh, and mostly the layout
 * too, as dirty; the work happens later in OnPopulateMesh and in the preferred size getters. These
 * all build their input with GetGenerationSettings and then adjust it where needed. The mesh build
 * also keeps its layout in layout_, so layout() and the best fit size describe the last build, not
 * later changes.
 */
#include "platform/ui/Text.h"

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/text/Font.h"
#include "platform/text/TextSpriteAsset.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {

auto registerText = Register<Text>("Text").Method("SetText", &Text::SetText);

// Eight directions around a glyph, for outlines drawn from copies.
constexpr float kOutlineDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f},
                                      {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};

}  // namespace

void Text::Changed() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetText(const std::string& value) {
  if (value == text_) return;
  text_ = value;
  Changed();
}

// Without a set font the default is looked up on each call, so SetFont(nullptr) returns the text
// to it.
Font* Text::font() const { return font_ ? font_.get() : Font::Default(); }

void Text::SetFont(Font* f) {
  if (font_.get() == f) return;
  font_ = f;
  Changed();
}

void Text::SetFontSize(int s) {
  if (s == fontSize_) return;
  fontSize_ = s;
  Changed();
}
void Text::SetFontStyle(FontStyle s) {
  fontStyle_ = s;
  Changed();
}
void Text::SetLineSpacing(float s) {
  lineSpacing_ = s;
  Changed();
}
void Text::SetSupportRichText(bool v) {
  richText_ = v;
  Changed();
}
void Text::SetAlignment(TextAnchor a) {
  alignment_ = a;
  // Alignment moves glyphs inside the rectangle but plays no part in the cached preferred sizes,
  // so the layout isn't marked dirty.
  SetVerticesDirty();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
  horizontalOverflow_ = m;
  Changed();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
  verticalOverflow_ = m;
  Changed();
}
void Text::SetResizeTextForBestFit(bool v) {
  bestFit_ = v;
  Changed();
}
void Text::SetResizeTextMinSize(int s) {
  minSize_ = s;
  Changed();
}
void Text::SetResizeTextMaxSize(int s) {
  maxSize_ = s;
  Changed();
}

float Text::pixelsPerUnit() const {
  Canvas* c = canvas();
  // Uses the root canvas's scale, so a text under a nested canvas gets the same glyph scale as the
  // rest.
  return c ? c->rootCanvas()->scaleFactor() : 1.0f;
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
  TextGenerationSettings s;
  s.font = font();
  s.fontSize = fontSize_;
  s.fontStyle = fontStyle_;
  s.lineSpacing = lineSpacing_;
  s.richText = richText_;
  s.alignment = alignment_;
  s.extents = extents;
  s.pivot = rectTransform() ? rectTransform()->pivot() : Vector2(0.5f, 0.5f);
  s.horizontalOverflow = horizontalOverflow_;
  s.verticalOverflow = verticalOverflow_;
  s.resizeTextForBestFit = bestFit_;
  s.resizeTextMinSize = minSize_;
  s.resizeTextMaxSize = maxSize_;
  s.color = Color32(color_);
  s.pixelsPerUnit = pixelsPerUnit();
  s.spriteAsset = spriteAsset.get();
  return s;
}

// Only a plain default; emit picks the atlas page or sprite texture for each quad.
Texture* Text::mainTexture() const { return Texture2D::whiteTexture(); }

void Text::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  TextGenerationSettings s = GetGenerationSettings(Vector2(r.width, r.height));
  layout_ = TextGenerator::Generate(text_, s);

  // Outlines come from the text's material (or the font's), drawn under every glyph.
  Material* mat = material_ ? material_.get() : (s.font ? s.font->material.get() : nullptr);
  float outline = 0;
  Color32 outlineColor(0, 0, 0, 255);
  if (mat && mat->HasProperty("_OutlineWidth")) {
    // The width is a fraction of the size really used, so it follows best fit: 0.05 at size 40
    // gives 2 units.
    outline = mat->GetFloat("_OutlineWidth") * static_cast<float>(layout_.fontSizeUsed);
    if (mat->HasProperty("_OutlineColor")) outlineColor = Color32(mat->GetColor("_OutlineColor"));
  }

  auto emit = [&](const TextQuad& q, Vector2 offset, Color32 c) {
    // The texture must be chosen before the quad is added. A quad with neither atlas nor sprite is
    // dropped.
    if (q.atlas) vh.SetAtlasPage(q.atlas, q.page);
    else if (q.sprite) vh.SetTexture(q.sprite->texture());
    else return;
    UIMeshVertex quad[4] = {{{q.min.x + offset.x, q.min.y + offset.y, 0}, c, {q.uv.xMin(), q.uv.yMin()}},
                        {{q.min.x + offset.x, q.max.y + offset.y, 0}, c, {q.uv.xMin(), q.uv.yMax()}},
                        {{q.max.x + offset.x, q.max.y + offset.y, 0}, c, {q.uv.xMax(), q.uv.yMax()}},
                        {{q.max.x + offset.x, q.min.y + offset.y, 0}, c, {q.uv.xMax(), q.uv.yMin()}}};
    vh.AddUIVertexQuad(quad);
  };
  if (outline > 0) {
    // A full pass of its own, so that one glyph's outline can't cover the glyph before it. Each
    // outlined glyph costs eight extra quads: ten glyphs make 90 in all.
    for (const TextQuad& q : layout_.quads) {
      if (q.sprite) continue;
      Color32 c = outlineColor;
      // Scales the outline by the glyph's alpha so both fade together: 200 with a glyph at 128
      // gives 100. The product is computed as int and doesn't overflow a byte.
      c.a = static_cast<uint8_t>(c.a * q.color.a / 255);
      for (auto& d : kOutlineDirs) emit(q, Vector2(d[0] * outline, d[1] * outline), c);
    }
  }
  for (const TextQuad& q : layout_.quads) emit(q, Vector2::zero(), q.color);
}

float Text::preferredWidth() const {
  TextGenerationSettings s = GetGenerationSettings(Vector2::zero());
  // Measures the natural width: no wrapping and no best fit, so the current rectangle has no
  // influence.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.resizeTextForBestFit = false;
  // The key joins the inputs that trigger a new measurement; a new setting that affects the width
  // has to be added here. The separators keep neighbouring parts from running together.
  std::string key = text_ + '\x1f' + std::to_string(reinterpret_cast<uintptr_t>(s.font)) + '\x1f' +
                    std::to_string(fontSize_) + '\x1f' + std::to_string(static_cast<int>(fontStyle_)) + '\x1f' +
                    std::to_string(lineSpacing_) + (richText_ ? "r" : "p");
  if (key != cacheKeyW_) {
    cachedW_ = TextGenerator::PreferredWidth(text_, s);
    cacheKeyW_ = std::move(key);
  }
  return cachedW_;
}

float Text::preferredHeight() const {
  // Height depends on where lines wrap, so the present width goes into both settings and key. A
  // layout has to set the width before asking for the height; the zero height in the extents is
  // just a placeholder.
  const Rect r = GetPixelAdjustedRect();
  TextGenerationSettings s = GetGenerationSettings(Vector2(r.width, 0));
  s.resizeTextForBestFit = false;
  std::string key = text_ + '\x1f' + std::to_string(reinterpret_cast<uintptr_t>(s.font)) + '\x1f' +
                    std::to_string(fontSize_) + '\x1f' + std::to_string(static_cast<int>(fontStyle_)) + '\x1f' +
                    std::to_string(lineSpacing_) + '\x1f' + std::to_string(r.width) +
                    (horizontalOverflow_ == HorizontalWrapMode::Wrap ? "w" : "o") + (richText_ ? "r" : "p");
  if (key != cacheKeyH_) {
    cachedH_ = TextGenerator::PreferredHeight(text_, s);
    cacheKeyH_ = std::move(key);
  }
  return cachedH_;
}

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", text_)("font", font_)("fontSize", fontSize_)("fontStyle", fontStyle_)("lineSpacing", lineSpacing_)(
      "supportRichText", richText_)("alignment", alignment_)("horizontalOverflow", horizontalOverflow_)(
      "verticalOverflow", verticalOverflow_)("resizeTextForBestFit", bestFit_)("resizeTextMinSize", minSize_)(
      "resizeTextMaxSize", maxSize_)("spriteAsset", spriteAsset);
  // The visitor gets the members themselves, bypassing the setters, so one call here stands in for
  // theirs.
  Changed();
}

}  // namespace platform
