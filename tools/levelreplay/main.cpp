// level-replay --level NAME --script FILE [--limit SECONDS] [--resources DIR]
//              [--screenshot PATH --screenshot-frame N] [--show-easter-egg] [--seed N] [--verbose]
// --seed gives the engine's random numbers another start (a shuffled opening,
// a random pick), so one script can be tried against other draws.
// Prints "won", "lost" or "timeout" and exits 0, 1 or 2; 3 when the level or
// the script cannot be used.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "LevelReplay.h"

// Reads the options first, then the script, and calls Replay only when both are usable. The
// outcome word goes to standard output and the messages written here go to standard error, so a
// caller can read the result alone.
int main(int argc, char** argv) {
  levelreplay::Options options;
  std::string scriptPath;
  // Stands for "not given": an accepted --limit is above 0, so the later test can tell the two
  // apart.
  double limit = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop does not
    // read it again as an option. A negative number therefore reaches the range checks below.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "level-replay: " << a << " needs a value\n";
        std::exit(3);
      }
      return argv[++i];
    };
    if (a == "--level") options.level = value();
    else if (a == "--script") scriptPath = value();
    else if (a == "--limit") {
      const std::string v = value();
      char* end = nullptr;
      limit = std::strtod(v.c_str(), &end);
      // Text left after the number, as in "12s", stops end before the terminator and is refused.
      // Writing !(limit > 0) instead of limit <= 0 also refuses "nan", which strtod accepts and
      // which compares false with everything.
      if (v.empty() || *end != '\0' || !(limit > 0) || limit > autoplay::kMaxLimitSeconds) {
        std::cerr << "level-replay: --limit needs seconds above 0 and at most " << autoplay::kMaxLimitSeconds << "\n";
        return 3;
      }
    }
    else if (a == "--resources") options.resourcesDir = value();
    else if (a == "--data-dir") options.dataDir = value();
    else if (a == "--screenshot") options.screenshot = value();
    else if (a == "--screenshot-frame") {
      const std::string v = value();
      char* end = nullptr;
      options.screenshotFrame = std::strtol(v.c_str(), &end, 10);
      // The lowest frame is 1 because Replay compares this value with its zero-based index plus
      // one.
      if (v.empty() || *end != '\0' || options.screenshotFrame < 1 || options.screenshotFrame > autoplay::kMaxFrame) {
        std::cerr << "level-replay: --screenshot-frame needs a frame from 1 to " << autoplay::kMaxFrame << "\n";
        return 3;
      }
    }
    else if (a == "--show-easter-egg") options.showEasterEgg = true;
    else if (a == "--seed") {
      const std::string v = value();
      char* end = nullptr;
      const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
      // strtoull takes a minus sign and wraps, turning "-1" into 18446744073709551615, hence the
      // look at the first character. Zero is refused because Replay would swap it for the default
      // seed.
      if (v.empty() || *end != '\0' || seed == 0 || v[0] == '-') {
        std::cerr << "level-replay: --seed needs a whole number above 0\n";
        return 3;
      }
      options.seed = seed;
    }
    else if (a == "--verbose") options.verbose = true;
    else {
      std::cerr << "level-replay: unknown argument " << a << "\n"
                << "usage: level-replay --level NAME --script FILE [--limit SECONDS] [--resources DIR]\n"
                   "                    [--screenshot PATH --screenshot-frame N] [--show-easter-egg] [--seed N]\n"
                   "                    [--verbose]\n";
      return 3;
    }
  }
  if (options.level.empty()) {
    std::cerr << "level-replay: --level is required\n";
    return 3;
  }
  levelreplay::Script script;
  // Without --script no file is opened and the default-constructed Script is played.
  if (!scriptPath.empty()) {
    std::ifstream in(scriptPath);
    if (!in) {
      std::cerr << "level-replay: cannot read " << scriptPath << "\n";
      return 3;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (!levelreplay::ParseScript(ss.str(), script, error)) {
      std::cerr << "level-replay: " << scriptPath << ": " << error << "\n";
      return 3;
    }
  }
  // Comes after parsing, so the command line wins over the script's own limit: --limit 5 gives 300
  // frames whatever the file says.
  if (limit > 0) script.limitSeconds = limit;
  // A screenshot without a frame number is taken at frame 60, one second into the game.
  if (!options.screenshot.empty() && options.screenshotFrame < 1) options.screenshotFrame = 60;
  levelreplay::Result r = levelreplay::Replay(options, script);
  // Must come before the outcome is read: a failed replay still holds Timeout and would otherwise
  // exit with 2.
  if (!r.error.empty()) {
    std::cerr << "level-replay: " << r.error << "\n";
    return 3;
  }
  std::cout << levelreplay::OutcomeName(r.outcome) << "\n";
  switch (r.outcome) {
    case levelreplay::Outcome::Won: return 0;
    case levelreplay::Outcome::Lost: return 1;
    case levelreplay::Outcome::Timeout: return 2;
  }
  return 2;
}
