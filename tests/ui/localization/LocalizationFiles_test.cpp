// The shipped text tables and the languages asset: every id that code or
// content asks for is translated in all eleven languages, and the files and
// bundles read cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "LocalizationFixture.h"
#include "platform/text/Unicode.h"
#include "ui/localization/LanguageChoice.h"
#include "ui/localization/LocalizationTable.h"
#include "lumafox_paths.h"

using LumaFox::LanguageChoice;
using LumaFox::LanguageData;
using LumaFox::LocalizationTable;

namespace localization_tests {
namespace {

const std::filesystem::path kSourceResources = LUMAFOX_SOURCE_RESOURCES;
// The code is expected in a "src" folder beside the resources folder; the scan for ids starts
// there.
const std::filesystem::path kSourceCode = kSourceResources.parent_path() / "src";

// Binary mode hands over the bytes as stored, which the line-end and byte-order-mark checks depend
// on. A file that does not open gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Reads one language file of the source tree into a fresh table. Lines without a bar are collected
// in `bad` when the caller passes a list; with null they are skipped silently.
LocalizationTable::Contents Table(const std::string& code, std::vector<std::string>* bad = nullptr) {
  LocalizationTable::Contents contents;
  LocalizationTable::Parse(ReadFile(kSourceResources / "Localizations" / (code + ".txt")), contents,
                           [bad](const std::string& id, const std::string&) {
                             if (bad) bad->push_back(id);
                           });
  return contents;
}

// Ids that are built at run time and so cannot be found by a scan.
std::set<std::string> BuiltIds() {
  std::set<std::string> ids{"UI_LEVEL"};
  // Both ends count: ENDING_PHRASE_1 up to ENDING_PHRASE_68. A phrase added beyond that is not
  // checked until this bound is raised.
  for (int i = 1; i <= 68; ++i) ids.insert("ENDING_PHRASE_" + std::to_string(i));
  // The start-of-level dialog of each puzzle kind: its scene name up to the "_", upper-cased.
  for (const char* kind : {"PULLTHEPIN", "RINGBOY", "AMAZE", "CARRAMP", "CARLIFT", "REFLECTION", "SPOTTHEDIFFERENCES",
                           "WALKPAINT", "DRAWSHOE", "CUTANDPAINT", "SHIPROAD", "INK", "DRAWIN"})
    ids.insert(kind);
  return ids;
}

// Ids written literally in code (GetTextWithID("...")) and content ("String_ID": "...").
std::set<std::string> ScannedIds() {
  // Group 1 is the id. Only a lone string literal matches, though a line break may stand around
  // it; a call such as GetTextWithID(name) is passed over, so ids made that way belong in
  // BuiltIds.
  const std::regex inCode(R"(GetTextWithID\(\s*"([^"\\]+)\"\s*\))");
  const std::regex inContent(R"("String_ID"\s*:\s*"([^"\\]+)\")");
  std::set<std::string> ids;
  auto scan = [&](const std::filesystem::path& root, const std::regex& pattern, auto accepts) {
    // Iterating over a folder that does not exist would throw; such a root simply adds no ids.
    if (!std::filesystem::exists(root)) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file() || !accepts(entry.path())) continue;
      // The regex iterators point into this string, so it has to be a named variable that lives
      // through the loop below.
      const std::string text = ReadFile(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) ids.insert((*it)[1]);
    }
  };
  auto isCode = [](const std::filesystem::path& p) { return p.extension() == ".cpp" || p.extension() == ".h"; };
  auto isJson = [](const std::filesystem::path& p) { return p.extension() == ".json"; };
  scan(kSourceCode, inCode, isCode);
  // The source tree is walked a second time because JSON content may lie beside the code, and it
  // needs the other pattern.
  scan(kSourceCode, inContent, isJson);
  scan(kSourceResources, inContent, isJson);
  return ids;
}

// Checks the built and scanned ids together against each table. The expectations do not stop the
// test, so one run lists the gaps of all languages.
TEST(LocalizationFiles, EveryIdInUseIsTranslatedInEveryLanguage) {
  std::set<std::string> ids = BuiltIds();
  const std::set<std::string> scanned = ScannedIds();
  ids.insert(scanned.begin(), scanned.end());
  for (const char* code : LanguageChoice::CODES) {
    const LocalizationTable::Contents table = Table(code);
    for (const std::string& id : ids) {
      auto it = table.find(id);
      EXPECT_TRUE(it != table.end()) << code << " lacks " << id;
      // The failed expectation above does not leave the loop, so the iterator has to be checked
      // again before it is used.
      if (it != table.end()) {
        EXPECT_FALSE(platform::IsNullOrWhiteSpace(it->second)) << code << " " << id;
      }
    }
  }
}

// Every start-of-level prompt, of a kind or of one level ("START_" and the
// level), tells the player what the finger does: it names a tap, a drag, a
// hold or a swipe.
TEST(LocalizationFiles, EveryStartPromptNamesTheGesture) {
  // Only English is read, since the gesture pattern below is made of English words.
  const LocalizationTable::Contents table = Table("EN");
  std::set<std::string> prompts;
  // Taking out UI_LEVEL and the ending phrases leaves the 13 puzzle kinds of BuiltIds.
  for (const std::string& id : BuiltIds())
    if (id != "UI_LEVEL" && id.rfind("ENDING_PHRASE_", 0) != 0) prompts.insert(id);
  for (const auto& [id, text] : table)
    if (id.rfind("START_", 0) == 0) prompts.insert(id);
  // The kinds alone make 13, so more than 13 means that at least one "START_" id was found in the
  // table.
  ASSERT_GT(prompts.size(), 13u);
  // The word boundaries ask for the plain word: "Tap the pin" passes, "Keep tapping" does not.
  static const std::regex gesture(R"(\b(tap|drag|hold|swipe)\b)", std::regex::icase);
  for (const std::string& id : prompts) {
    auto it = table.find(id);
    // This one is fatal because the next line reads through the iterator.
    ASSERT_TRUE(it != table.end()) << id;
    EXPECT_TRUE(std::regex_search(it->second, gesture)) << id << ": \"" << it->second << "\" names no gesture";
  }
}

// The placeholders of a text: "{0}", "{1}"...
std::multiset<std::string> Placeholders(const std::string& text) {
  // Anything between the number and the closing brace belongs to the match, so a format suffix has
  // to agree too: "{0:00}" is not the same placeholder as "{0}".
  static const std::regex placeholder(R"(\{\d+[^}]*\})");
  // A multiset ignores order but counts repeats: a translation may put "{1}" before "{0}", but may
  // not drop one or use it twice where English uses it once.
  std::multiset<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) out.insert(it->str());
  return out;
}

TEST(LocalizationFiles, EveryLanguageHasTheEnglishIdsWithTheSamePlaceholdersAndReadsCleanly) {
  const LocalizationTable::Contents english = Table("EN");
  // With an empty English table the loop over its ids would check nothing.
  ASSERT_FALSE(english.empty());
  for (const char* code : LanguageChoice::CODES) {
    SCOPED_TRACE(code);
    const std::string raw = ReadFile(kSourceResources / "Localizations" / (std::string(code) + ".txt"));
    // The parser ends lines at the line feed alone, so a carriage return before it would stay at
    // the end of a text.
    EXPECT_EQ(raw.find('\r'), std::string::npos) << "line feeds only";
    // The parser skips a leading mark, so only a look at the raw bytes can find one.
    EXPECT_FALSE(raw.starts_with("\xEF\xBB\xBF")) << "no byte-order mark";
    // Going to UTF-32 and back yields the same bytes only if nothing was lost or replaced in
    // decoding.
    EXPECT_EQ(platform::Utf32ToUtf8(platform::Utf8ToUtf32(raw)), raw) << "valid UTF-8";
    std::vector<std::string> bad;
    const LocalizationTable::Contents table = Table(code, &bad);
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(bad.empty()) << bad.front();
    // Equal sizes, together with each English id being found below, mean that both tables hold the
    // same ids: none missing, none extra.
    EXPECT_EQ(table.size(), english.size());
    for (const auto& [id, text] : english) {
      auto it = table.find(id);
      ASSERT_TRUE(it != table.end()) << id;
      EXPECT_EQ(Placeholders(it->second), Placeholders(text)) << id;
    }
  }
}

using LanguageAsset = LocalizationFixture;

// Works on the languages asset directly: the engine is started, but Initialize is not called, so
// no language switch has filled in or cleared any font before the entries are looked at.
TEST_F(LanguageAsset, EveryShippedLanguageHasAnEntryAndEveryBundleReads) {
  Start("EN");
  LanguageData* data = localization->languageData.get();
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->FindLanguageInfo("EN"), nullptr);
  EXPECT_TRUE(data->FindLanguageInfo("EN")->RegularFont);
  // Capturing starts after the engine is up, so the error count at the end covers only the lookups
  // and bundle loads of this loop.
  platform::LogCapture cap;
  for (const char* code : LanguageChoice::CODES) {
    SCOPED_TRACE(code);
    LumaFox::LanguageInfo* info = data->FindLanguageInfo(code);
    ASSERT_NE(info, nullptr);
    // These languages carry their font and outline material in the asset itself. The others hold
    // only paths, which are followed into their bundle below.
    if (!LanguageChoice::IsBundleLanguage(code)) {
      EXPECT_TRUE(info->RegularFont);
      EXPECT_TRUE(info->OutlineMaterial);
      continue;
    }
    platform::FontBundle* bundle = platform::FontBundle::Load(info->bundlePath);
    ASSERT_NE(bundle, nullptr);
    // Assets in a bundle are asked for by lower-case name, so a path written "JA-Regular" is
    // looked up as "ja-regular".
    EXPECT_NE(bundle->LoadFont(platform::ToLower(info->fontPath)), nullptr);
    EXPECT_NE(bundle->LoadMaterial(platform::ToLower(info->outlineMaterialPath)), nullptr);
  }
  EXPECT_EQ(cap.Count(platform::LogLevel::Error), 0u);
}

TEST(LocalizationTemplate, CarriesTheLanguages) {
  testing_support::TestEngine t;
  auto* prefab = platform::Resources::Load<platform::Prefab>("Localizations/Localization");
  ASSERT_NE(prefab, nullptr);
  platform::GameObject* go = platform::Instantiate(prefab);
  auto* localization = go ? go->GetComponent<Localization>() : nullptr;
  ASSERT_NE(localization, nullptr);
  // Instantiating the prefab is enough to register the component as the instance; nothing here
  // calls Initialize.
  EXPECT_EQ(Localization::Instance(), localization);
  // Compares pointers: the prefab must refer to the very object that loading the default path
  // returns, not to an equal copy.
  EXPECT_EQ(localization->languageData.get(), platform::Resources::Load<LanguageData>(Localization::DEFAULT_LANGUAGE_DATA));
}

}  // namespace
}  // namespace localization_tests
