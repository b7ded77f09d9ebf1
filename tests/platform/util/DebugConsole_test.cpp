/*
 * Checks a text console that splits a line into words, finds the command, checks its argument
 * count and runs its handler, while keeping a log and a history of entered lines. The fixture
 * registers two commands whose handlers record their arguments, so tests can tell a run from a
 * refusal. Execute is the centre of it all: it writes to the log, adds to the history and returns
 * whether the handler ran to its end. Splitting and argument parsing are static and tested without
 * a console.
 */
#include "platform/util/DebugConsole.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform {
namespace {

using Words = std::vector<std::string>;

// Quotes are removed and only keep blanks inside a word, so a"b c"d is the single word ab cd. An
// empty pair still yields an empty word, and a quote left open runs to the end of the line.
TEST(DebugConsoleTest, SplitsOnBlanksAndGroupsQuotes) {
  const std::pair<std::string, Words> cases[] = {
      {"goto PullThePin_12 3", {"goto", "PullThePin_12", "3"}},
      {"  next\t ", {"next"}},
      {"say \"hello  world\" !", {"say", "hello  world", "!"}},
      {"a\"b c\"d", {"ab cd"}},
      {"empty \"\" arg", {"empty", "", "arg"}},
      {"open \"to the end", {"open", "to the end"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& [line, words] : cases) {
    EXPECT_EQ(DebugConsole::SplitCommandLine(line), words) << line;
  }
}

class DebugConsoleCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two numbers are the least and the greatest argument count, not counting the command
    // name. The handler captures the fixture, whose calls list receives the arguments.
    ASSERT_TRUE(console.RegisterCommand("goto", "Go to level", 1, 2,
                                        [this](const Words& args) { calls.push_back(args); }));
    ASSERT_TRUE(console.RegisterCommand("next", "Go to next level", 0, 0,
                                        [this](const Words& args) { calls.push_back(args); }));
  }
  DebugConsole console;
  std::vector<Words> calls;
};

TEST_F(DebugConsoleCommands, ArgumentCountsInsideTheRangeRun) {
  struct Case {
    const char* line;
    bool runs;
  };
  const Case cases[] = {
      {"goto", false},       {"goto a", true},  {"goto a 1", true}, {"goto a 1 x", false},
      {"next", true},        {"next 1", false}, {"NEXT", true},     {"nope", false},
      {"goto \"a b\" 2", true},
  };
  for (const auto& c : cases) {
    size_t before = calls.size();
    EXPECT_EQ(console.Execute(c.line), c.runs) << c.line;
    // Comparing with the count before the call shows that a refused line never reaches a handler
    // and an accepted one reaches it exactly once.
    EXPECT_EQ(calls.size(), before + (c.runs ? 1 : 0)) << c.line;
  }
  // The last case is the last one to run. The handler gets the arguments without the command name,
  // and the quoted pair counts as one.
  EXPECT_EQ(calls.back(), (Words{"a b", "2"}));
}

TEST_F(DebugConsoleCommands, RefusalsLogUsageOrUnknown) {
  EXPECT_FALSE(console.Execute("goto"));
  // The line itself is logged first and the refusal after it, which makes two entries.
  ASSERT_EQ(console.LogEntries().size(), 2u);
  EXPECT_EQ(console.LogEntries()[0].type, ConsoleLogType::Input);
  EXPECT_EQ(console.LogEntries()[0].text, "goto");
  EXPECT_EQ(console.LogEntries()[1].type, ConsoleLogType::Error);
  EXPECT_EQ(console.LogEntries()[1].text, "Usage: goto (1 to 2 arguments) - Go to level");

  EXPECT_FALSE(console.Execute("next now"));
  // When the least and greatest counts are equal, the usage shows one number instead of a range.
  EXPECT_EQ(console.LogLines().back(), "Usage: next (0 arguments) - Go to next level");

  EXPECT_FALSE(console.Execute("warp 3"));
  EXPECT_EQ(console.LogLines().back(), "Command \"warp\" not found");
}

TEST_F(DebugConsoleCommands, RegistrationRules) {
  auto noop = [](const Words&) {};
  // Names are compared without regard to case, so GOTO collides with the goto from SetUp.
  EXPECT_FALSE(console.RegisterCommand("GOTO", "dup", 0, 0, noop));
  EXPECT_FALSE(console.RegisterCommand("", "empty", 0, 0, noop));
  EXPECT_FALSE(console.RegisterCommand("two words", "", 0, 0, noop));
  EXPECT_FALSE(console.RegisterCommand("bad", "", 2, 1, noop));
  // A greatest count of -1 means no upper limit, so the six arguments below are accepted.
  EXPECT_TRUE(console.RegisterCommand("echo", "", 0, -1, noop));
  EXPECT_TRUE(console.Execute("echo a b c d e f"));

  std::vector<std::string> names;
  for (const auto& c : console.Commands()) names.push_back(c.name);
  // Commands are listed in the order of registration, and the refused ones left no trace.
  EXPECT_EQ(names, (std::vector<std::string>{"goto", "next", "echo"}));

  EXPECT_TRUE(console.UnregisterCommand("Next"));
  EXPECT_FALSE(console.HasCommand("next"));
  EXPECT_FALSE(console.UnregisterCommand("next"));
  EXPECT_FALSE(console.Execute("next"));
}

TEST_F(DebugConsoleCommands, ThrowingHandlerIsReportedNotPropagated) {
  console.RegisterCommand("boom", "", 0, 0,
                          [](const Words&) { throw std::runtime_error("bad state"); });
  // The exception stops inside Execute, which returns false and logs the command name followed by
  // the exception's message.
  EXPECT_FALSE(console.Execute("boom"));
  EXPECT_EQ(console.LogEntries().back().type, ConsoleLogType::Exception);
  EXPECT_EQ(console.LogEntries().back().text, "boom: bad state");
}

TEST_F(DebugConsoleCommands, HistoryNavigation) {
  console.Execute("goto a");
  console.Execute("nope");  // refused lines are kept too, to be fixed and sent again
  console.Execute("next");
  console.Execute("next");  // a repeat is not stored twice
  console.Execute("   ");   // nor is an empty line
  EXPECT_EQ(console.History(), (std::deque<std::string>{"goto a", "nope", "next"}));

  EXPECT_EQ(console.PreviousHistory(), "next");
  EXPECT_EQ(console.PreviousHistory(), "nope");
  EXPECT_EQ(console.PreviousHistory(), "goto a");
  // The walk has two different ends: going back stays on the oldest line, while going forward past
  // the newest gives an empty line.
  EXPECT_EQ(console.PreviousHistory(), "goto a");  // stays on the oldest
  EXPECT_EQ(console.NextHistory(), "nope");
  EXPECT_EQ(console.NextHistory(), "next");
  EXPECT_EQ(console.NextHistory(), "");
  EXPECT_EQ(console.NextHistory(), "");

  // This moves the walk off its starting point, so the check below would fail if executing a line
  // did not reset it.
  console.PreviousHistory();
  console.Execute("goto b");  // executing restarts the walk from the newest
  EXPECT_EQ(console.PreviousHistory(), "goto b");
}

TEST(DebugConsoleTest, HistoryAndLogAreCapped) {
  // The first number limits the log and the second the history. Four lines are run, so the log
  // keeps the last three and the history the last two.
  DebugConsole console(3, 2);
  console.RegisterCommand("n", "", 1, 1, [](const Words&) {});
  for (std::string v : {"1", "2", "3", "4"}) console.Execute("n " + v);
  EXPECT_EQ(console.History(), (std::deque<std::string>{"n 3", "n 4"}));
  EXPECT_EQ(console.LogLines(), (std::vector<std::string>{"n 2", "n 3", "n 4"}));
}

TEST(DebugConsoleTest, LogNotifiesListenersAndClears) {
  DebugConsole console;
  int changes = 0;
  // The token is what removes the listener again at the end of the test.
  int token = console.AddLogListener([&] { ++changes; });
  console.Log("hello", ConsoleLogType::Warning);
  console.Log("world");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(console.LogEntries().front().type, ConsoleLogType::Warning);
  EXPECT_EQ(console.Colors().For(ConsoleLogType::Warning), console.Colors().warning);
  // Assert has no colour of its own here and shares the one for errors.
  EXPECT_EQ(console.Colors().For(ConsoleLogType::Assert), console.Colors().error);
  console.Clear();
  EXPECT_TRUE(console.LogLines().empty());
  // Clearing counts as a change too, so the listener hears two logs and one clear.
  EXPECT_EQ(changes, 3);
  console.RemoveLogListener(token);
  console.Log("unheard");
  EXPECT_EQ(changes, 3);
}

TEST(DebugConsoleTest, ArgumentParsers) {
  EXPECT_EQ(DebugConsole::ParseInt("42"), 42);
  EXPECT_EQ(DebugConsole::ParseInt("-7"), -7);
  EXPECT_EQ(DebugConsole::ParseInt("+3"), 3);
  // The whole text must be a number: leading blanks, trailing letters and a lone sign are refused,
  // and so is 99999999999, which does not fit a 32-bit int.
  for (const char* bad : {"", "4.5", "12a", " 1", "99999999999", "-"}) {
    EXPECT_EQ(DebugConsole::ParseInt(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(DebugConsole::ParseFloat("9"), 9.0f);
  // 0.5625 is 9/16, which a float holds exactly, so plain equality works.
  EXPECT_EQ(DebugConsole::ParseFloat("0.5625"), 0.5625f);
  EXPECT_EQ(DebugConsole::ParseFloat("-1e1"), -10.0f);
  for (const char* bad : {"", "1,5", "x", "1.5f"}) {
    EXPECT_EQ(DebugConsole::ParseFloat(bad), std::nullopt) << bad;
  }
  // Words are matched without regard to case, as TRUE here and No below show. Of the digits tried,
  // only 1 and 0 are accepted; 2 gives no value rather than true.
  for (const char* yes : {"true", "TRUE", "yes", "on", "1"}) {
    EXPECT_EQ(DebugConsole::ParseBool(yes), true) << yes;
  }
  for (const char* no : {"false", "No", "off", "0"}) {
    EXPECT_EQ(DebugConsole::ParseBool(no), false) << no;
  }
  EXPECT_EQ(DebugConsole::ParseBool("2"), std::nullopt);
}

}  // namespace
}  // namespace platform
