/*
 * Loads the language font bundles by name, by file and from a manifest, and checks that their
 * fonts can draw the scripts they are meant for. Bundles and fonts are compared by pointer, since
 * repeated loads must return the same object. Each test creates an engine first and keeps it alive
 * while it uses the fonts.
 */
#include "platform/text/FontBundle.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/text/Font.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;

TEST(FontBundle, EveryLanguageBundleLoadsAFontThatDrawsItsScript) {
  testing_support::TestEngine engine;
  // One sample character per bundle: hiragana, a Chinese ideograph, Hangul, Cyrillic, and an
  // Arabic presentation form, which is what the text layout receives once Arabic has been shaped.
  const std::pair<const char*, char32_t> bundles[] = {
      {"JA", U'\u3072'}, {"ZH", U'\u4E16'}, {"KO", U'\uD55C'}, {"RU", U'\u0416'}, {"AR", U'\uFEE3'},
  };
  for (auto [name, sample] : bundles) {
    FontBundle* bundle = FontBundle::Load(name);
    ASSERT_NE(bundle, nullptr) << name;
    ASSERT_FALSE(bundle->FontNames().empty()) << name;
    // Names are looked up lower-cased.
    std::string fontName = bundle->FontNames()[0];
    std::string upper = fontName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Font* font = bundle->LoadFont(upper);
    ASSERT_NE(font, nullptr) << name;
    // Both spellings must reach one shared font, not two copies.
    EXPECT_EQ(font, bundle->LoadFont(fontName));
    EXPECT_TRUE(font->HasCharacter(sample)) << name;
  }
}

TEST(FontBundle, SameBundleTwiceAndFontsOutliveUnload) {
  testing_support::TestEngine engine;
  FontBundle* a = FontBundle::Load("JA");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(FontBundle::Load("Fonts/JA"), a);
  Font* font = a->LoadFont("ja-regular");
  // Passing false leaves fonts already handed out usable; only the bundle itself counts as
  // unloaded. Loading it again revives the same bundle object.
  a->Unload(false);
  EXPECT_FALSE(a->isLoaded());
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->HasCharacter(U'\u3072'));
  EXPECT_EQ(FontBundle::Load("JA"), a);
  EXPECT_TRUE(a->isLoaded());
  // By file, inside the resources folder, it is the same bundle.
  EXPECT_EQ(FontBundle::LoadFromFile(engine->resourcesDir() / "Fonts/JA"), a);
}

TEST(FontBundle, MissingBundleAndMissingNamesAreReported) {
  testing_support::TestEngine engine;
  LogCapture cap;
  // Silences the expected errors on the console; the capture still receives them.
  Log::SetStderrEnabled(false);
  EXPECT_EQ(FontBundle::Load("XX"), nullptr);
  FontBundle* bundle = FontBundle::Load("KO");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->LoadFont("nope"), nullptr);
  Log::SetStderrEnabled(true);
  EXPECT_TRUE(cap.Contains("[AssetBundle]"));
  auto op = FontBundle::LoadAsync("RU");
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(op->bundle, nullptr);
}

TEST(FontBundle, FaceMissingAtItsPathIsFoundByFileName) {
  testing_support::TestEngine engine;
  // The folder in this path doesn't exist, so the face can only be found by searching for its file
  // name elsewhere.
  Json manifest = Json::parse(R"({"name": "T", "fonts": {"t": {"face": {"path": "/nowhere/DejaVuSans.ttf"}}}})");
  auto bundle = FontBundle::FromManifest(manifest, "/tmp", "test bundle");
  Font* font = bundle->LoadFont("T");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->face->familyName(), "DejaVu Sans");
}

TEST(FontBundle, DefaultFontHasFallbacksForEveryScriptOfTheGame) {
  testing_support::TestEngine engine;
  Font* font = Font::Default();
  ASSERT_NE(font, nullptr);
  // Covers plain and accented Latin, Vietnamese, Cyrillic, Arabic, Chinese, Japanese and Korean,
  // whichever face of the fallback chain supplies them.
  for (char32_t c : {U'A', U'\u00E9', U'\u1EC7', U'\u0416', U'\uFEE3', U'\u4E16', U'\u3072', U'\uD55C'}) {
    FontFace* face = font->FaceFor(c, FontStyle::Normal);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->HasGlyph(c)) << static_cast<uint32_t>(c);
  }
}

}  // namespace
