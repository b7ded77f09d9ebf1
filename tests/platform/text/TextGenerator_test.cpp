/*
 * Lays out text with real fonts and checks the resulting lines and quads: font fallback,
 * alignment, wrapping, truncation, best fit, kerning, rich text and right-to-left lines. Each test
 * fills in settings, calls the generator and examines the returned layout, whose quads point back
 * to characters of the visible text through their index. Coordinates are relative to the pivot
 * with y growing upwards, so later lines have smaller baselines. Expected positions are mostly
 * derived from measured widths and line heights, with small tolerances for rounding.
 */
#include "platform/text/TextGenerator.h"

#include <gtest/gtest.h>

#include "platform/text/ArabicText.h"
#include "platform/text/Font.h"
#include "platform/text/Unicode.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kWqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kNanum = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

class TextLayoutTest : public ::testing::Test {
 protected:
  // The pivot is in the middle, so a rectangle of 300 by 120 runs from -150 to 150 and from -60 to
  // 60.
  TextGenerationSettings Settings(Vector2 extents, int size = 20) {
    TextGenerationSettings s;
    s.font = latin;
    s.fontSize = size;
    s.extents = extents;
    s.pivot = {0.5f, 0.5f};
    return s;
  }
  // Members are initialised in the order they are declared, so the engine is up before the font
  // below is created. Keep this order.
  testing_support::TestEngine engine;
  Font* latin = Font::CreateFromFile(kDejaVu);
};

TEST_F(TextLayoutTest, MixedScriptLineTakesEachCharacterFromTheFirstFontThatHasIt) {
  Font* cjk = Font::CreateFromFile(kWqy);
  Font* korean = Font::CreateFromFile(kNanum);
  ASSERT_TRUE(latin && cjk && korean);
  // Order matters: both fallbacks can draw the kana, and the test expects it from the first.
  latin->fallbackFontAssets = {korean, cjk};
  // Nanum has Hangul and kana but not the simplified ideograph, which comes from the second fallback.
  TextLayout layout = TextGenerator::Generate("Hi \uD55C\uAD6D \u3072\u4EEC", Settings({1000, 100}));
  std::map<char32_t, std::string> familyOf;
  for (const TextQuad& q : layout.quads) {
    ASSERT_NE(q.glyph, 0u) << "a missing-glyph box was drawn";
    // The index refers to the visible text, which differs from the input once tags are removed, so
    // characters must be looked up there.
    familyOf[layout.visibleText[q.charIndex]] = q.face->familyName();
  }
  EXPECT_EQ(familyOf[U'H'], "DejaVu Sans");
  EXPECT_EQ(familyOf[U'\uD55C'], "NanumGothic");
  EXPECT_EQ(familyOf[U'\u3072'], "NanumGothic");
  EXPECT_EQ(familyOf[U'\u4EEC'], "WenQuanYi Micro Hei");
  // H, i, two Hangul syllables, one kana and one ideograph; the two spaces make no quads.
  EXPECT_EQ(layout.quads.size(), 6u);  // blanks draw nothing
}

TEST_F(TextLayoutTest, NineAlignmentsPlaceTheLineAgainstTheRightEdges) {
  const Vector2 extents{300, 120};
  const float xMin = -150, xMax = 150, yMin = -60, yMax = 60;
  TextLayout upperLeft = TextGenerator::Generate("Hello", Settings(extents));
  ASSERT_EQ(upperLeft.lines.size(), 1u);
  const float width = upperLeft.lines[0].width;
  const float height = upperLeft.height;
  // The distance from the top of the text block to its first baseline. It doesn't depend on the
  // alignment, so each row's baseline is the top of its block minus this value: the top is 60 for
  // upper, half the text height for middle, and -60 plus the text height for lower.
  const float dropFromTop = yMax - upperLeft.lines[0].baseline;  // the same for every upper row
  struct Case {
    TextAnchor anchor;
    float left;      // expected pen start
    float baseline;  // expected baseline
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, xMin, yMax - dropFromTop},
      {TextAnchor::UpperCenter, -width / 2, yMax - dropFromTop},
      {TextAnchor::UpperRight, xMax - width, yMax - dropFromTop},
      {TextAnchor::MiddleLeft, xMin, height / 2 - dropFromTop},
      {TextAnchor::MiddleCenter, -width / 2, height / 2 - dropFromTop},
      {TextAnchor::MiddleRight, xMax - width, height / 2 - dropFromTop},
      {TextAnchor::LowerLeft, xMin, yMin + height - dropFromTop},
      {TextAnchor::LowerCenter, -width / 2, yMin + height - dropFromTop},
      {TextAnchor::LowerRight, xMax - width, yMin + height - dropFromTop},
  };
  for (const Case& c : cases) {
    auto s = Settings(extents);
    s.alignment = c.anchor;
    TextLayout l = TextGenerator::Generate("Hello", s);
    ASSERT_EQ(l.lines.size(), 1u);
    // One unit of tolerance leaves room for snapping to whole pixels.
    EXPECT_NEAR(l.lines[0].left, c.left, 1.0f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(l.lines[0].baseline, c.baseline, 1.0f) << static_cast<int>(c.anchor);
  }
}

TEST_F(TextLayoutTest, WrapsAtWordsAndBetweenIdeographs) {
  auto s = Settings({150, 400});
  TextLayout words = TextGenerator::Generate("one two three four five", s);
  EXPECT_GT(words.lines.size(), 1u);
  for (const TextLine& line : words.lines) EXPECT_LE(line.width, 150.0f);
  // Every line starts at a word.
  for (const TextLine& line : words.lines) {
    char32_t first = words.visibleText[line.firstChar];
    // The blank at which a line is broken must not be carried over, or the next line would look
    // indented.
    EXPECT_NE(first, U' ');
  }

  s.font = Font::CreateFromFile(kWqy);
  // Twelve characters without a single space, at roughly 20 units each, come to about 240 and
  // can't fit in 150. Only breaking between characters can keep the lines within the width.
  TextLayout cjk = TextGenerator::Generate("\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u8868\u793A\u3057\u307E\u3059", s);
  EXPECT_GT(cjk.lines.size(), 1u);
  for (const TextLine& line : cjk.lines) EXPECT_LE(line.width, 150.0f);

  s.font = latin;
  // With horizontal overflow the same text ignores the width and stays on one line.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(TextGenerator::Generate("one two three four five", s).lines.size(), 1u);
}

TEST_F(TextLayoutTest, LineBreaksLineSpacingAndTruncation) {
  auto s = Settings({400, 400});
  TextLayout single = TextGenerator::Generate("a\nb", s);
  ASSERT_EQ(single.lines.size(), 2u);
  // The upper baseline has the larger y, so the difference is positive.
  const float step = single.lines[0].baseline - single.lines[1].baseline;
  EXPECT_NEAR(step, latin->LineHeight(20), 1.0f);
  s.lineSpacing = 2.0f;
  TextLayout doubled = TextGenerator::Generate("a\nb", s);
  EXPECT_NEAR(doubled.lines[0].baseline - doubled.lines[1].baseline, 2 * step, 1.0f);

  // Only what fits in the height stays.
  s.lineSpacing = 1.0f;
  // One and a half line heights hold the first line but not the second, so two of the three are
  // dropped and the layout says so.
  s.extents = {400, latin->LineHeight(20) * 1.5f};
  TextLayout cut = TextGenerator::Generate("a\nb\nc", s);
  EXPECT_EQ(cut.lines.size(), 1u);
  EXPECT_TRUE(cut.truncated);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(TextGenerator::Generate("a\nb\nc", s).lines.size(), 3u);
}

TEST_F(TextLayoutTest, BestFitPicksTheLargestSizeThatFits) {
  auto s = Settings({300, 100}, 30);
  s.resizeTextForBestFit = true;
  s.resizeTextMinSize = 8;
  s.resizeTextMaxSize = 80;
  const char* text = "A longer sentence that has to wrap over a few lines";
  TextLayout fit = TextGenerator::Generate(text, s);
  // Landing strictly between the limits shows that the fitting chose the size; a result of 8 or 80
  // could merely be a limit that was hit.
  ASSERT_GT(fit.fontSizeUsed, 8);
  ASSERT_LT(fit.fontSizeUsed, 80);
  EXPECT_LE(fit.height, 100.0f);
  EXPECT_FALSE(fit.truncated);

  // Fitting alone would also be true of a size that is too small. Laying the text out one size
  // larger and finding it too tall proves that the chosen size was the largest. Overflow is needed
  // here so that the full height is reported and lines aren't cut away.
  auto bigger = Settings({300, 100}, fit.fontSizeUsed + 1);
  bigger.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_GT(TextGenerator::Generate(text, bigger).height, 100.0f);
}

TEST_F(TextLayoutTest, KerningPullsPairsTogether) {
  auto s = Settings({1000, 100});
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  float pair = TextGenerator::PreferredWidth("AV", s);
  float apart = TextGenerator::PreferredWidth("A", s) + TextGenerator::PreferredWidth("V", s);
  // The margin of half a unit keeps a mere rounding difference from passing as kerning.
  EXPECT_LT(pair, apart - 0.5f);
}

TEST_F(TextLayoutTest, RichTextColoursAndStylesAndKeepsUnknownTags) {
  auto s = Settings({1000, 100});
  s.color = Color32(255, 255, 255, 128);
  // Known tags vanish from the visible text while the unknown one stays as ordinary characters.
  // The quads therefore begin with a, b, c, d at indices 0 to 3, which the checks below rely on.
  TextLayout l = TextGenerator::Generate("<color=#FF0000>ab</color>c<b>d</b> <foo>", s);
  EXPECT_EQ(l.visibleText, U"abcd <foo>");
  ASSERT_GE(l.quads.size(), 4u);
  EXPECT_EQ(l.quads[0].color, Color32(255, 0, 0, 128));  // the text's alpha stays
  EXPECT_EQ(l.quads[2].color, Color32(255, 255, 255, 128));
  // Bold draws a heavier glyph of the same face (synthesised: this font has no bold face).
  EXPECT_EQ(l.quads[3].atlas->style(), kGlyphBold);
  EXPECT_EQ(l.quads[2].atlas->style(), kGlyphRegular);

  s.richText = false;
  EXPECT_EQ(TextGenerator::Generate("<b>x</b>", s).visibleText, U"<b>x</b>");
}

TEST_F(TextLayoutTest, ArabicPresentationFormsAreLaidOutAsGivenLeftToRight) {
  std::u32string visual = Utf8ToUtf32(ArabicText::Fix("\u0645\u0631\u062D\u0628\u0627"));
  TextLayout l = TextGenerator::Generate(Utf32ToUtf8(visual), Settings({1000, 100}));
  // A single word without blanks gives one quad per character, so the same index can be used for
  // both below.
  ASSERT_EQ(l.quads.size(), visual.size());
  for (size_t i = 0; i < l.quads.size(); ++i) {
    // Each presentation form keeps its own glyph: nothing is shaped again.
    EXPECT_EQ(l.quads[i].glyph, latin->face->GlyphIndex(visual[i]));
    if (i > 0) {
      // Positions grow with the index: the string is already in visual order, and reversing it
      // again would mirror the word.
      EXPECT_GT(l.quads[i].min.x, l.quads[i - 1].min.x);
    }
  }
}

// After the text has been put in visual order, the word to be read first stands at the end of the
// string. Filling lines from the start of the string would put the last word on top, so wrapping
// has to work from the right.
TEST_F(TextLayoutTest, RightToLeftLinesWrapFromTheRight) {
  // Three words, logically first to last: the first word must be on the first line.
  std::string logical = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643 \u0635\u062F\u064A\u0642\u064A";
  std::string visual = ArabicText::Fix(logical);
  std::u32string firstWord = Utf8ToUtf32(ArabicText::Fix("\u0645\u0631\u062D\u0628\u0627"));
  auto s = Settings({70, 400});
  TextLayout l = TextGenerator::Generate(visual, s);
  ASSERT_GT(l.lines.size(), 1u);
  std::u32string firstLine;
  // Halfway between the first two baselines. A glyph whose centre lies above this belongs to the
  // first line, which avoids relying on the order of the quads to tell lines apart.
  const float between = (l.lines[0].baseline + l.lines[1].baseline) / 2;
  for (const TextQuad& q : l.quads)
    if ((q.min.y + q.max.y) / 2 > between) firstLine.push_back(l.visibleText[q.charIndex]);
  EXPECT_EQ(firstLine, firstWord);
}

TEST_F(TextLayoutTest, PreferredSizes) {
  auto s = Settings({100, 100});
  float width = TextGenerator::PreferredWidth("Hello world", s);
  // The preferred width is that of the unwrapped text, so it may exceed the 100 units available.
  EXPECT_GT(width, 100.0f);
  // The preferred height does respect the width: at 100 units the two words wrap onto two lines.
  EXPECT_NEAR(TextGenerator::PreferredHeight("Hello world", s), 2 * latin->LineHeight(20), 1.0f);
  // One extra unit keeps rounding from forcing a wrap when the text should just fit.
  s.extents.x = width + 1;
  EXPECT_NEAR(TextGenerator::PreferredHeight("Hello world", s), latin->LineHeight(20), 0.5f);
}

TEST_F(TextLayoutTest, GlyphImagesFollowThePixelScale) {
  auto s = Settings({1000, 100});
  s.pixelsPerUnit = 2.0f;
  TextLayout l = TextGenerator::Generate("x", s);
  ASSERT_EQ(l.quads.size(), 1u);
  // Font size 20 at two pixels per unit needs glyph images of 40 pixels to stay sharp.
  EXPECT_EQ(l.quads[0].atlas->pixelSize(), 40);
  // The quad keeps its size in local units.
  s.pixelsPerUnit = 1.0f;
  TextLayout one = TextGenerator::Generate("x", s);
  // A larger image must not enlarge the text: both quads have nearly the same height, apart from
  // rounding of the glyph image to whole pixels.
  EXPECT_NEAR(l.quads[0].max.y - l.quads[0].min.y, one.quads[0].max.y - one.quads[0].min.y, 1.0f);
}

}  // namespace
