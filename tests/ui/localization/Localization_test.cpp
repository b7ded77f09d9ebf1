// Switching languages: the tables, the font bundles, the stored choice, and
// what happens when a language, a file or a bundle is missing.
#include <gtest/gtest.h>

#include <string>

#include "LocalizationFixture.h"
#include "platform/render/Material.h"
#include "platform/text/ArabicText.h"
#include "platform/text/Format.h"
#include "platform/text/Unicode.h"
#include "ui/localization/LanguageChoice.h"
#include "ui/localization/LocalizationTable.h"

using LumaFox::LanguageChoice;
using LumaFox::LanguageInfo;
using LumaFox::LocalizationTable;
using LumaFox::OfflineData;
using platform::LogCapture;
using platform::LogLevel;

namespace localization_tests {
namespace {

using LocalizationSwitch = LocalizationFixture;

TEST_F(LocalizationSwitch, TextsFollowTheLanguageAndMissingIdsReadAsThemselves) {
  Start("EN");
  LogCapture cap;
  InitializeAndWait();
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "Level {0}");
  // A missing id comes back as the id itself, so a gap shows on screen as its key and callers need
  // no null check.
  EXPECT_EQ(Localization::GetTextWithID("NO_SUCH_TEXT_ID"), "NO_SUCH_TEXT_ID");
  EXPECT_EQ(Localization::GetTextWithID(""), "");

  ASSERT_TRUE(Switch("FR"));
  // Parsing keeps ids that are already in the table, so the French text here shows that the file
  // was not just read on top of the English entries.
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "Niveau {0}");
  EXPECT_EQ(Localization::GetTextWithID("NO_SUCH_TEXT_ID"), "NO_SUCH_TEXT_ID");
  EXPECT_EQ(localization->CurrentLanguage(), "FR");
  ASSERT_NE(localization->CurrentLanguageInfo(), nullptr);
  EXPECT_EQ(localization->CurrentLanguageInfo()->Name, "FR");
  // The switch itself stores the choice; nothing in the test writes "FR".
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), "FR");
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
  // The line is looked for only in builds with debug lines on.
  if constexpr (LumaFox::Logger::kDebugLines) {
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "[Localization]Init language done"));
  }
}

TEST_F(LocalizationSwitch, ArabicTextsComeBackShapedAndOnlyInArabic) {
  Start("AR");
  InitializeAndWait();
  const std::string raw = FileText("AR", "UI_LEVEL");
  // Fixes the file's bytes first, so that the letter count below rests on a known word of seven
  // letters.
  ASSERT_EQ(raw, "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xAA\xD9\x88\xD9\x89 {0}");  // المستوى {0}
  const std::string shaped = Localization::GetTextWithID("UI_LEVEL");
  EXPECT_EQ(shaped, platform::ArabicText::Fix(raw));
  EXPECT_NE(shaped, raw);
  // Joined letters are presentation forms, which a left-to-right renderer can draw.
  int presentationForms = 0;
  for (char32_t c : platform::Utf8ToUtf32(shaped))
    if (c >= 0xFE70 && c <= 0xFEFF) ++presentationForms;
  EXPECT_EQ(presentationForms, 7) << "every letter of the word is a joined form";
  // The level title is formatted after the lookup: its placeholder survives.
  EXPECT_NE(platform::Format(shaped, 12).find("12"), std::string::npos);

  ASSERT_TRUE(Switch("EN"));
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "Level {0}");
}

// The loaded table outlives the component, so the id is still found after the object is gone; only
// the shaping depends on a live instance, and the text comes back as it stands in the file.
TEST_F(LocalizationSwitch, ArabicTextsAreNotShapedWithoutALocalizationInstance) {
  Start("AR");
  InitializeAndWait();
  platform::Destroy(localization->gameObject());
  t->Step();
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), FileText("AR", "UI_LEVEL"));
}

TEST_F(LocalizationSwitch, SwitchingToTheCurrentLanguageOnlyCallsBack) {
  Start("DE");
  InitializeAndWait();
  LogCapture cap;
  bool done = false;
  // Without force, a switch to the current language runs the callback inside the call, before any
  // frame. Callers must be ready for that as well as for the later callback of a real switch.
  localization->LoadLanguage("DE", false, [&done] { done = true; });
  EXPECT_TRUE(done) << "called back at once";
  // Ten frames give a reload, had one been started, time to finish and log its line.
  t->Step(10);
  EXPECT_FALSE(cap.Contains("Init language done")) << "nothing was reloaded";

  // Cleared because the first call has set it; otherwise the check after the forced call would see
  // the old value.
  done = false;
  localization->LoadLanguage("DE", true, [&done] { done = true; });
  EXPECT_FALSE(done) << "a forced reload completes later";
  EXPECT_TRUE(StepUntil([&done] { return done; }));
}

TEST_F(LocalizationSwitch, TheCallbackComesAfterTheTableAtTheEndOfAFrame) {
  Start("EN");
  InitializeAndWait();
  std::string seen;
  bool done = false;
  localization->LoadLanguage("ES", false, [&] {
    done = true;
    // The text is read inside the callback, so it records what a caller can rely on at that very
    // moment: the Spanish table is already in place.
    seen = Localization::GetTextWithID("UI_LEVEL");
  });
  EXPECT_FALSE(done);
  EXPECT_TRUE(StepUntil([&done] { return done; }));
  EXPECT_EQ(seen, "Nivel {0}");
}

// Both calls are made before any frame runs, so the second arrives while the first is still under
// way. The overtaken switch must still call back, or whoever waits for it would wait for ever.
TEST_F(LocalizationSwitch, AQuickSecondSwitchWinsAndBothCallBack) {
  Start("EN");
  InitializeAndWait();
  int callbacks = 0;
  localization->LoadLanguage("FR", false, [&callbacks] { ++callbacks; });
  localization->LoadLanguage("DE", false, [&callbacks] { ++callbacks; });
  EXPECT_TRUE(StepUntil([&callbacks] { return callbacks == 2; }));
  // The extra frames would let a late French load show itself by replacing the German table.
  t->Step(5);
  EXPECT_EQ(localization->CurrentLanguage(), "DE");
  // The language name could be right with the wrong table loaded, so a text is checked too.
  EXPECT_EQ(Localization::GetTextWithID("ENDING_PHRASE_11"), "Geschafft!");
}

TEST_F(LocalizationSwitch, ABundleLanguageTakesItsFontAndMaterialsAndGivesThemBackOnTheNextSwitch) {
  Start("EN");
  InitializeAndWait();
  LanguageInfo* en = localization->CurrentLanguageInfo();
  ASSERT_NE(en, nullptr);
  ASSERT_TRUE(en->RegularFont);

  ASSERT_TRUE(Switch("JA"));
  LanguageInfo* ja = localization->CurrentLanguageInfo();
  ASSERT_NE(ja, nullptr);
  platform::FontBundle* bundle = localization->CurrentFontBundle();
  ASSERT_NE(bundle, nullptr);
  EXPECT_TRUE(bundle->isLoaded());
  ASSERT_TRUE(ja->RegularFont);
  // The same object as in the bundle, not a copy; the lookup name is lower-case.
  EXPECT_EQ(ja->RegularFont.get(), bundle->LoadFont("ja-regular"));
  ASSERT_EQ(ja->RegularFont->fallbackFontAssets.size(), 1u);
  // The English font is the single fallback of the bundle font, so characters that the bundle font
  // lacks can still be drawn from it.
  EXPECT_EQ(ja->RegularFont->fallbackFontAssets[0].get(), en->RegularFont.get());
  EXPECT_TRUE(ja->RegularMaterial);
  EXPECT_EQ(ja->RegularMaterial.get(), ja->RegularFont->material.get());
  ASSERT_TRUE(ja->OutlineMaterial);
  EXPECT_TRUE(ja->OutlineMaterial->HasProperty("_OutlineWidth"));
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), FileText("JA", "UI_LEVEL"));
  // A plain pointer kept across the switch, because the language entry lets go of its own
  // reference there.
  platform::Font* jaFont = ja->RegularFont.get();

  ASSERT_TRUE(Switch("EN"));
  // The bundle object itself stays valid after the switch and only reports that it is unloaded, so
  // the pointer taken earlier may still be asked.
  EXPECT_FALSE(bundle->isLoaded());
  EXPECT_EQ(localization->CurrentFontBundle(), nullptr);
  // The entry gives up its font and both materials on leaving, so a bundle language has them only
  // while it is the current one.
  EXPECT_FALSE(ja->RegularFont);
  EXPECT_FALSE(ja->RegularMaterial);
  EXPECT_FALSE(ja->OutlineMaterial);
  EXPECT_TRUE(jaFont->HasCharacter(U'\u30EC')) << "fonts already handed out stay usable";

  ASSERT_TRUE(Switch("JA"));
  EXPECT_TRUE(bundle->isLoaded());
  // Loading the bundle again yields the very same font object, so text that kept the font from the
  // first visit matches the entry again.
  EXPECT_EQ(ja->RegularFont.get(), jaFont);
}

// The first start in a bundle language has no bundle and no entry yet: the
// clean-up of the previous language must find nothing to do.
TEST_F(LocalizationSwitch, FirstStartInEveryBundleLanguageLoadsItsBundleCleanly) {
  for (const char* code : LanguageChoice::BUNDLE_LANGUAGES) {
    SCOPED_TRACE(code);
    Start(code);
    LogCapture cap;
    InitializeAndWait();
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    EXPECT_EQ(localization->CurrentLanguage(), code);
    LanguageInfo* info = localization->CurrentLanguageInfo();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(localization->CurrentFontBundle(), nullptr);
    EXPECT_TRUE(localization->CurrentFontBundle()->isLoaded());
    EXPECT_TRUE(info->RegularFont);
    EXPECT_TRUE(info->OutlineMaterial);
    // Arabic is the one language whose lookup differs from the file, so its expected text is
    // shaped first. Wrapping "AR" in a std::string compares the characters rather than the
    // pointers.
    EXPECT_EQ(Localization::GetTextWithID("ENDING_PHRASE_68"), code == std::string("AR")
                                                                    ? platform::ArabicText::Fix(FileText(code, "ENDING_PHRASE_68"))
                                                                    : FileText(code, "ENDING_PHRASE_68"));
    // Start builds the new engine before its assignment would drop the old one, so the old engine
    // is destroyed here to keep two from being alive at once. The fixture's component pointers are
    // stale until the next Start sets them.
    t.reset();
  }
}

TEST_F(LocalizationSwitch, ANewDeviceStartsInItsSystemLanguageAndStoresIt) {
  // Set before the engine starts, and put back when the test ends, so later tests see the
  // environment's own value.
  ScopedLocale locale("zh_TW.UTF-8");  // Traditional Chinese
  Start();
  InitializeAndWait();
  EXPECT_EQ(localization->CurrentLanguage(), "ZH");
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), "ZH");
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), FileText("ZH", "UI_LEVEL"));
}

TEST_F(LocalizationSwitch, AnUnsupportedStoredLanguageFallsBackToEnglishAndStoresIt) {
  Start("XX");
  // Quiets only the error stream; the capture below still receives the lines.
  QuietLog quiet;
  LogCapture cap;
  InitializeAndWait();
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Localization]Language XX has not supported yet"));
  EXPECT_EQ(localization->CurrentLanguage(), "EN");
  ASSERT_NE(localization->CurrentLanguageInfo(), nullptr);
  EXPECT_EQ(localization->CurrentLanguageInfo()->Name, "EN");
  // The fallback overwrites the stored "XX", so the next start reads a supported language.
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), "EN");
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "Level {0}");
}

// ---------------------------------------------------------------- broken content

// A build whose French file is missing, whose English file holds a broken
// line, and whose Japanese bundle is absent.
ResourceFolder BrokenContent() {
  // The folder is built directly in the caller's variable. Its destructor deletes the files, so a
  // copy that died early would take them away from the one still in use.
  return ResourceFolder({
      {"Localizations/LanguageData.asset.json", R"({"$type": "LumaFox.LanguageData", "infos": [
          {"Name": "EN"}, {"Name": "FR"},
          {"Name": "JA", "bundlePath": "Fonts/Nowhere", "fontPath": "JA-Regular", "outlineMaterialPath": "JA-Outline"}]})"},
      {"Localizations/EN.txt", "HELLO|Hello\nTHIS LINE HAS NO BAR\nBYE|Bye\n"},
      {"Localizations/JA.txt", "HELLO|\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\n"},
  });
}

using LocalizationFailures = LocalizationFixture;

TEST_F(LocalizationFailures, ABrokenLineIsLoggedAndSkipped) {
  ResourceFolder res = BrokenContent();
  Start("EN", res.root());
  QuietLog quiet;
  LogCapture cap;
  InitializeAndWait();
  // The logged line is made of the tag, the whole faulty line, a dash and the parser's message.
  EXPECT_TRUE(cap.Contains(LogLevel::Error, std::string("[Localization]THIS LINE HAS NO BAR-") +
                                                LocalizationTable::NO_TEXT_MESSAGE));
  EXPECT_EQ(Localization::GetTextWithID("HELLO"), "Hello");
  EXPECT_EQ(Localization::GetTextWithID("BYE"), "Bye");
  // Had the line been stored with an empty text, this would give an empty string; getting the id
  // back shows that no entry was made.
  EXPECT_EQ(Localization::GetTextWithID("THIS LINE HAS NO BAR"), "THIS LINE HAS NO BAR");
}

// FR has an entry in the languages asset but no text file. The switch therefore counts: current
// language and stored choice become FR, while the texts stay English.
TEST_F(LocalizationFailures, AMissingFileKeepsTheOldTableAndStillCompletes) {
  ResourceFolder res = BrokenContent();
  Start("EN", res.root());
  QuietLog quiet;
  InitializeAndWait();
  // Created after the English start, whose broken line logs an error, so that the count of zero
  // below speaks of the French switch alone.
  LogCapture cap;
  EXPECT_TRUE(Switch("FR"));
  if constexpr (LumaFox::Logger::kDebugLines) {
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "[Localization]Cannot find language FR"));
  }
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
  EXPECT_EQ(localization->CurrentLanguage(), "FR");
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), "FR");
  EXPECT_EQ(Localization::GetTextWithID("HELLO"), "Hello") << "the English table stays";
}

TEST_F(LocalizationFailures, AnUnreadableBundleIsLoggedAndTheTextsStillLoad) {
  ResourceFolder res = BrokenContent();
  Start("JA", res.root());
  QuietLog quiet;
  LogCapture cap;
  InitializeAndWait();
  // Only the tag is checked, so the bundle loader may change the rest of its message freely.
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[AssetBundle]"));
  EXPECT_EQ(localization->CurrentLanguage(), "JA");
  EXPECT_EQ(localization->CurrentFontBundle(), nullptr);
  ASSERT_NE(localization->CurrentLanguageInfo(), nullptr);
  // The entry stays current with an empty font, so code that reads RegularFont has to allow for
  // none being there.
  EXPECT_FALSE(localization->CurrentLanguageInfo()->RegularFont);
  EXPECT_EQ(Localization::GetTextWithID("HELLO"), "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF");

  // Leaving a language whose bundle never loaded has nothing to unload either.
  cap.Clear();
  EXPECT_TRUE(Switch("EN"));
  // EN.txt is read for the first time here and its line without a bar gives the one error; a
  // failed unload would make it two.
  EXPECT_EQ(cap.Count(LogLevel::Error), 1u) << "only the broken English line";
  EXPECT_EQ(Localization::GetTextWithID("HELLO"), "Hello");
}

}  // namespace
}  // namespace localization_tests
