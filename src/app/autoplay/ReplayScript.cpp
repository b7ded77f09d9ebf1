/*
 * Turns the text of an input script into a Script that a player can run. ParseScript takes the
 * text line by line, cuts comments, handles the directives itself and passes the words after
 * @FRAME to ParseKind, which ParseAction also uses for a single action without a frame. The first
 * fault ends parsing with a message, and the output may then be partly filled, so callers should
 * use it only after a true result. The finished actions are put in frame order, whatever their
 * order in the text.
 */
#include "app/autoplay/ReplayScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace autoplay {

namespace {

// The whole word has to be a number: "12a" fails because parsing stops at the "a". isfinite also
// turns away "inf", "nan" and overflow such as "1e99". `out` is written even on failure.
bool ToFloat(const std::string& s, float& out) {
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

// errno is cleared first because strtol sets it on overflow but never resets it; a stale value
// would reject a good number.
bool ToLong(const std::string& s, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && end && *end == '\0' && errno == 0;
}

// Splits on any run of whitespace, so a carriage return at a line's end vanishes, and a name
// rejoined later has single spaces between its words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream ls(line);
  std::vector<std::string> words;
  for (std::string w; ls >> w;) words.push_back(w);
  return words;
}

// words[0] is the action's kind; the rest its target and numbers.
bool ParseKind(const std::vector<std::string>& words, Action& a, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  // Guards the read of words[0]: a script line holding just "@30" arrives here with no words at
  // all.
  if (words.size() < 2) return fail("an action needs a kind and a target");
  const std::string& kind = words[0];
  // A target is either a name (which may contain spaces, so everything up to
  // the numbers) or two numbers.
  size_t pos = 1;
  // Advances `pos` past the target so that rest() starts at the numbers. For drag, "Ball 5 0"
  // gives up 0 and 5 and keeps "Ball"; "Pins/Pin 1 5 0 10" gives up three numbers and keeps
  // "Pins/Pin 1".
  auto takeTarget = [&](size_t trailingNumbers, bool nameOnly) -> bool {
    float x = 0, y = 0;
    if (!nameOnly && words.size() >= pos + 2 + trailingNumbers && ToFloat(words[pos], x) &&
        ToFloat(words[pos + 1], y)) {
      a.x = x;
      a.y = y;
      pos += 2;
      return true;
    }
    // a name: all words but the trailing numbers
    size_t end = words.size();
    size_t numbers = 0;
    while (end > pos && numbers < trailingNumbers) {
      float f;
      if (!ToFloat(words[end - 1], f)) break;
      --end;
      ++numbers;
    }
    if (end <= pos) return false;
    for (size_t i = pos; i < end; ++i) a.target += (i > pos ? " " : "") + words[i];
    pos = end;
    return true;
  };
  // A word that is no number yields a single NaN. Neither drag nor swipe accepts one value, so
  // their size tests reject it before v[1] is read.
  auto rest = [&]() {
    std::vector<float> v;
    for (size_t i = pos; i < words.size(); ++i) {
      float f;
      if (!ToFloat(words[i], f)) return std::vector<float>{NAN};
      v.push_back(f);
    }
    return v;
  };
  // The range is checked before the cast, which keeps the conversion to int defined. 2.5 and 0 are
  // refused; without FRAMES the action keeps its default.
  auto takeFrames = [&](float f) -> bool {
    if (f != std::floor(f) || f < 1 || f > kMaxActionFrames) return false;
    a.frames = static_cast<int>(f);
    return true;
  };
  const std::string framesRange = "FRAMES must be a whole number from 1 to " + std::to_string(kMaxActionFrames);
  if (kind == "tap" || kind == "tapknob") {
    a.kind = Action::Kind::Tap;
    a.knob = kind == "tapknob";
    if (!takeTarget(0, a.knob) || pos != words.size())
      return fail(a.knob ? "tapknob needs a pin" : "tap needs an object or a point");
  } else if (kind == "tapzone") {
    a.kind = Action::Kind::Tap;
    long n = -1;
    if (words.size() != 3 || (words[1] != "showing" && words[1] != "for") || !ToLong(words[2], n) || n < 0 ||
        n > 255)
      return fail("tapzone needs showing or for, and a colour from 0 to 255");
    a.zone = words[1] == "showing" ? Action::Zone::Showing : Action::Zone::For;
    a.colour = static_cast<int>(n);
  } else if (kind == "drag" || kind == "dragknob") {
    a.kind = Action::Kind::Drag;
    a.knob = kind == "dragknob";
    if (!takeTarget(3, a.knob)) return fail(a.knob ? "dragknob needs a pin" : "drag needs an object or a point");
    auto v = rest();
    if ((v.size() != 2 && v.size() != 3) || std::isnan(v[0])) return fail(kind + " needs DX DY [FRAMES]");
    a.dx = v[0];
    a.dy = v[1];
    if (v.size() == 3 && !takeFrames(v[2])) return fail(framesRange);
  } else if (kind == "swipe") {
    // No target is taken, so `pos` is still 1 and rest() reads everything after the kind. dx and
    // dy hold the end point here, not an offset.
    a.kind = Action::Kind::Swipe;
    auto v = rest();
    if ((v.size() != 4 && v.size() != 5) || std::isnan(v[0])) return fail("swipe needs X1 Y1 X2 Y2 [FRAMES]");
    a.x = v[0];
    a.y = v[1];
    a.dx = v[2];
    a.dy = v[3];
    if (v.size() == 5 && !takeFrames(v[4])) return fail(framesRange);
  } else {
    return fail("unknown action " + kind);
  }
  return true;
}

}  // namespace

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    case Outcome::Timeout: return "timeout";
  }
  // Reached only by a value outside the enumerators.
  return "timeout";
}

// The reset matters because ParseKind appends to `target`; a reused Action would otherwise keep
// its old name in front.
bool ParseAction(const std::string& text, Action& out, std::string& error) {
  out = Action{};
  return ParseKind(Words(text), out, error);
}

// Directives may stand anywhere between the actions, and a repeated expect or limit replaces the
// earlier one.
bool ParseScript(const std::string& text, Script& out, std::string& error) {
  out = Script{};
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Cuts at the first '#' wherever it stands, so an object name containing one cannot be
    // written.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::vector<std::string> words = Words(raw);
    if (words.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (words[0] == "expect") {
      if (words.size() != 2) return fail("expect needs won, lost or timeout");
      if (words[1] == "won") out.expect = Outcome::Won;
      else if (words[1] == "lost") out.expect = Outcome::Lost;
      else if (words[1] == "timeout") out.expect = Outcome::Timeout;
      else return fail("expect needs won, lost or timeout");
      continue;
    }
    if (words[0] == "ground") {
      if (words.size() != 1) return fail("ground takes nothing after it");
      out.ground = true;
      continue;
    }
    if (words[0] == "limit") {
      float s = 0;
      if (words.size() != 2 || !ToFloat(words[1], s) || s <= 0 || s > kMaxLimitSeconds)
        return fail("limit needs a number of seconds above 0 and at most " +
                    std::to_string(static_cast<int>(kMaxLimitSeconds)));
      out.limitSeconds = s;
      continue;
    }
    if (words[0].size() < 2 || words[0][0] != '@') return fail("an action starts with @FRAME");
    Action a;
    a.line = lineNo;
    if (!ToLong(words[0].substr(1), a.frame) || a.frame < 0 || a.frame > kMaxFrame)
      return fail("bad frame number " + words[0] + " (a whole number from 0 to " + std::to_string(kMaxFrame) + ")");
    std::string why;
    const long frame = a.frame;
    if (!ParseKind(std::vector<std::string>(words.begin() + 1, words.end()), a, why)) return fail(why);
    a.frame = frame;
    a.line = lineNo;
    out.actions.push_back(std::move(a));
  }
  // ScriptPlayer stops at the first action that is not yet due, so a late one placed early would
  // hold back those behind it. Stability keeps the written order within a frame: frames 30, 10, 30
  // become 10, then both 30s as written.
  std::stable_sort(out.actions.begin(), out.actions.end(),
                   [](const Action& l, const Action& r) { return l.frame < r.frame; });
  return true;
}

}  // namespace autoplay
