// Scripts for floor levels seen from above: the ground mode and the timeout
// expectation that do-nothing and wrong-walk scripts state.
#include <gtest/gtest.h>

#include <string>

#include "LevelReplay.h"

// Parses whole scripts from a table and compares the ground flag and the expected outcome. Leaving
// out the ground line must leave the flag false, and a word after it is refused. Refused rows stop
// at the check of the error's line number, so their ground and expect values are never compared.
TEST(ReplayScript, ReadsGroundModeAndTimeoutExpectation) {
  struct Case {
    const char* text;
    bool ok;
    bool ground;
    levelreplay::Outcome expect;
  };
  const Case cases[] = {
      {"ground\nexpect timeout\nlimit 20\n", true, true, levelreplay::Outcome::Timeout},
      {"expect won\n@10 drag Characters/Seeker 1 0 60\n", true, false, levelreplay::Outcome::Won},
      {"ground\nexpect lost\n", true, true, levelreplay::Outcome::Lost},
      {"ground now\n", false, false, levelreplay::Outcome::Won},
      {"expect never\n", false, false, levelreplay::Outcome::Won},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    levelreplay::Script s;
    std::string error;
    EXPECT_EQ(levelreplay::ParseScript(c.text, s, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("line 1"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(s.ground, c.ground);
    ASSERT_TRUE(s.expect.has_value());
    EXPECT_EQ(*s.expect, c.expect);
  }
}
