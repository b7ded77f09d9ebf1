// The command line's parsing, its path fixes and the --level list; the frame
// pacer of the windowed game against a hand-driven clock; the exit code the
// game asks for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FramePacer.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"

namespace {

using CommandLine::Options;
using CommandLine::Parse;

// Checks three separate things without starting the game itself. For the command line, Split turns
// a table's text into arguments, Parse gives options and an error, and SeedFor, StepFor,
// MakePathsAbsolute and LevelListFrom derive settings from them. The pacer is measured on a
// ManualClock that moves only when a test advances it, so results don't depend on the machine's
// speed. The engine comes in only where paced time reaches physics and for the exit code. Split
// cuts at whitespace and knows no quotes, so a table can't hold a value with a space; empty text
// gives no arguments.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

TEST(CommandLineOptions, EachOptionLandsInItsField) {
  struct Case {
    const char* args;
    // Lambdas without captures convert to a plain function pointer, so a row can carry its own
    // check.
    bool (*holds)(const Options&);
  };
  // Some rows also guard the neighbouring fields. "--fixed-dt --headless" shows that the optional
  // step is not taken from the option that follows, and the --level and --scene rows show that one
  // leaves the other empty. Floats are compared exactly, so "0.01" has to parse to the same float
  // as the literal 0.01f.
  const Case cases[] = {
      {"", [](const Options& o) { return !o.headless && !o.autoplay && !o.help && !o.fixedDt && !o.frames; }},
      {"--help", [](const Options& o) { return o.help; }},
      {"-h", [](const Options& o) { return o.help; }},
      {"--headless --autoplay", [](const Options& o) { return o.headless && o.autoplay && !o.audioDevice; }},
      {"--headless --audio-device", [](const Options& o) { return o.headless && o.audioDevice; }},
      {"--frames 200", [](const Options& o) { return o.frames == 200; }},
      {"--seconds 2.5", [](const Options& o) { return o.seconds == 2.5; }},
      {"--fixed-dt", [](const Options& o) { return o.fixedDt == CommandLine::kDefaultFixedDt; }},
      {"--fixed-dt 0.01", [](const Options& o) { return o.fixedDt == 0.01f; }},
      {"--fixed-dt --headless", [](const Options& o) { return o.fixedDt == CommandLine::kDefaultFixedDt && o.headless; }},
      {"--level PullThePin_3", [](const Options& o) { return o.level == "PullThePin_3" && o.scene.empty(); }},
      {"--scene TestWin_1", [](const Options& o) { return o.scene == "TestWin_1" && o.level.empty(); }},
      {"--until WIN! --timeout 30", [](const Options& o) { return o.until == "WIN!" && o.timeout == 30.0; }},
      {"--data-dir d --log-file l --resources r",
       [](const Options& o) { return o.dataDir == "d" && o.logFile == "l" && o.resources == "r"; }},
      {"--screenshot s.png --screenshot-frame 7",
       [](const Options& o) { return o.screenshot == "s.png" && o.screenshotFrame == 7; }},
      {"--level PullThePin_1 --view UI/Views/SettingView",
       [](const Options& o) { return o.view == "UI/Views/SettingView" && o.level == "PullThePin_1"; }},
      {"--seed 42", [](const Options& o) { return o.seed == 42u; }},
      {"--autoplay --level RingBoy_5 --stop-at-level PullThePin_16",
       [](const Options& o) { return o.level == "RingBoy_5" && o.stopAtLevel == "PullThePin_16"; }},
  };
  for (const Case& c : cases) {
    CommandLine::ParseResult r = Parse(Split(c.args));
    // Checked before the fields, since an empty error is what marks a successful parse.
    EXPECT_EQ(r.error, "") << c.args;
    EXPECT_TRUE(c.holds(r.options)) << c.args;
  }
}

TEST(CommandLineOptions, BadArgumentsAreRefusedWithTheirReason) {
  // The reason is compared whole, so changing a message means changing its row. "nan" has a row
  // because comparisons with NaN are false, which lets it slip through a plain `value <= 0` test.
  // "-3" has one because reading it as an unsigned number would wrap it to a huge seed. A missing
  // number gets the same reason as a bad one.
  const std::pair<const char*, const char*> cases[] = {
      {"--frames", "--frames needs a positive number"},
      {"--frames 0", "--frames needs a positive number"},
      {"--seconds abc", "--seconds needs a positive number"},
      {"--seconds nan", "--seconds needs a positive number"},
      {"--timeout -1", "--timeout needs a positive number"},
      {"--fixed-dt 0", "--fixed-dt needs a step between 0 and 1 second"},
      {"--fixed-dt 5", "--fixed-dt needs a step between 0 and 1 second"},
      {"--level", "--level needs a value"},
      {"--until", "--until needs a value"},
      {"--scene A --level B", "--scene and --level cannot be combined"},
      {"--screenshot-frame 3", "--screenshot-frame needs --screenshot"},
      {"--view", "--view needs a value"},
      {"--scene TestWin_1 --view UI/Views/RateView", "--view needs the whole game, not --scene"},
      {"--seed", "--seed needs a whole number from 1"},
      {"--seed 0", "--seed needs a whole number from 1"},
      {"--seed 2.5", "--seed needs a whole number from 1"},
      {"--seed -3", "--seed needs a whole number from 1"},
      {"--stop-at-level", "--stop-at-level needs a value"},
      {"--stop-at-level Amaze_1", "--stop-at-level needs --autoplay"},
      {"--autoplay --level Amaze_1 --stop-at-level Amaze_1", "--stop-at-level needs a level after --level's, not the same one"},
      {"--bogus", "unknown argument --bogus"},
  };
  for (const auto& [args, reason] : cases) EXPECT_EQ(Parse(Split(args)).error, reason) << args;
}

TEST(CommandLineOptions, HelpNamesEveryOption) {
  std::ostringstream out;
  CommandLine::PrintUsage(out);
  // This list is kept by hand, so a new option is covered only once it is added here. The
  // placeholders are part of the search, so "--frames N" also checks how the value is shown.
  for (const char* option : {"--headless", "--audio-device", "--autoplay", "--frames N", "--seconds S", "--fixed-dt [DT]", "--level NAME",
                             "--scene NAME", "--until TEXT", "--timeout S", "--data-dir DIR", "--resources DIR",
                             "--log-file PATH", "--screenshot PATH", "--screenshot-frame N", "--view PATH", "--seed N", "--stop-at-level NAME",
                             "--help"})
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
  EXPECT_NE(out.str().find("deterministic"), std::string::npos) << "headless runs are deterministic";
}

// A headless run repeats its random picks unless told a seed; a window's run
// is seeded from the clock, so a player meets different picks.
TEST(CommandLineOptions, AHeadlessRunHasAFixedSeedAndAWindowTheClocks) {
  // The argument of SeedFor says whether the run is headless. No value for a window leaves the
  // choice of a seed to the caller.
  EXPECT_EQ(Parse(Split("")).options.SeedFor(true), CommandLine::kHeadlessSeed);
  EXPECT_EQ(Parse(Split("")).options.SeedFor(false), std::nullopt);
  // A seed that was asked for wins in both modes.
  EXPECT_EQ(Parse(Split("--seed 9")).options.SeedFor(true), 9u);
  EXPECT_EQ(Parse(Split("--seed 9")).options.SeedFor(false), 9u);
}

TEST(CommandLineOptions, AHeadlessRunStepsAFixedDtAndAWindowTheWallClock) {
  struct Case {
    const char* args;
    bool windowed;
    // The argument of StepFor says whether the run is windowed, the opposite sense of SeedFor's.
    // No value means that the step follows the wall clock.
    std::optional<float> step;
  };
  const Case cases[] = {
      {"", false, CommandLine::kDefaultFixedDt},
      {"--fixed-dt 0.01", false, 0.01f},
      {"", true, std::nullopt},
      {"--fixed-dt", true, CommandLine::kDefaultFixedDt},
      {"--fixed-dt 0.05", true, 0.05f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Parse(Split(c.args)).options.StepFor(c.windowed), c.step) << c.args << " windowed " << c.windowed;
}

TEST(CommandLinePaths, RelativePathsAreTakenFromTheCurrentFolder) {
  Options o;
  o.resources = "build/debug/resources";
  o.dataDir = "./data/../data2";
  o.logFile = "/var/log/game.log";
  o.screenshot = "shot.png";
  // The result is the folder taken from the variable. It is empty here because `resources` is
  // already set, so the third argument is ignored.
  EXPECT_EQ(CommandLine::MakePathsAbsolute(o, "/home/dev/game", "ignored/with/--resources"), "");
  EXPECT_EQ(o.resources, "/home/dev/game/build/debug/resources");
  // The `..` is folded away along with the folder before it: ./data/../data2 becomes data2.
  EXPECT_EQ(o.dataDir, "/home/dev/game/data2");
  EXPECT_EQ(o.logFile, "/var/log/game.log");
  EXPECT_EQ(o.screenshot, "/home/dev/game/shot.png");
}

TEST(CommandLinePaths, TheResourcesVariableIsMadeAbsoluteWhenNoOptionNamesThem) {
  // The current folder passed below is itself unfolded: /work/game/.. is /work. From there
  // ../shared/res/ climbs one more level to /shared/res/, and its trailing slash is kept.
  const std::pair<const char*, std::string> cases[] = {
      {"res", "/work/res"},
      {"../shared/res/", "/shared/res/"},
      {"/opt/res", "/opt/res"},
      {"", ""},
  };
  for (const auto& [env, expected] : cases) {
    Options o;
    EXPECT_EQ(CommandLine::MakePathsAbsolute(o, "/work/game/..", env), expected) << env;
    EXPECT_EQ(o.dataDir, "") << "an unset folder stays unset";
  }
  Options o;
  // A null pointer is what getenv returns for an unset variable, and it counts the same as an
  // empty one.
  EXPECT_EQ(CommandLine::MakePathsAbsolute(o, "/work", nullptr), "");
}

TEST(CommandLineLevel, TheListStartsAtTheLevelAndGoesOnWithTheBuildsLevels) {
  const std::vector<std::string> build{"PullThePin_1", "PullThePin_2", "PullThePin_3"};
  using List = std::vector<std::string>;
  // For a level of the build, those before it are dropped and the rest keep their order.
  EXPECT_EQ(CommandLine::LevelListFrom("PullThePin_2", build), (List{"PullThePin_2", "PullThePin_3"}));
  EXPECT_EQ(CommandLine::LevelListFrom("PullThePin_3", build), (List{"PullThePin_3"}));
  // A level that is not in the build goes in front of the whole list, so play continues with the
  // build's first level.
  EXPECT_EQ(CommandLine::LevelListFrom("TestWin_1", build), (List{"TestWin_1", "PullThePin_1", "PullThePin_2", "PullThePin_3"}));
  EXPECT_EQ(CommandLine::LevelListFrom("TestWin_1", {}), (List{"TestWin_1"}));
}

// ---------------------------------------------------------------- frame pacing

TEST(FramePacerTest, EachFrameAdvancesTheRealTimeItTookUpToTheCap) {
  platform::ManualClock clock;
  FramePacer pacer(clock);
  // With nothing to measure from, the pacer assumes a nominal frame of 1/60 s. This call also sets
  // the starting point for the next one.
  EXPECT_FLOAT_EQ(pacer.BeginFrame(), 1.0f / 60.0f) << "the first frame has no previous one";
  // The frames share one pacer, so their order matters: the last row shows that the time cut from
  // the stall is dropped and not paid back later.
  const std::pair<double, float> frames[] = {
      {0.050, 0.050f},  // a slow machine: the game keeps real time
      {0.016, 0.016f},
      {0.0, 0.0f},
      {0.100, 0.100f},
      {2.0, FramePacer::kMaxFrameSeconds},  // a stall is capped
      {0.030, 0.030f},                      // and the next frame is measured from the stall's end
  };
  for (const auto& [took, advances] : frames) {
    // The clock moves before BeginFrame because the pacer measures from one begin to the next.
    clock.Advance(took);
    EXPECT_NEAR(pacer.BeginFrame(), advances, 1e-6) << "a frame of " << took << " s";
  }
}

TEST(FramePacerTest, AFrameIsDueOnePeriodOfTheTargetRateAfterThePreviousBegan) {
  platform::ManualClock clock;
  FramePacer pacer(clock);
  EXPECT_EQ(pacer.SecondsUntilDue(60), 0.0) << "the first frame is due at once";
  pacer.BeginFrame();
  clock.Advance(0.005);
  // At 60 frames a second a period is 16.67 ms; with 5 ms gone, 11.67 ms remain. At 45 it is 22.22
  // ms, leaving 17.22 ms. Asking doesn't move the frame's start, so the three questions all
  // measure from the same begin.
  EXPECT_NEAR(pacer.SecondsUntilDue(60), 1.0 / 60 - 0.005, 1e-9);
  EXPECT_NEAR(pacer.SecondsUntilDue(45), 1.0 / 45 - 0.005, 1e-9);
  EXPECT_NEAR(pacer.SecondsUntilDue(-1), 1.0 / 60 - 0.005, 1e-9) << "no target rate: 60";
  clock.Advance(0.5);
  // 505 ms have passed since the frame began, so the plain difference would be about -488 ms. The
  // exact comparison shows that it is cut to zero.
  EXPECT_EQ(pacer.SecondsUntilDue(60), 0.0) << "a late frame is due at once";
}

TEST(FramePacerTest, TheEngineRunsPhysicsInFixedStepsOfThePacedTime) {
  testing_support::TestEngine t;
  // The pacer reads the engine's own clock, by reference, so advancing it below is seen by both.
  platform::ManualClock& clock = *t.clock();
  FramePacer pacer(clock);
  // Uses up the nominal first frame, whose 1/60 s would otherwise show up in the totals below.
  pacer.BeginFrame();
  struct Frame {
    double took;
    double gameTime;   // unscaled game time after the frame
    double fixedTime;  // physics time after the frame (0.02 s steps)
  };
  // Physics time plus the carry equals game time. In the last row the 5 ms carried over and the
  // capped 100 ms make 105 ms: five steps of 20 ms take physics from 0.08 to 0.18, and 5 ms stay
  // over, which matches 0.185.
  const Frame frames[] = {
      {0.050, 0.050, 0.04},  // two steps, 10 ms carried over
      {0.035, 0.085, 0.08},  // two steps with the carry, 5 ms carried over
      {2.000, 0.185, 0.18},  // capped at 0.1 s: five steps, not a hundred
  };
  for (const Frame& f : frames) {
    clock.Advance(f.took);
    t->Step(pacer.BeginFrame());
    EXPECT_NEAR(platform::Time::unscaledTime(), f.gameTime, 1e-5) << "after a frame of " << f.took << " s";
    EXPECT_NEAR(t->time().fixedTime, f.fixedTime, 1e-5) << "after a frame of " << f.took << " s";
  }
}

// ---------------------------------------------------------------- exit code

TEST(ApplicationExitCode, QuitWithACodeEndsTheGameWithIt) {
  testing_support::TestEngine t;
  EXPECT_FALSE(t->quitRequested());
  platform::Application::Quit(3);
  EXPECT_TRUE(t->quitRequested());
  EXPECT_EQ(platform::Application::exitCode(), 3);
  // Quitting without a code must not reset the 3, or an ordinary shutdown after an error would
  // report success.
  platform::Application::Quit();
  EXPECT_EQ(platform::Application::exitCode(), 3) << "a later quit without a code keeps the error";
  platform::Application::Quit(4);
  EXPECT_EQ(platform::Application::exitCode(), 3) << "the first error is the one reported";
}

}  // namespace
