/*
 * Checks when font files are read into memory, how glyph images are shared, and what happens to
 * files that aren't usable fonts. Opening a face is kept apart from reading it: the first lookup
 * or layout that needs the face triggers the read, and the tests watch this through the loaded
 * flag and the count of bytes in memory. Layout requests go through the text generator, as they
 * would for real text, so the fallback order decides which faces get touched.
 */
#include "platform/text/FontFace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/text/Font.h"
#include "platform/text/FontBundle.h"
#include "platform/text/TextGenerator.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kWqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The extents are wide enough that the short sample texts stay on one line, so wrapping plays no
// part in which faces are read.
TextLayout Lay(const std::string& text, Font* font, FontStyle style = FontStyle::Normal) {
  TextGenerationSettings s;
  s.font = font;
  s.fontSize = 20;
  s.fontStyle = style;
  s.extents = {1000, 100};
  return TextGenerator::Generate(text, s);
}

// Glyph index 0 is a font's missing-glyph box. The check for empty quads matters because a layout
// that drew nothing would otherwise pass the loop.
void ExpectEveryGlyphDrawn(const TextLayout& layout, const std::string& text) {
  EXPECT_FALSE(layout.quads.empty()) << text;
  for (const TextQuad& q : layout.quads) EXPECT_NE(q.glyph, 0u) << text << ": a missing-glyph box was drawn";
}

TEST(FontFace, DefaultFontReadsAFaceOnlyWhenATextNeedsIt) {
  testing_support::TestEngine engine;
  Font* font = Font::Default();
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->face && font->boldFace && font->italicFace && font->boldItalicFace);
  ASSERT_EQ(font->fallbackFontAssets.size(), 2u);
  // The raw pointers stay valid because the default font's fallbacks own the faces for the whole
  // test.
  FontFace* cjk = font->fallbackFontAssets[0]->face.get();
  ASSERT_NE(cjk, nullptr);
  FontFace* korean = font->fallbackFontAssets[1]->face.get();
  ASSERT_NE(korean, nullptr);
  // The flags give the expected state after the step, counting everything read by earlier ones.
  // Bold, for instance, stays true in the last two steps although their texts don't use it, so the
  // steps can't be reordered without changing the flags.
  struct Step {
    const char* text;
    FontStyle style;
    bool regular, bold, italic, cjk;
  };
  for (FontFace* f : {font->face.get(), font->boldFace.get(), font->italicFace.get(), font->boldItalicFace.get(), cjk, korean})
    EXPECT_FALSE(f->isLoaded()) << f->file();
  // Each step adds what its text needs to what earlier steps read; nothing
  // before a text asks for it. A face once read stays read.
  const Step steps[] = {
      {"Hello, world 123", FontStyle::Normal, true, false, false, false},
      {"\u0416\u0443\u043A \u0645\u0631\u062D\u0628\u0627", FontStyle::Normal, true, false, false, false},  // Cyrillic, Arabic
      {"Bold", FontStyle::Bold, true, true, false, false},
      {"\u3072\u3089\u304C\u306A \u4E16\u754C", FontStyle::Normal, true, true, false, true},
      {"Slanted", FontStyle::Italic, true, true, true, true},
  };
  for (const Step& s : steps) {
    TextLayout layout = Lay(s.text, font, s.style);
    ExpectEveryGlyphDrawn(layout, s.text);
    EXPECT_EQ(font->face->isLoaded(), s.regular) << s.text;
    EXPECT_EQ(font->boldFace->isLoaded(), s.bold) << s.text;
    EXPECT_EQ(font->italicFace->isLoaded(), s.italic) << s.text;
    // No step asks for bold and italic together, so this face must stay unread throughout.
    EXPECT_FALSE(font->boldItalicFace->isLoaded()) << s.text;
    EXPECT_EQ(cjk->isLoaded(), s.cjk) << s.text;
  }
  // The last fallback is read only for what neither DejaVu nor the CJK face draws.
  EXPECT_FALSE(korean->isLoaded());
  // Every script of the game is still found, reading the rest on the way.
  for (char32_t c : {U'A', U'\u0416', U'\uFEE3', U'\u4E16', U'\u3072', U'\uD55C'})
    EXPECT_TRUE(font->FaceFor(c, FontStyle::Normal)->HasGlyph(c)) << static_cast<uint32_t>(c);
}

TEST(FontFace, ALanguageBundleReadsItsFilesAtItsFirstTextAndTheEngineGivesThemBack) {
  // Measured before the engine exists, because the count is shared by all faces in the process and
  // the test compares differences, not absolute values.
  const size_t before = FontFace::BytesInMemory();
  {
    testing_support::TestEngine engine;
    FontBundle* bundle = FontBundle::Load("KO");
    ASSERT_NE(bundle, nullptr);
    Font* font = bundle->LoadFont("ko-regular");
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->face && font->boldFace);
    EXPECT_FALSE(font->face->isLoaded());
    // Loading the bundle and its font opens the faces but reads none of their bytes.
    EXPECT_EQ(FontFace::BytesInMemory(), before);

    TextLayout layout = Lay("\uD55C\uAD6D\uC5B4", font);
    ExpectEveryGlyphDrawn(layout, "Korean");
    EXPECT_TRUE(font->face->isLoaded());
    EXPECT_FALSE(font->boldFace->isLoaded());
    // Exactly one file's size is added. Reading the bold face early, or keeping a second copy of
    // the regular one, would make the sum too large.
    EXPECT_EQ(FontFace::BytesInMemory(), before + std::filesystem::file_size(font->face->file()));
  }
  // The engine has gone out of scope here and must have released the faces that its bundle loaded.
  EXPECT_EQ(FontFace::BytesInMemory(), before);
}

// Different sizes and styles of one face use separate atlases that place their glyphs on common
// pages. Sharing a texture lets texts of mixed sizes be drawn without switching between textures.
TEST(FontFace, AllSizesAndStylesOfAFaceShareGlyphPages) {
  testing_support::TestEngine engine;
  std::shared_ptr<FontFace> face = FontFace::Open(kDejaVu);
  ASSERT_NE(face, nullptr);
  const uint32_t glyph = face->GlyphIndex(U'A');
  ASSERT_NE(glyph, 0u);
  struct Case {
    int size;
    uint8_t style;
  };
  const Case cases[] = {{20, kGlyphRegular}, {43, kGlyphRegular}, {23, kGlyphBold}, {28, kGlyphItalic}};
  std::vector<Rect> placed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    GlyphAtlas& atlas = face->Atlas(c.size, c.style);
    const AtlasGlyph* g = atlas.Get(glyph);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->page, 0);
    EXPECT_EQ(atlas.PageTexture(g->page), face->Atlas(20, kGlyphRegular).PageTexture(0)) << "one texture";
    // Each new rectangle is compared with all earlier ones; an overlap would mean that one glyph
    // image was painted over another.
    for (const Rect& r : placed) EXPECT_FALSE(r.Overlaps(g->uv)) << "each glyph image has its own place";
    placed.push_back(g->uv);
  }
  // Index 1 is the second case, size 43 regular. Asking again must return the stored place and not
  // use up more of the page.
  EXPECT_EQ(face->Atlas(43, kGlyphRegular).Get(glyph)->uv, placed[1]) << "a glyph is placed once per size";
}

TEST(FontFace, FilesThatCannotBeFacesAreRefusedOrDrawNothing) {
  testing_support::TestEngine engine;
  const std::filesystem::path dir = engine.dir();
  {
    std::ofstream(dir / "notes.ttf") << "these are not the glyphs you are looking for";
    // A TrueType header over nothing: it passes for a font until it is read.
    std::ofstream broken(dir / "broken.ttf", std::ios::binary);
    const char head[12] = {0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0};
    broken.write(head, sizeof head);
    broken << std::string(64, 'x');
  }
  // Some files are turned down at once and others only at first use. The index picks a face inside
  // a file: a collection holds several, while a plain font has just face 0, so index 1 of the
  // latter is refused.
  struct Case {
    std::filesystem::path file;
    int index;
    bool opens;       // Open gives a face
    const char* log;  // logged by Open, or by the first use when it opens
  };
  const Case cases[] = {
      {dir / "missing.ttf", 0, false, "could not be opened"},
      {dir / "notes.ttf", 0, false, "is not a font FreeType can read"},
      {kWqy, 99, false, "is not a font FreeType can read (face 99)"},
      {kDejaVu, 1, false, "is not a font FreeType can read (face 1)"},
      {dir / "broken.ttf", 0, true, "is not a font FreeType can read"},
  };
  Log::SetStderrEnabled(false);
  for (const Case& c : cases) {
    LogCapture cap;
    // Taken per case, so that bytes left behind by a failed read show up against the file that
    // caused them.
    const size_t before = FontFace::BytesInMemory();
    std::shared_ptr<FontFace> face = FontFace::Open(c.file, c.index);
    ASSERT_EQ(face != nullptr, c.opens) << c.file;
    if (face) {
      // Opening succeeded quietly; the error must wait until the glyph lookup below forces the
      // read.
      EXPECT_FALSE(cap.Contains(LogLevel::Error, c.log)) << c.file;
      EXPECT_EQ(face->GlyphIndex(U'A'), 0u);
      EXPECT_FALSE(face->Load());
      EXPECT_EQ(face->familyName(), "");
      // Units per em must stay above zero even for a broken face, as scaling divides by it.
      EXPECT_GT(face->unitsPerEm(), 0.0f);
      EXPECT_EQ(face->Atlas(20, kGlyphRegular).Get(1), nullptr);
    }
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.log)) << c.file;
    EXPECT_EQ(FontFace::BytesInMemory(), before) << c.file;
  }
  Log::SetStderrEnabled(true);
  // A readable face of a collection opens unread, and reads on first use.
  std::shared_ptr<FontFace> wqy = FontFace::Open(kWqy, 1);
  ASSERT_NE(wqy, nullptr);
  EXPECT_FALSE(wqy->isLoaded());
  EXPECT_EQ(wqy->faceIndex(), 1);
  // Asking for the family name is enough of a use to read the file, hence the check of the loaded
  // flag right after it.
  EXPECT_NE(wqy->familyName(), "");
  EXPECT_TRUE(wqy->isLoaded());
  EXPECT_TRUE(wqy->HasGlyph(U'\u4E16'));
}

}  // namespace
