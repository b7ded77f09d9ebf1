#pragma once
// Replays a small input script on one level: loads the level on its own, begins
// its game, turns the script's pointer actions into injected pointer samples at
// their frames, and steps until the game ends or the time limit passes.
//
// Script format, one action per line ('#' starts a comment):
//   expect won|lost          the outcome the script is meant to produce (optional)
//   limit SECONDS            time limit after the level begins (default 30)
//   @FRAME tap TARGET        press and release on TARGET
//   @FRAME drag TARGET DX DY [FRAMES]
//                            press on TARGET, move by (DX, DY) world units over FRAMES
//                            frames (default 10), release
//   @FRAME swipe X1 Y1 X2 Y2 [FRAMES]
//                            press at world (X1, Y1), move to (X2, Y2), release
// TARGET is an object name or a path of names ("Pins/Pin 1"), meaning the object's
// world position, or two numbers, a world point. Frames count from the level's begin,
// at 60 frames per second.
#include <optional>
#include <string>
#include <vector>

namespace levelreplay {

enum class Outcome { Won, Lost, Timeout };
const char* OutcomeName(Outcome o);

struct Action {
  enum class Kind { Tap, Drag, Swipe } kind = Kind::Tap;
  long frame = 0;
  std::string target;  // object name/path; empty when a world point is given
  float x = 0, y = 0;  // the world point (tap/drag without target, swipe start)
  float dx = 0, dy = 0;  // drag offset, or swipe end point
  int frames = 10;
  int line = 0;
};

struct Script {
  std::optional<Outcome> expect;
  double limitSeconds = 30.0;
  std::vector<Action> actions;
};

// Parses a script; on a fault returns false with a message naming the line.
bool ParseScript(const std::string& text, Script& out, std::string& error);

struct Options {
  std::string level;
  std::string resourcesDir;  // empty: the engine's default
  std::string dataDir;       // empty: a fresh temporary folder
  std::string screenshot;    // a PNG path, taken at screenshotFrame (needs offscreen GL)
  long screenshotFrame = -1;
  bool verbose = false;
};

struct Result {
  Outcome outcome = Outcome::Timeout;
  long frames = 0;  // frames stepped after the begin
  std::string error;  // set when the level could not be played at all
};

Result Replay(const Options& options, const Script& script);

}  // namespace levelreplay
