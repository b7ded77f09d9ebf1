// The knob actions of the replay scripts, the limits on frame numbers, and the
// replayer's temporary data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "LevelReplay.h"

namespace {

namespace fs = std::filesystem;

// Checks the script parser on knob actions and numeric limits, then plays short scripts in-process
// through the replayer. The last test counts the temporary folders carrying this process's id
// after each replay, so a folder left by one case would also fail the cases after it.
TEST(ReplayScript, ReadsKnobActions) {
  levelreplay::Script s;
  std::string error;
  ASSERT_TRUE(levelreplay::ParseScript("@30 tapknob Pins/Pin 1\n@40 dragknob Pins/Pin 2 3 0 12\n@50 dragknob Gate 0 -1\n", s,
                                       error))
      << error;
  ASSERT_EQ(s.actions.size(), 3u);
  EXPECT_EQ(s.actions[0].kind, levelreplay::Action::Kind::Tap);
  EXPECT_TRUE(s.actions[0].knob);
  EXPECT_EQ(s.actions[0].target, "Pins/Pin 1");
  EXPECT_EQ(s.actions[1].kind, levelreplay::Action::Kind::Drag);
  EXPECT_TRUE(s.actions[1].knob);
  // Targets may contain spaces and end in a digit: "Pins/Pin 2 3 0 12" splits into the target
  // "Pins/Pin 2", dx 3, dy 0 and 12 frames.
  EXPECT_EQ(s.actions[1].target, "Pins/Pin 2");
  EXPECT_FLOAT_EQ(s.actions[1].dx, 3.0f);
  EXPECT_EQ(s.actions[1].frames, 12);
  EXPECT_EQ(s.actions[2].frames, 10);  // the default
  // The old actions press the object's origin.
  ASSERT_TRUE(levelreplay::ParseScript("@3 tap Pins/Pin 1\n", s, error));
  EXPECT_FALSE(s.actions[0].knob);
}

TEST(ReplayScript, RefusesFramesAndDurationsOutOfRange) {
  struct Bad {
    const char* text;
    const char* says;
  };
  // Several rows sit one step outside a limit: frames -1 and 36001, durations 0 and 601, and a
  // time limit of 601. Fractions, infinity and numbers too large for an integer are refused as
  // well.
  for (const Bad& b : {Bad{"@-1 tap A\n", "bad frame"}, Bad{"@36001 tap A\n", "bad frame"},
                       Bad{"@99999999999999999999999 tap A\n", "bad frame"}, Bad{"@1.5 tap A\n", "bad frame"},
                       Bad{"@3 drag A 1 1 0\n", "FRAMES"}, Bad{"@3 dragknob A 1 1 601\n", "FRAMES"},
                       Bad{"@3 swipe 0 0 1 1 2.5\n", "FRAMES"}, Bad{"@3 drag A inf 1\n", "drag needs"},
                       Bad{"limit 601\n", "limit"}, Bad{"@3 tapknob\n", "needs"}, Bad{"@3 dragknob A 1\n", "dragknob needs"}}) {
    levelreplay::Script s;
    std::string error;
    EXPECT_FALSE(levelreplay::ParseScript(b.text, s, error)) << b.text;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.text << " -> " << error;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
  levelreplay::Script s;
  std::string error;
  // The matching edges that must still parse: frames 0 and 36000, a duration of 600 and a limit of
  // 600.
  EXPECT_TRUE(levelreplay::ParseScript("@36000 tap A\n@0 drag A 1 1 600\nlimit 600\n", s, error)) << error;
}

// The process id in the prefix keeps test programs running in parallel out of the count, and the
// dash after it keeps id 12 from matching folders of id 123.
int TempFoldersOfThisProcess() {
  const std::string prefix = "level-replay-" + std::to_string(::getpid()) + "-";
  int n = 0;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

// A tap on the knob of the tutorial level's only pin pulls it; the replayer
// leaves no data folder behind, whether the level was played or the script failed.
TEST(LevelReplayTool, TapsTheKnobAndCleansUpOnEveryExit) {
  struct Case {
    const char* level;
    const char* script;
    bool played;
    const char* error;
  };
  for (const Case& c : {Case{"PullThePin_1", "@30 tapknob Pins/Pin 1\n", true, ""},
                        Case{"PullThePin_1", "@30 tapknob Pins/No such pin\n", false, "no object Pins/No such pin"},
                        Case{"PullThePin_1", "@30 tapknob Pins\n", false, "is not a pin"},
                        Case{"PullThePin_999", "@30 tap 0 0\n", false, "no level"}}) {
    levelreplay::Script script;
    std::string error;
    ASSERT_TRUE(levelreplay::ParseScript(c.script, script, error)) << error;
    // Set after parsing, as none of these scripts has a limit line of its own.
    script.limitSeconds = 12;
    levelreplay::Options options;
    options.level = c.level;
    const levelreplay::Result r = levelreplay::Replay(options, script);
    if (c.played) {
      EXPECT_TRUE(r.error.empty()) << r.error;
      EXPECT_EQ(r.outcome, levelreplay::Outcome::Won) << c.script;
      // One action was scripted, so a count of 1 shows that the win came with the tap carried out.
      EXPECT_EQ(r.actionsStarted, 1u);
    } else {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    // Checked after played and failed cases alike, while the result is still in scope.
    EXPECT_EQ(TempFoldersOfThisProcess(), 0) << c.level << " " << c.script;
  }
}

}  // namespace
