/*
 * Checks case mapping that ignores the user's language, conversion between UTF-8 and code points,
 * and the test for blank strings, by direct calls that share no state.
 */
#include "platform/text/Unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(Unicode, UpperCasesWithTheRootLocale) {
  // The length may change: the six letters with a sharp s come out as seven.
  const std::pair<const char*, const char*> cases[] = {
      {"level", "LEVEL"},
      {"stra\u00DFe", "STRASSE"},
      {"\u00E9t\u00E9", "\u00C9T\u00C9"},
      {"\u043F\u0440\u0438\u0432\u0435\u0442", "\u041F\u0420\u0418\u0412\u0415\u0422"},
      {"istanbul", "ISTANBUL"},  // root locale: no dotted capital I
      {"ti\u1EBFng vi\u1EC7t", "TI\u1EBE\u004E\u0047 VI\u1EC6T"},
      {"\u65E5\u672C", "\u65E5\u672C"},
      {"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(platform::ToUpper(in), out) << in;
  EXPECT_EQ(platform::ToLower("LEVEL \u00C9"), "level \u00E9");
}

TEST(Unicode, ConvertsBetweenUtf8AndUtf32) {
  std::u32string s = platform::Utf8ToUtf32("a\u00E9\u65E5\U0001F600");
  // Four code points from 1 + 2 + 3 + 4 = 10 bytes of UTF-8.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[3], U'\U0001F600');
  EXPECT_EQ(platform::Utf32ToUtf8(s), "a\u00E9\u65E5\U0001F600");
  // A broken byte reads as the replacement character.
  EXPECT_EQ(platform::Utf8ToUtf32("a\xFF" "b"), std::u32string(U"a\uFFFDb"));
}

TEST(Unicode, WhiteSpaceOnly) {
  EXPECT_TRUE(platform::IsNullOrWhiteSpace(""));
  // The no-break and the ideographic space count as blank too.
  EXPECT_TRUE(platform::IsNullOrWhiteSpace(" \t\n\u00A0\u3000"));
  EXPECT_FALSE(platform::IsNullOrWhiteSpace(" x "));
}

}  // namespace
