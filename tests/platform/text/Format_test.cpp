/*
 * Pins down the number formatting that game texts rely on: single values with a format specifier,
 * plain number-to-text conversion, and composite strings with numbered placeholders. The rules
 * follow .NET's invariant format strings. Composite formatting applies the value formatting to
 * each placeholder, and leaves a placeholder as written when that reports failure.
 */
#include "platform/text/Format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::Format;
using platform::FormatArg;
using platform::FormatValue;
using platform::NumberToString;

struct ValueCase {
  FormatArg value;
  const char* spec;
  const char* expected;
};

TEST(FormatValue, StandardAndCustomFormats) {
  // Exact halves round away from zero: 2.5 gives "3", -2.5 gives "-3" and 0.125 gives "0.13". Each
  // trailing comma divides by 1000, so 1500000 with two becomes 1.5 and prints as "2"; a percent
  // sign multiplies by 100, so 0.256 prints as "26%". Semicolons separate the positive, negative
  // and zero sections, and the negative one supplies its own sign, which is why -1.5 prints as
  // "(1.5)". Text ignores a numeric specifier.
  const ValueCase cases[] = {
      {1234567, "n0", "1,234,567"},
      {1234567, "N0", "1,234,567"},
      {-1234567, "n0", "-1,234,567"},
      {1234.5, "n0", "1,235"},
      {1234.5678, "N", "1,234.57"},
      {5, "00", "05"},
      {123, "00", "123"},
      {7, "D3", "007"},
      {-7, "D3", "-007"},
      {2.345, "F2", "2.35"},
      {2.5, "F0", "3"},
      {-2.5, "F0", "-3"},
      {0.125, "F2", "0.13"},
      {3, "F2", "3.00"},
      {2.345, "0.0", "2.3"},
      {2.35, "0.0", "2.4"},
      {0.5f, "0.0", "0.5"},
      {0.1f, "0.0000000", "0.1000000"},
      {12.0, "0.##", "12"},
      {12.5, "0.##", "12.5"},
      {0.5, "#.##", ".5"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {0, "#,##0", "0"},
      {1500000, "#,##0,,", "2"},
      {0.256, "0%", "26%"},
      {0.5, "P0", "50 %"},
      {255, "X", "FF"},
      {255, "x4", "00ff"},
      {-1.5, "0.0;(0.0)", "(1.5)"},
      {0.0, "0.0;-0.0;zero", "zero"},
      {12345.678, "E2", "1.23E+004"},
      {1234.0, "0.00E+00", "1.23E+03"},
      {42, "'#'0", "#42"},
      {"text", "F2", "text"},
      {true, "", "True"},
  };
  for (const auto& c : cases) {
    // Starts at the opposite of the expected result, so a call that never sets the flag fails the
    // test.
    bool ok = false;
    EXPECT_EQ(FormatValue(c.value, c.spec, &ok), c.expected) << "format \"" << c.spec << "\"";
    EXPECT_TRUE(ok) << c.spec;
  }
}

TEST(FormatValue, FormatsThatDoNotFitTheValueFail) {
  // Decimal and hexadecimal specifiers accept integers only; for 1.5 the result is empty and the
  // flag turns false.
  for (const char* spec : {"D2", "X", "x8"}) {
    bool ok = true;
    EXPECT_EQ(FormatValue(FormatArg(1.5), spec, &ok), "");
    EXPECT_FALSE(ok) << spec;
  }
}

// Size alone doesn't decide when an exponent is used: 1e7f becomes "1E+07", yet the larger
// 12345678 keeps its eight significant digits in plain form.
TEST(NumberToString, ShortestTextThatReadsBack) {
  const std::pair<float, const char*> floats[] = {
      {1.5f, "1.5"},       {2.0f, "2"},          {0.1f, "0.1"},         {-0.25f, "-0.25"},
      {100.0f, "100"},     {1234567.0f, "1234567"}, {1e7f, "1E+07"},  {12345678.0f, "12345678"},
      {0.0001f, "0.0001"}, {1e-5f, "1E-05"},     {3.14159274f, "3.1415927"}, {0.0f, "0"},
  };
  for (auto [v, expected] : floats) EXPECT_EQ(NumberToString(v), expected) << expected;
  // A double of its own, since its shortest form is worked out at a different precision from a
  // float's.
  EXPECT_EQ(NumberToString(0.1), "0.1");
  EXPECT_EQ(NumberToString(1e15), "1E+15");
  EXPECT_EQ(NumberToString(123456789012345.0), "123456789012345");
  EXPECT_EQ(NumberToString(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(NumberToString(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST(Format, CompositePlaceholders) {
  EXPECT_EQ(Format("{0}_{1}", "level_attempts", 12), "level_attempts_12");
  // Placeholders pick arguments by index, not by position: index 1 is 5 and comes out first as
  // "05".
  EXPECT_EQ(Format("{1:00}:{0:00}", 7, 5), "05:07");
  EXPECT_EQ(Format("+{0:n0} <sprite=0>", 25000), "+25,000 <sprite=0>");
  EXPECT_EQ(Format("{0} and {0}", 2.5f), "2.5 and 2.5");
  EXPECT_EQ(Format("{0} of {1}", 1.0f, 2.5), "1 of 2.5");
  EXPECT_EQ(Format("{{literal}} {0}", 1), "{literal} 1");
  // The number after the comma is a minimum width: positive pads on the left, negative on the
  // right.
  EXPECT_EQ(Format("[{0,5}] [{0,-5}]", 42), "[   42] [42   ]");
  EXPECT_EQ(Format("LEVEL {0}", 3), "LEVEL 3");
  EXPECT_EQ(Format("no placeholders"), "no placeholders");
  EXPECT_EQ(Format("{0}", "\xD9\x85"), "\xD9\x85");
}

TEST(Format, MalformedPlaceholdersStayAsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"Level {0", "Level {0"},     {"{1}", "{1}"},           {"{x}", "{x}"},
      {"{}", "{}"},                 {"{0:D2}", "{0:D2}"},     {"a } b", "a } b"},
      {"{0,x}", "{0,x}"},           {"{-1}", "{-1}"},         {"{0 1}", "{0 1}"},
  };
  // With 1.5 as the single argument, index 1 is out of range and D2 doesn't fit the value. Neither
  // raises an error; the text passes through, braces included.
  for (auto [fmt, expected] : cases) EXPECT_EQ(Format(fmt, 1.5), expected) << fmt;
  // The placeholders that can be applied still are.
  EXPECT_EQ(Format("{0} {1} {0}", "a"), "a {1} a");
}

}  // namespace
