#include "platform/text/ArabicText.h"

#include <gtest/gtest.h>

#include "platform/text/Unicode.h"

namespace {

using platform::ArabicText;
using platform::Utf32ToUtf8;

TEST(ArabicText, JoinsLettersAndOrdersThemForLeftToRightLayout) {
  // "مرحبا": meem initial, reh final, hah initial, beh medial, alef final,
  // written out from left to right.
  EXPECT_EQ(ArabicText::Fix("\u0645\u0631\u062D\u0628\u0627"), Utf32ToUtf8(U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"));
}

TEST(ArabicText, LamAlefBecomesOneLigature) {
  // "لا" is a single presentation glyph.
  EXPECT_EQ(ArabicText::Fix("\u0644\u0627"), Utf32ToUtf8(U"\uFEFB"));
}

TEST(ArabicText, WordsOfALineRunRightToLeftAndNumbersStayReadable) {
  // "مستوى 12" (level 12): the number keeps its digit order and ends up on the left.
  std::string fixed = ArabicText::Fix("\u0645\u0633\u062A\u0648\u0649 12");
  EXPECT_EQ(fixed.substr(0, 3), "12 ");
}

TEST(ArabicText, LinesAreOrderedOneByOne) {
  std::string fixed = ArabicText::Fix("\u0644\u0627\n\u0644\u0627");
  EXPECT_EQ(fixed, Utf32ToUtf8(U"\uFEFB\n\uFEFB"));
}

TEST(ArabicText, OptionsDropMarksAndUseArabicIndicDigits) {
  // Beh with a fatha, then the digit 5.
  EXPECT_EQ(ArabicText::Fix("\u0628\u064E", false), Utf32ToUtf8(U"\uFE8F"));
  EXPECT_EQ(ArabicText::Fix("5", true, true), Utf32ToUtf8(U"\u0665"));
}

TEST(ArabicText, TextWithoutRightToLeftLettersIsUnchanged) {
  EXPECT_EQ(ArabicText::Fix("Level 5 (done)"), "Level 5 (done)");
  EXPECT_EQ(ArabicText::Fix(""), "");
}

}  // namespace
