// What a recorded script may say it expects.
#include <gtest/gtest.h>

#include <string>

#include "LevelReplay.h"

namespace {

// Runs a table of short scripts through the parser: accepted rows must store the listed outcome,
// refused rows must name the faulty line. In a refused row the outcome is filler that no check
// reads.
struct ExpectCase {
  const char* text;
  bool ok;
  levelreplay::Outcome outcome;
};

TEST(ReplayExpect, WonLostAndTimeoutAreTheOutcomesAScriptMayExpect) {
  const ExpectCase cases[] = {{"expect won\n", true, levelreplay::Outcome::Won},
                              {"expect lost\n", true, levelreplay::Outcome::Lost},
                              {"expect timeout\nlimit 10\n", true, levelreplay::Outcome::Timeout},
                              {"expect never\n", false, levelreplay::Outcome::Timeout},
                              {"expect\n", false, levelreplay::Outcome::Timeout}};
  for (const ExpectCase& c : cases) {
    levelreplay::Script s;
    std::string error;
    EXPECT_EQ(levelreplay::ParseScript(c.text, s, error), c.ok) << c.text;
    if (c.ok) {
      // Fatal, since reading an empty optional on the next line would be undefined.
      ASSERT_TRUE(s.expect.has_value()) << c.text;
      EXPECT_EQ(*s.expect, c.outcome) << c.text;
    } else {
      EXPECT_NE(error.find("line 1"), std::string::npos) << c.text << ": " << error;
    }
  }
}

}  // namespace
