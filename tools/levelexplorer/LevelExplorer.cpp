/*
 * Turns the text of an expectation file into moves and winning orders, replays the permutations of
 * those moves at the requested gaps and phases, and formats the comparison as text.
 * ParseExpectation has to succeed first, because the later steps index into its moves. Explore
 * lists the orders with their expected results, then has LayOut make a timed script for each
 * replay and collects the runs in a Report. The Ok methods and Format only read that Report, and
 * Format needs the same Expectation again, since orders are stored as indices into its moves.
 */
#include "LevelExplorer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace levelexplorer {

using autoplay::Action;
using autoplay::Outcome;

namespace {

// A missing optional key returns true and leaves `out` untouched, so the caller's default stands.
// A key that is present must be a finite number even when it is optional.
bool Number(const nlohmann::json& m, const char* key, float& out, bool required, std::string& error,
            const std::string& where) {
  if (!m.contains(key)) {
    if (required) error = where + ": needs \"" + key + "\"";
    return !required;
  }
  if (!m[key].is_number() || !std::isfinite(m[key].get<double>())) {
    error = where + ": \"" + key + "\" must be a number";
    return false;
  }
  out = m[key].get<float>();
  return true;
}

// Checks stop at the first fault, which goes into `error`. `index` counts from 0 but messages
// count from 1, so index 0 is reported as "move 1"; once the name is known it is added to the
// message too.
bool ParseMove(const nlohmann::json& m, size_t index, Move& out, std::string& error) {
  std::string where = "move " + std::to_string(index + 1);
  if (!m.is_object()) {
    error = where + " is not an object";
    return false;
  }
  if (!m.contains("name") || !m["name"].is_string() || m["name"].get<std::string>().empty()) {
    error = where + ": needs a \"name\"";
    return false;
  }
  out.name = m["name"].get<std::string>();
  where += " (" + out.name + ")";
  if (!m.contains("action") || !m["action"].is_string()) {
    error = where + ": needs an \"action\"";
    return false;
  }
  const std::string kind = m["action"].get<std::string>();
  Action& a = out.action;
  a = Action{};
  std::string target;
  if (m.contains("target")) {
    if (!m["target"].is_string() || m["target"].get<std::string>().empty()) {
      error = where + ": \"target\" must be an object name or path";
      return false;
    }
    target = m["target"].get<std::string>();
  }
  float frames = 10;
  // Read before the action kind is looked at, so a bad "frames" fails a tap as well as a drag.
  if (!Number(m, "frames", frames, false, error, where)) return false;
  // Compared while still a float, so that 2.5 is refused rather than cut to 2 by the cast below.
  if (frames != std::floor(frames) || frames < 1 || frames > autoplay::kMaxActionFrames) {
    error = where + ": \"frames\" must be a whole number from 1 to " + std::to_string(autoplay::kMaxActionFrames);
    return false;
  }
  a.frames = static_cast<int>(frames);
  if (kind == "tap" || kind == "tapknob" || kind == "drag" || kind == "dragknob") {
    a.kind = (kind == "tap" || kind == "tapknob") ? Action::Kind::Tap : Action::Kind::Drag;
    a.knob = kind == "tapknob" || kind == "dragknob";
    a.target = target;
    // With a target given, "x" and "y" are not read at all. Without one they are required, except
    // for the knob actions, which cannot do without a target.
    if (target.empty()) {
      if (a.knob) {
        error = where + ": " + kind + " needs a \"target\" pin";
        return false;
      }
      if (!Number(m, "x", a.x, true, error, where) || !Number(m, "y", a.y, true, error, where)) return false;
    }
    if (a.kind == Action::Kind::Drag &&
        (!Number(m, "dx", a.dx, true, error, where) || !Number(m, "dy", a.dy, true, error, where)))
      return false;
  } else if (kind == "swipe") {
    a.kind = Action::Kind::Swipe;
    // A swipe keeps its end point in dx and dy, as a position and not as an offset from the start.
    if (!Number(m, "x1", a.x, true, error, where) || !Number(m, "y1", a.y, true, error, where) ||
        !Number(m, "x2", a.dx, true, error, where) || !Number(m, "y2", a.dy, true, error, where))
      return false;
  } else {
    error = where + ": unknown action " + kind;
    return false;
  }
  return true;
}

std::string OrderText(const Expectation& e, const std::vector<size_t>& order) {
  std::string s;
  for (size_t i : order) s += (s.empty() ? "" : " ") + e.moves[i].name;
  return s;
}

// "6..240" for a run of whole numbers, else the numbers one by one.
std::string ListText(const std::vector<int>& v) {
  // Two numbers are still listed singly: 6 and 7 give "6 7", while 6, 7 and 8 give "6..8". The
  // size test also keeps front() and back() away from an empty list.
  bool run = v.size() > 2;
  for (size_t i = 1; i < v.size() && run; ++i) run = v[i] == v[i - 1] + 1;
  if (run) return std::to_string(v.front()) + ".." + std::to_string(v.back());
  std::string s;
  for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}

}  // namespace

// Both ends are included, which makes 235 gaps.
std::vector<int> FullGaps() {
  std::vector<int> v;
  for (int g = kQuickestGap; g <= kSlowestGap; ++g) v.push_back(g);
  return v;
}

std::vector<int> AllPhases() {
  std::vector<int> v;
  for (int p = 0; p < kStepPhases; ++p) v.push_back(p);
  return v;
}

// `out` is reset first and filled along the way, so after a false return it may hold part of the
// file and should not be used.
bool ParseExpectation(const std::string& text, Expectation& out, std::string& error) {
  out = Expectation{};
  // The last argument turns exceptions off; malformed text comes back as a discarded value, which
  // the next test catches.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  if (!j.contains("moves") || !j["moves"].is_array() || j["moves"].empty()) {
    error = "needs a list of \"moves\"";
    return false;
  }
  // The work grows with the factorial of the move count: 7 moves make 5040 orders, and over the
  // 235 full gaps that is 1,184,400 runs for each phase.
  if (j["moves"].size() > kMaxMoves) {
    error = "has " + std::to_string(j["moves"].size()) + " moves; at most " + std::to_string(kMaxMoves) +
            " can be explored";
    return false;
  }
  std::set<std::string> names;
  for (size_t i = 0; i < j["moves"].size(); ++i) {
    Move m;
    if (!ParseMove(j["moves"][i], i, m, error)) return false;
    // Names must be unique because the "win" orders refer to moves by name alone.
    if (!names.insert(m.name).second) {
      error = "two moves are named " + m.name;
      return false;
    }
    out.moves.push_back(std::move(m));
  }
  if (!j.contains("win") || !j["win"].is_array() || j["win"].empty()) {
    error = "needs a list of \"win\" orders";
    return false;
  }
  for (const auto& w : j["win"]) {
    if (!w.is_array() || w.empty()) {
      error = "a \"win\" order must be a list of move names";
      return false;
    }
    std::vector<std::string> order;
    std::set<std::string> seen;
    for (const auto& n : w) {
      if (!n.is_string() || !names.count(n.get<std::string>())) {
        error = "a \"win\" order names no move " + (n.is_string() ? n.get<std::string>() : n.dump());
        return false;
      }
      // Each move is played once per order, so an entry naming a move twice could never match.
      if (!seen.insert(n.get<std::string>()).second) {
        error = "a \"win\" order names " + n.get<std::string>() + " twice";
        return false;
      }
      order.push_back(n.get<std::string>());
    }
    out.win.push_back(std::move(order));
  }
  if (j.contains("limit")) {
    if (!j["limit"].is_number() || !(j["limit"].get<double>() > 0) ||
        j["limit"].get<double>() > autoplay::kMaxLimitSeconds) {
      error = "\"limit\" must be seconds above 0 and at most " + std::to_string(static_cast<int>(autoplay::kMaxLimitSeconds));
      return false;
    }
    out.limitSeconds = j["limit"].get<double>();
  }
  if (j.contains("showEasterEgg")) {
    if (!j["showEasterEgg"].is_boolean()) {
      error = "\"showEasterEgg\" must be true or false";
      return false;
    }
    out.showEasterEgg = j["showEasterEgg"].get<bool>();
  }
  return true;
}

// With gap 6 and phase 2 the first move falls on frame 30 + 2 = 32. If it lasts 10 frames, the
// second starts at 32 + 10 + 6 = 48. The phase shifts the whole script and leaves the spacing
// between moves unchanged.
autoplay::Script LayOut(const Expectation& e, const std::vector<size_t>& order, int gap, int phase) {
  autoplay::Script s;
  long frame = std::max<long>(kFirstMoveFrame, gap) + phase;
  long last = frame;
  for (size_t i : order) {
    Action a = e.moves[i].action;
    a.frame = frame;
    last = frame;
    frame += a.Duration() + gap;
    s.actions.push_back(a);
  }
  // `last` is the start of the final move, so the time limit grows with the script. A final move
  // at frame 48 with a limit of 30 gives 48 / 60 + 30 = 30.8 seconds.
  s.limitSeconds = static_cast<double>(last) / 60.0 + e.limitSeconds;
  return s;
}

// An entry matches when it equals the start of the order: "a b" covers both "a b c" and "a b d".
// The size test keeps order[k] in range.
bool ExpectedToWin(const Expectation& e, const std::vector<size_t>& order) {
  for (const auto& w : e.win) {
    if (w.size() > order.size()) continue;
    bool match = true;
    for (size_t k = 0; k < w.size() && match; ++k) match = e.moves[order[k]].name == w[k];
    if (match) return true;
  }
  return false;
}

// A timeout fails either expectation. An order with no runs passes, since all_of is true for an
// empty list, so Report::Ok has to look at `error` as well.
bool OrderReport::Ok() const {
  const Outcome want = expectWin ? Outcome::Won : Outcome::Lost;
  return std::all_of(runs.begin(), runs.end(), [&](const Run& r) { return r.outcome == want; });
}

bool Report::Ok() const {
  return error.empty() && std::all_of(orders.begin(), orders.end(), [](const OrderReport& o) { return o.Ok(); });
}

Report Explore(const Options& options, const Expectation& e) {
  const auto started = std::chrono::steady_clock::now();
  Report report;
  report.level = options.replay.level;
  report.gaps = options.gaps;
  std::vector<size_t> order(e.moves.size());
  // next_permutation reaches every order only when it starts from the sorted one, so the indices
  // begin as 0, 1, 2 and so on.
  std::iota(order.begin(), order.end(), 0);
  do {
    OrderReport o;
    o.order = order;
    o.expectWin = ExpectedToWin(e, order);
    report.orders.push_back(o);
  } while (std::next_permutation(order.begin(), order.end()));

  report.phases = options.phases;
  for (const int gap : options.gaps)
    for (const int phase : options.phases) {
      // Orders that ended after their first k moves: those moves and the run.
      std::map<std::vector<size_t>, Run> ended;
      // `ended` starts empty for each gap and phase, because a result holds only for the same
      // timing.
      for (OrderReport& o : report.orders) {
        Run run;
        run.gap = gap;
        run.phase = phase;
        bool found = false;
        // Looks for a known ending under each shorter beginning of this order. k = 0 is the empty
        // beginning: a game that ended before any move started settles all later orders at this
        // timing.
        for (size_t k = 0; k < o.order.size() && !found; ++k) {
          auto it = ended.find(std::vector<size_t>(o.order.begin(), o.order.begin() + static_cast<long>(k)));
          if (it != ended.end()) {
            run = it->second;
            run.skipped = true;
            found = true;
          }
        }
        if (found) {
          ++report.skipped;
          o.runs.push_back(run);
          continue;
        }
        const levelreplay::Result r = levelreplay::Replay(options.replay, LayOut(e, o.order, gap, phase));
        // One replay error ends the whole exploration. Runs gathered so far stay in the report,
        // but `seconds` is not set.
        if (!r.error.empty()) {
          report.error = "order " + OrderText(e, o.order) + " at gap " + std::to_string(gap) + " phase " +
                         std::to_string(phase) + ": " + r.error;
          return report;
        }
        ++report.played;
        run.outcome = r.outcome;
        run.frame = r.frames;
        // If order 0 1 2 is lost after one started move, the run is stored under {0} and order 0 2
        // 1 takes it over. Timeouts are not shared, as the time limit depends on where the last
        // move falls. A run that started all its moves is not stored either, since lookups use
        // shorter beginnings only.
        if (r.outcome != Outcome::Timeout && r.actionsStarted < o.order.size())
          ended[std::vector<size_t>(o.order.begin(), o.order.begin() + static_cast<long>(r.actionsStarted))] = run;
        o.runs.push_back(run);
      }
    }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return report;
}

std::string Format(const Report& r, const Expectation& e) {
  // Up to this many runs an order's line shows each; beyond, a count and the
  // runs that ended otherwise than expected (the first of them).
  constexpr size_t kRunsShown = 12;
  constexpr size_t kFaultsShown = 16;
  std::ostringstream out;
  size_t width = 0;
  // The longest order text sets the column width to which the others are padded below.
  for (const OrderReport& o : r.orders) width = std::max(width, OrderText(e, o.order).size());
  out << r.level << ": " << e.moves.size() << " moves, " << r.orders.size() << " orders, gaps " << ListText(r.gaps);
  if (!(r.phases.size() == 1 && r.phases[0] == 0)) out << ", phases " << ListText(r.phases);
  char cost[96];
  std::snprintf(cost, sizeof cost, ": %d played, %d skipped, %.1f s (%.2f s a replay)\n", r.played, r.skipped,
                r.seconds, r.played > 0 ? r.seconds / r.played : 0.0);
  out << cost;
  int wrong = 0;
  for (const OrderReport& o : r.orders) {
    const bool ok = o.Ok();
    if (!ok) ++wrong;
    std::string text = OrderText(e, o.order);
    text.resize(width, ' ');
    out << (ok ? "  ok    " : "  FAIL  ") << text << "  " << (o.expectWin ? "win " : "lose") << " ";
    if (o.runs.size() <= kRunsShown) {
      for (const Run& run : o.runs) out << " " << autoplay::OutcomeName(run.outcome) << "@" << run.frame;
    } else {
      const Outcome want = o.expectWin ? Outcome::Won : Outcome::Lost;
      // Indexed by the numeric value of Outcome, so the printing below relies on Won, Lost and
      // Timeout being 0, 1 and 2.
      int count[3] = {0, 0, 0};
      long first = -1, last = -1;
      std::vector<const Run*> faults;
      for (const Run& run : o.runs) {
        ++count[static_cast<int>(run.outcome)];
        if (run.outcome == want) {
          // -1 means that no run has ended as expected yet; the frame range is then left out of
          // the line.
          first = first < 0 ? run.frame : std::min(first, run.frame);
          last = std::max(last, run.frame);
        } else {
          faults.push_back(&run);
        }
      }
      out << " " << o.runs.size() << " runs: " << count[0] << " won, " << count[1] << " lost, " << count[2]
          << " timeout";
      if (first >= 0) out << "; " << (o.expectWin ? "won" : "lost") << " at frames " << first << ".." << last;
      if (!faults.empty()) {
        out << "; otherwise at gap/phase";
        for (size_t k = 0; k < faults.size() && k < kFaultsShown; ++k)
          out << " " << faults[k]->gap << "/" << faults[k]->phase << " " << autoplay::OutcomeName(faults[k]->outcome)
              << "@" << faults[k]->frame;
        if (faults.size() > kFaultsShown) out << " ...";
      }
    }
    out << "\n";
  }
  // An error takes precedence over the count of wrong orders, since orders may then be missing
  // some or all of their runs.
  if (!r.error.empty())
    out << r.level << ": ERROR " << r.error << "\n";
  else if (wrong == 0)
    out << r.level << ": ok\n";
  else
    out << r.level << ": FAIL, " << wrong << " of " << r.orders.size() << " orders end otherwise than expected\n";
  return out.str();
}

}  // namespace levelexplorer
