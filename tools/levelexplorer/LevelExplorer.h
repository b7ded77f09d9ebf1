#pragma once
// The level explorer: for one level, plays every order of its moves (each move
// once) at each of a set of gaps between moves, and checks each order's outcome
// against the level's expectation file, "<Level>.orders.json" beside its scene:
//
//   {"moves": [{"name": "gate", "action": "tapknob", "target": "Pins/Pin 1"},
//              {"name": "slide", "action": "dragknob", "target": "Pins/Pin 2",
//               "dx": 3, "dy": 0, "frames": 10}],
//    "win": [["slide", "gate"]],
//    "limit": 30,
//    "showEasterEgg": false}
//
// `action` is a replay action: tap and tapknob (target, or x and y), drag and
// dragknob (target or x and y, then dx, dy, optional frames), swipe (x1, y1, x2,
// y2, optional frames). `win` lists the winning orders; an entry may name only the
// first moves of an order, when the level is won before the rest. `limit` is the
// seconds given after the last move. Every winning order must win at every gap,
// every other order must lose (not run out of time) at every gap.
//
// The first move is made `gap` frames after the level begins (frame 30 at the
// least: a player also thinks before the first move), plus a `phase` of 0 to 5
// frames, so that the first move meets the fixed physics step (0.02 s, five
// steps in six 60 Hz frames) in each of its places; each further move `gap`
// frames after the release of the one before. A game that ends before all moves are made ends the
// same way for every order that starts with the moves made, so those are not
// played again.
#include <string>
#include <vector>

#include "LevelReplay.h"

namespace levelexplorer {

struct Move {
  std::string name;
  autoplay::Action action;  // its frame is set when an order is laid out
};

struct Expectation {
  std::vector<Move> moves;
  std::vector<std::vector<std::string>> win;  // winning orders (or their first moves)
  double limitSeconds = 30.0;
  bool showEasterEgg = false;
};

inline constexpr long kFirstMoveFrame = 30;
inline constexpr size_t kMaxMoves = 7;
// The full sweep: every gap from the quickest second tap a person makes (6
// frames after a release) to four seconds, each at every phase of the physics
// step. The coarse one (CI) keeps the quick gaps where speed faults show, a few
// slow ones, odd and even, also at every phase.
inline constexpr int kQuickestGap = 6;
inline constexpr int kSlowestGap = 240;
inline constexpr int kStepPhases = 6;  // 60 Hz frames in which five 0.02 s steps fall
std::vector<int> FullGaps();
inline const std::vector<int> kCiGaps{6, 7, 9, 10, 12, 14, 17, 20, 31, 60, 121, 240};
std::vector<int> AllPhases();

// Reads an expectation file's text; false with a message naming the fault.
bool ParseExpectation(const std::string& text, Expectation& out, std::string& error);

// The script that plays `order` (indices into moves) at `gap`, its first move
// `phase` frames later than the gap alone would put it.
autoplay::Script LayOut(const Expectation& e, const std::vector<size_t>& order, int gap, int phase = 0);

// Whether the order is one of the winning ones.
bool ExpectedToWin(const Expectation& e, const std::vector<size_t>& order);

struct Run {
  int gap = 0;
  int phase = 0;
  autoplay::Outcome outcome = autoplay::Outcome::Timeout;
  long frame = 0;       // the frame it ended (or ran out)
  bool skipped = false;  // taken over from an earlier order with the same first moves
};

struct OrderReport {
  std::vector<size_t> order;
  bool expectWin = false;
  std::vector<Run> runs;  // one per gap and phase, gap by gap
  bool Ok() const;
};

struct Report {
  std::string level;
  std::vector<int> gaps;
  std::vector<int> phases;
  std::vector<OrderReport> orders;
  int played = 0, skipped = 0;
  double seconds = 0;  // wall-clock time of the whole exploration
  std::string error;   // set when the level could not be explored at all
  bool Ok() const;
};

struct Options {
  levelreplay::Options replay;  // level, resources, egg flag
  std::vector<int> gaps = FullGaps();
  std::vector<int> phases = {0};
};

Report Explore(const Options& options, const Expectation& e);

// The compact report: a line per order (every run when there are a few, else a
// count of the outcomes and the runs that ended otherwise than expected), then
// a verdict line.
std::string Format(const Report& r, const Expectation& e);

}  // namespace levelexplorer
