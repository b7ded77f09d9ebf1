// The level explorer: its expectation files, how it lays out an order, which
// orders it expects to win, and that an order cut short by the end of the game
// stands for every order that starts with the same moves; the sweeps' gaps and
// phases, and the report of a sweep with many runs.
#include <gtest/gtest.h>

#include <string>

#include "LevelExplorer.h"

namespace {

using levelexplorer::Expectation;

const char* kTwoMoves = R"({"moves": [{"name": "gate", "action": "tapknob", "target": "Pins/Pin 1"},
  {"name": "slide", "action": "dragknob", "target": "Pins/Pin 2", "dx": 3, "dy": 0, "frames": 10}],
  "win": [["slide", "gate"]], "limit": 30, "showEasterEgg": true})";

TEST(LevelExplorerFile, ReadsMovesOrdersAndFlags) {
  Expectation e;
  std::string error;
  ASSERT_TRUE(levelexplorer::ParseExpectation(kTwoMoves, e, error)) << error;
  ASSERT_EQ(e.moves.size(), 2u);
  EXPECT_EQ(e.moves[0].name, "gate");
  EXPECT_TRUE(e.moves[0].action.knob);
  EXPECT_EQ(e.moves[0].action.kind, autoplay::Action::Kind::Tap);
  EXPECT_EQ(e.moves[1].action.kind, autoplay::Action::Kind::Drag);
  EXPECT_FLOAT_EQ(e.moves[1].action.dx, 3.0f);
  EXPECT_EQ(e.moves[1].action.frames, 10);
  EXPECT_DOUBLE_EQ(e.limitSeconds, 30.0);
  EXPECT_TRUE(e.showEasterEgg);
  ASSERT_TRUE(levelexplorer::ParseExpectation(
      R"({"moves": [{"name": "cut", "action": "swipe", "x1": -3, "y1": 1, "x2": 3, "y2": 1, "frames": 8},
                    {"name": "poke", "action": "tap", "x": 1, "y": 2}], "win": [["cut"]]})",
      e, error))
      << error;
  EXPECT_EQ(e.moves[0].action.kind, autoplay::Action::Kind::Swipe);
  EXPECT_FLOAT_EQ(e.moves[0].action.dy, 1.0f);
  EXPECT_FLOAT_EQ(e.moves[1].action.y, 2.0f);
  EXPECT_FALSE(e.showEasterEgg);
}

TEST(LevelExplorerFile, RefusesBrokenFiles) {
  struct Bad {
    const char* text;
    const char* says;
  };
  for (const Bad& b : {
           Bad{"[1, 2]", "JSON object"},
           Bad{"{\"moves\": [], \"win\": [[\"a\"]]}", "moves"},
           Bad{R"({"moves": [{"action": "tap", "target": "A"}], "win": [["a"]]})", "name"},
           Bad{R"({"moves": [{"name": "a", "action": "poke", "target": "A"}], "win": [["a"]]})", "unknown action poke"},
           Bad{R"({"moves": [{"name": "a", "action": "tapknob"}], "win": [["a"]]})", "needs a \"target\" pin"},
           Bad{R"({"moves": [{"name": "a", "action": "drag", "target": "A", "dx": 1}], "win": [["a"]]})", "\"dy\""},
           Bad{R"({"moves": [{"name": "a", "action": "drag", "target": "A", "dx": 1, "dy": 1, "frames": 0}], "win": [["a"]]})", "frames"},
           Bad{R"({"moves": [{"name": "a", "action": "tap", "target": "A"}, {"name": "a", "action": "tap", "target": "B"}], "win": [["a"]]})", "two moves"},
           Bad{R"({"moves": [{"name": "a", "action": "tap", "target": "A"}]})", "win"},
           Bad{R"({"moves": [{"name": "a", "action": "tap", "target": "A"}], "win": [["b"]]})", "no move b"},
           Bad{R"({"moves": [{"name": "a", "action": "tap", "target": "A"}], "win": [["a", "a"]]})", "twice"},
           Bad{R"({"moves": [{"name": "a", "action": "tap", "target": "A"}], "win": [["a"]], "limit": -2})", "limit"},
           Bad{R"({"moves": [{"name": "a", "action": "tap", "target": "A"}], "win": [["a"]], "showEasterEgg": 1})", "showEasterEgg"},
           Bad{R"({"moves": [{"name": "1", "action": "tap", "target": "A"}, {"name": "2", "action": "tap", "target": "A"},
                  {"name": "3", "action": "tap", "target": "A"}, {"name": "4", "action": "tap", "target": "A"},
                  {"name": "5", "action": "tap", "target": "A"}, {"name": "6", "action": "tap", "target": "A"},
                  {"name": "7", "action": "tap", "target": "A"}, {"name": "8", "action": "tap", "target": "A"}],
                  "win": [["1"]]})", "at most 7"},
       }) {
    Expectation e;
    std::string error;
    EXPECT_FALSE(levelexplorer::ParseExpectation(b.text, e, error)) << b.text;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.text << " -> " << error;
  }
}

TEST(LevelExplorerOrders, LaysOutMovesAfterTheReleaseOfTheOneBefore) {
  Expectation e;
  std::string error;
  ASSERT_TRUE(levelexplorer::ParseExpectation(kTwoMoves, e, error)) << error;
  // slide (a drag of 10 frames: released 11 frames after the press), then gate.
  // The first move waits the gap too, but never less than the first move frame.
  autoplay::Script s = levelexplorer::LayOut(e, {1, 0}, 40);
  ASSERT_EQ(s.actions.size(), 2u);
  EXPECT_EQ(s.actions[0].frame, 40);
  EXPECT_EQ(s.actions[1].frame, 40 + 11 + 40);
  EXPECT_DOUBLE_EQ(s.limitSeconds, (40 + 51) / 60.0 + 30.0);
  s = levelexplorer::LayOut(e, {0, 1}, 10);
  EXPECT_EQ(s.actions[0].frame, levelexplorer::kFirstMoveFrame);
  EXPECT_EQ(s.actions[1].frame, levelexplorer::kFirstMoveFrame + 2 + 10);  // a tap is released after 2 frames

  EXPECT_TRUE(levelexplorer::ExpectedToWin(e, {1, 0}));
  EXPECT_FALSE(levelexplorer::ExpectedToWin(e, {0, 1}));
  // A winning entry may name only the first moves.
  e.win = {{"slide"}};
  EXPECT_TRUE(levelexplorer::ExpectedToWin(e, {1, 0}));
  EXPECT_FALSE(levelexplorer::ExpectedToWin(e, {0, 1}));
}

// A phase moves the first move later, and every later one with it; the sweeps
// start at the quickest second tap and cover every phase of the physics step.
TEST(LevelExplorerOrders, APhaseDelaysTheFirstMoveAndTheSweepsCoverEveryPhase) {
  Expectation e;
  std::string error;
  ASSERT_TRUE(levelexplorer::ParseExpectation(kTwoMoves, e, error)) << error;
  struct Case {
    int gap, phase;
    long first, second;
  };
  for (const Case& c : {Case{10, 0, 30, 42}, Case{10, 5, 35, 47}, Case{61, 3, 64, 127}, Case{6, 1, 31, 39}}) {
    autoplay::Script s = levelexplorer::LayOut(e, {0, 1}, c.gap, c.phase);
    ASSERT_EQ(s.actions.size(), 2u);
    EXPECT_EQ(s.actions[0].frame, c.first) << "gap " << c.gap << " phase " << c.phase;
    EXPECT_EQ(s.actions[1].frame, c.second) << "gap " << c.gap << " phase " << c.phase;
  }
  const std::vector<int> full = levelexplorer::FullGaps();
  ASSERT_EQ(full.size(), 235u);
  EXPECT_EQ(full.front(), 6);
  EXPECT_EQ(full.back(), 240);
  EXPECT_EQ(levelexplorer::AllPhases(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  bool odd = false, even = false;
  for (int g : levelexplorer::kCiGaps) (g % 2 ? odd : even) = true;
  EXPECT_TRUE(odd && even) << "the coarse sweep meets the step with odd and even gaps";
  EXPECT_EQ(levelexplorer::kCiGaps.front(), levelexplorer::kQuickestGap);
}

// With many runs an order's line counts the outcomes and names the runs that
// ended otherwise, by gap and phase; the header gives the ranges.
TEST(LevelExplorerReport, ManyRunsAreCountedAndTheFaultsNamed) {
  Expectation e;
  std::string error;
  ASSERT_TRUE(levelexplorer::ParseExpectation(kTwoMoves, e, error)) << error;
  levelexplorer::Report r;
  r.level = "Some_1";
  r.gaps = levelexplorer::FullGaps();
  r.phases = levelexplorer::AllPhases();
  for (const auto& order : {std::vector<size_t>{1, 0}, std::vector<size_t>{0, 1}}) {
    levelexplorer::OrderReport o;
    o.order = order;
    o.expectWin = levelexplorer::ExpectedToWin(e, order);
    for (int gap : r.gaps)
      for (int phase : r.phases) {
        levelexplorer::Run run;
        run.gap = gap;
        run.phase = phase;
        run.frame = 100 + gap;
        run.outcome = o.expectWin ? autoplay::Outcome::Won : autoplay::Outcome::Lost;
        if (o.expectWin && gap == 7 && phase == 4) run.outcome = autoplay::Outcome::Timeout;
        o.runs.push_back(run);
      }
    r.orders.push_back(o);
  }
  const std::string text = levelexplorer::Format(r, e);
  EXPECT_NE(text.find("gaps 6..240, phases 0..5:"), std::string::npos) << text;
  EXPECT_NE(text.find("FAIL  slide gate  win   1410 runs: 1409 won, 0 lost, 1 timeout; won at frames 106..340; "
                      "otherwise at gap/phase 7/4 timeout@107"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ok    gate slide  lose  1410 runs: 0 won, 1410 lost, 0 timeout; lost at frames 106..340\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Some_1: FAIL, 1 of 2 orders"), std::string::npos) << text;
}

// Level 2: the lava floor pulled first drops the lava on the hero before any
// later move, so the second order starting with it is taken over, not played;
// the gate pulled first lets the hero reach the girl before the next move, so
// the same goes for the orders starting with it; the water and the gate in that
// order win.
TEST(LevelExplorerRun, PlaysEachOrderAndSkipsOrdersAlreadyDecided) {
  // Level 2: the gate first loses before the next move comes; a tap on empty
  // ground is a third move that changes nothing.
  Expectation e;
  std::string error;
  ASSERT_TRUE(levelexplorer::ParseExpectation(
      R"({"moves": [{"name": "water", "action": "tapknob", "target": "Pins/Water pin"},
                    {"name": "gate", "action": "tapknob", "target": "Pins/Gate pin"},
                    {"name": "air", "action": "tap", "x": 3.5, "y": 3.0}],
          "win": [["water", "gate"]], "limit": 12})",
      e, error))
      << error;
  levelexplorer::Options options;
  options.replay.level = "PullThePin_2";
  options.gaps = {240};
  const levelexplorer::Report r = levelexplorer::Explore(options, e);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.orders.size(), 6u);
  EXPECT_EQ(r.played + r.skipped, 6);
  EXPECT_EQ(r.skipped, 1);
  const levelexplorer::OrderReport& gateWaterAir = r.orders[2];
  const levelexplorer::OrderReport& gateAirWater = r.orders[3];
  ASSERT_EQ(gateAirWater.order, (std::vector<size_t>{1, 2, 0}));
  EXPECT_EQ(gateWaterAir.runs[0].outcome, autoplay::Outcome::Lost);
  EXPECT_FALSE(gateWaterAir.runs[0].skipped);
  EXPECT_TRUE(gateAirWater.runs[0].skipped);
  EXPECT_EQ(gateAirWater.runs[0].frame, gateWaterAir.runs[0].frame);
  EXPECT_TRUE(gateAirWater.Ok());
  EXPECT_EQ(r.orders[0].runs[0].outcome, autoplay::Outcome::Won);  // water gate air
  EXPECT_TRUE(r.orders[0].Ok());
  const std::string text = levelexplorer::Format(r, e);
  EXPECT_NE(text.find("won@"), std::string::npos) << text;
  EXPECT_NE(text.find("1 skipped"), std::string::npos) << text;
}

}  // namespace
