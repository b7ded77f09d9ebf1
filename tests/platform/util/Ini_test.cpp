#include "platform/util/Ini.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The shop catalogue's form: "#" comments, "{name}" headers, CRLF line ends, loose
// blanks, the same keys in every section, and one line that is neither.
constexpr std::string_view kCatalogue =
    "# Shop items\r\n"
    "\r\n"
    "{guy_default}\r\n"
    "category = guy\r\n"
    "currency = cash\r\n"
    "cost = 0\r\n"
    "iconPath = Textures/Shop/guy_default\r\n"
    "prefabPath = Prefabs/Shop/guy_default\r\n"
    "isStartItem = 1\r\n"
    "\r\n"
    "  { hat_cap }  \r\n"
    "\tcategory=hat\r\n"
    "currency   =   video\r\n"
    "cost = -3\r\n"
    "# iconPath = Textures/Shop/old_cap\r\n"
    "iconPath = Textures/Shop/hat_cap#2\r\n"
    "this line is neither\r\n"
    "isStartItem = 0\r\n"
    "{pin_gold}\n"
    "category = pin\n"
    "cost = 12abc\n"
    "currency = gift";  // no final line end

TEST(IniTest, ReadsTheCatalogueForm) {
  IniReader ini("#", "{", "}");
  EXPECT_FALSE(ini.Parse(kCatalogue));  // one line was skipped

  ASSERT_EQ(ini.Sections().size(), 3u);
  EXPECT_EQ(ini.Sections()[0].name, "guy_default");
  EXPECT_EQ(ini.Sections()[1].name, "hat_cap");
  EXPECT_EQ(ini.Sections()[2].name, "pin_gold");

  const IniSection& cap = ini.Sections()[1];
  std::vector<std::string> keys;
  for (const auto& [k, v] : cap.entries) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"category", "currency", "cost", "iconPath",
                                            "isStartItem"}));
  EXPECT_EQ(cap.Get("category"), "hat");
  EXPECT_EQ(cap.Get("currency"), "video");
  EXPECT_EQ(cap.FindInt("cost"), -3);
  EXPECT_EQ(cap.Get("iconPath"), "Textures/Shop/hat_cap#2");  // only whole lines are comments
  EXPECT_EQ(cap.FindBool("isStartItem"), false);

  EXPECT_EQ(ini.Get("guy_default", "category"), "guy");
  EXPECT_EQ(ini.GetInt("guy_default", "isStartItem"), 1);
  EXPECT_EQ(ini.Get("pin_gold", "currency"), "gift");

  ASSERT_EQ(ini.SkippedLines().size(), 1u);
  EXPECT_EQ(ini.SkippedLines()[0].line, 17);
  EXPECT_EQ(ini.SkippedLines()[0].text, "this line is neither");
}

TEST(IniTest, TypedLookupsFallBack) {
  IniReader ini("#", "{", "}");
  ini.Parse(kCatalogue);
  EXPECT_EQ(ini.Find("pin_gold")->FindInt("cost"), std::nullopt);  // "12abc"
  EXPECT_EQ(ini.GetInt("pin_gold", "cost", -1), -1);
  EXPECT_EQ(ini.GetInt("pin_gold", "isStartItem", 7), 7);           // missing key
  EXPECT_EQ(ini.GetInt("no_such_section", "cost", 5), 5);
  EXPECT_EQ(ini.Get("no_such_section", "category", "none"), "none");
  EXPECT_EQ(ini.Find("no_such_section"), nullptr);
}

TEST(IniTest, ValueParsingTable) {
  IniReader ini;
  ASSERT_TRUE(ini.Parse(
      "[v]\n"
      "i1 = 42\n i2 = +7\n i3 = -2147483648\n i4 = 2147483648\n i5 = 4.5\n i6 =\n"
      "f1 = 0.25\n f2 = -3\n f3 = 1e2\n f4 = 1,5\n"
      "b1 = true\n b2 = NO\n b3 = 2\n b4 = 0\n b5 = maybe\n"));
  EXPECT_EQ(ini.GetInt("v", "i1", -1), 42);
  EXPECT_EQ(ini.GetInt("v", "i2", -1), 7);
  EXPECT_EQ(ini.GetInt("v", "i3", -1), INT32_MIN);
  EXPECT_EQ(ini.GetInt("v", "i4", -1), -1);  // out of 32-bit range
  EXPECT_EQ(ini.GetInt("v", "i5", -1), -1);
  EXPECT_EQ(ini.GetInt("v", "i6", -1), -1);
  EXPECT_EQ(ini.Get("v", "i6", "x"), "");    // present but empty
  EXPECT_FLOAT_EQ(ini.GetFloat("v", "f1"), 0.25f);
  EXPECT_FLOAT_EQ(ini.GetFloat("v", "f2"), -3.0f);
  EXPECT_FLOAT_EQ(ini.GetFloat("v", "f3"), 100.0f);
  EXPECT_FLOAT_EQ(ini.GetFloat("v", "f4", 9.0f), 9.0f);  // no locale commas
  EXPECT_TRUE(ini.GetBool("v", "b1"));
  EXPECT_FALSE(ini.GetBool("v", "b2", true));
  EXPECT_TRUE(ini.GetBool("v", "b3"));
  EXPECT_FALSE(ini.GetBool("v", "b4", true));
  EXPECT_TRUE(ini.GetBool("v", "b5", true));
}

TEST(IniTest, RepeatsGlobalsAndReparse) {
  IniReader ini;
  ASSERT_TRUE(ini.Parse("\xEF\xBB\xBF" "top = 1\n; note\n[a]\nk = 1\nk = 2\n[a]\nk = 3\n"));
  EXPECT_EQ(ini.Globals().Get("top"), "1");
  EXPECT_EQ(ini.Get("", "top"), "1");
  ASSERT_EQ(ini.Sections().size(), 2u);  // a repeated header is its own section
  EXPECT_EQ(ini.Sections()[0].entries.size(), 1u);
  EXPECT_EQ(ini.Get("a", "k"), "2");  // first "a" section, last value in it
  EXPECT_EQ(ini.Sections()[1].Get("k"), "3");

  ASSERT_TRUE(ini.Parse("[b]\nx = y\n"));
  EXPECT_EQ(ini.Sections().size(), 1u);
  EXPECT_EQ(ini.Find("a"), nullptr);
  EXPECT_TRUE(ini.Globals().entries.empty());
}

TEST(IniTest, MultiCharacterDelimiters) {
  IniReader ini("//", "<<", ">>");
  EXPECT_TRUE(ini.Parse("// c\n<<s>>\nk = v\n"));
  EXPECT_EQ(ini.Get("s", "k"), "v");
  EXPECT_FALSE(ini.Parse("<<>\n"));  // opener and closer overlap: not a header
}

}  // namespace
}  // namespace platform
