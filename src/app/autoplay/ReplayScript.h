#pragma once
// Recorded input scripts for the pull-the-pin levels: the level replayer, the
// level explorer and the headless autoplay driver all read and play them.
//
// Script format, one action per line ('#' starts a comment):
//   expect won|lost|timeout  the outcome the script is meant to produce (optional);
//                            timeout: the level is neither won nor lost in the limit
//   limit SECONDS            time limit after the level begins (default 30)
//   @FRAME tap TARGET        press and release on TARGET
//   @FRAME tapknob PIN       press and release on the pin's knob (its head)
//   @FRAME drag TARGET DX DY [FRAMES]
//                            press on TARGET, move by (DX, DY) world units over FRAMES
//                            frames (default 10), release
//   @FRAME dragknob PIN DX DY [FRAMES]
//                            the same, pressing on the pin's knob
//   @FRAME swipe X1 Y1 X2 Y2 [FRAMES]
//                            press at world (X1, Y1), move to (X2, Y2), release
//   @FRAME tapzone showing N press and release inside the colour-fill zone that
//                            shows colour N (a zone's own colour is its index)
//                            when the action starts
//   @FRAME tapzone for N     press and release inside the zone whose own colour
//                            is N; both fail when no zone answers
//   ground                   the level is a floor seen from above: points and
//                            offsets are floor (x, z) pairs, and each action's
//                            screen points are fixed when it starts (a finger on a
//                            screen whose camera follows the player)
// Without `ground`, in a level whose camera looks straight down (the maze),
// world points (X, Y) stand for ground points (X, 0, Y), seen when each is due.
// TARGET is an object name or a path of names ("Pins/Pin 1"), meaning the object's
// world position, or two numbers, a world point. PIN is the name or path of an
// object with a pin. Frames count from the level's begin, at 60 frames per second.
#include <optional>
#include <string>
#include <vector>

namespace autoplay {

enum class Outcome { Won, Lost, Timeout };
const char* OutcomeName(Outcome o);

// Frames and durations a script may name: up to ten minutes of play.
inline constexpr long kMaxFrame = 60L * 60L * 10L;
inline constexpr int kMaxActionFrames = 600;
inline constexpr double kMaxLimitSeconds = 600.0;

struct Action {
  enum class Kind { Tap, Drag, Swipe } kind = Kind::Tap;
  // A colour-fill zone aimed at by its colours rather than by a point.
  enum class Zone { None, Showing, For } zone = Zone::None;
  int colour = -1;
  long frame = 0;
  std::string target;  // object name/path; empty when a world point is given
  bool knob = false;   // press on the target pin's knob, not the object's origin
  float x = 0, y = 0;  // the world point (tap/drag without target, swipe start)
  float dx = 0, dy = 0;  // drag offset, or swipe end point
  int frames = 10;
  int line = 0;
  // Frames from the press to the release.
  int Duration() const { return kind == Kind::Tap ? 2 : frames + 1; }
};

struct Script {
  std::optional<Outcome> expect;
  double limitSeconds = 30.0;
  bool ground = false;
  std::vector<Action> actions;
};

// Parses a script; on a fault returns false with a message naming the line.
bool ParseScript(const std::string& text, Script& out, std::string& error);

// Parses one action line without its frame ("tapknob Pins/Pin 1"); for tools that
// lay actions out themselves.
bool ParseAction(const std::string& text, Action& out, std::string& error);

}  // namespace autoplay
