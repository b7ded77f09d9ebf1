// Log lines are text: a binary reply or a stray line break written to the log
// comes out escaped, one line per call, through the game's log facade too.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Logger.h"
#include "platform/core/Log.h"
#include "support/TestEngine.h"

namespace {

// Checks the escaping rule on its own, then through the game's logger. Valid UTF-8 and tabs pass
// unchanged, while line breaks, control bytes and broken sequences become visible escapes.
TEST(LogEscape, BytesThatAreNotTextAreEscapedAndTextIsKept) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {
           Case{"plain text, tabs\tand all", "plain text, tabs\tand all"},
           Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE"},
           Case{"two\nlines\r", "two\\nlines\\r"},
           Case{std::string("nul\0bell\x07", 9), "nul\\x00bell\\x07"},
           Case{"\x89PNG\x1A", "\\x89PNG\\x1A"},
           Case{"cut \xE2\x82", "cut \\xE2\\x82"},
           Case{"overlong \xC0\xAF, surrogate \xED\xA0\x80", "overlong \\xC0\\xAF, surrogate \\xED\\xA0\\x80"},
           Case{"del\x7F", "del\\x7F"},
       }) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(platform::Log::Escape(c.in), c.out);
    // This holds because a backslash is not escaped itself, so a literal backslash followed by n
    // looks the same in the log as an escaped line break.
    EXPECT_EQ(platform::Log::Escape(c.out), c.out) << "escaping twice changes nothing";
  }
}

TEST(LogEscape, TheLogFacadeWritesABinaryReplyAsOneEscapedLine) {
  testing_support::TestEngine t;
  platform::Log::SetStderrEnabled(false);
  platform::LogCapture log;
  LumaFox::Logger::Error(std::string("reply: \xFF\xFE\n[LumaFox]forged line", 30), "[Test]");
  // Turned on again before the assertions, because a failing ASSERT leaves the test at once and
  // would keep stderr off for later tests.
  platform::Log::SetStderrEnabled(true);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message.find('\n'), std::string::npos);
  EXPECT_NE(log.entries()[0].message.find("reply: \\xFF\\xFE\\n[LumaFox]forged line"), std::string::npos);
}

}  // namespace
