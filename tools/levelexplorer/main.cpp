// level-explorer --level NAME [--orders FILE] [--sweep full|ci] [--gaps G1,G2,...]
//                [--phases P1,P2,...] [--resources DIR] [--show-easter-egg]
// Plays every order of the level's moves at each gap and each phase of the first
// move (0 to 5 frames later; phase 0 only unless asked), and prints a line per order
// and a verdict. Exits 0 when every order ends as its expectation file says, 1 when
// one does not, 3 when the level or the file cannot be used. Without --orders the
// file is "Scenes/<Level>.orders.json" in the resources folder.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "LevelExplorer.h"
#include "lumafox_paths.h"

namespace {

int Usage(const std::string& why) {
  std::cerr << "level-explorer: " << why << "\n"
            << "usage: level-explorer --level NAME [--orders FILE] [--sweep full|ci] [--gaps G1,G2,...]\n"
               "                      [--phases P1,P2,...] [--resources DIR] [--show-easter-egg]\n";
  return 3;
}

bool ParseList(const std::string& text, long most, std::vector<int>& out) {
  out.clear();
  std::stringstream ss(text);
  for (std::string item; std::getline(ss, item, ',');) {
    char* end = nullptr;
    const long g = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || g < 0 || g > most) return false;
    out.push_back(static_cast<int>(g));
  }
  return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  levelexplorer::Options options;
  std::string ordersPath;
  bool eggFlag = false;
  bool phasesGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--show-easter-egg") {
      eggFlag = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(a == "--level" || a == "--orders" || a == "--sweep" || a == "--gaps" || a == "--phases" ||
                                            a == "--resources"
                                        ? a + " needs a value"
                                        : "unknown argument " + a);
    const std::string v = argv[++i];
    if (a == "--level") options.replay.level = v;
    else if (a == "--orders") ordersPath = v;
    else if (a == "--resources") options.replay.resourcesDir = v;
    else if (a == "--sweep") {
      if (v == "full") options.gaps = levelexplorer::FullGaps();
      else if (v == "ci") options.gaps = levelexplorer::kCiGaps;
      else return Usage("--sweep is full or ci");
      if (!phasesGiven) options.phases = levelexplorer::AllPhases();
    } else if (a == "--gaps") {
      if (!ParseList(v, autoplay::kMaxFrame, options.gaps)) return Usage("--gaps needs frame counts from 0 to " + std::to_string(autoplay::kMaxFrame) + ", comma-separated");
    } else if (a == "--phases") {
      if (!ParseList(v, levelexplorer::kStepPhases - 1, options.phases))
        return Usage("--phases needs frame counts from 0 to " + std::to_string(levelexplorer::kStepPhases - 1) + ", comma-separated");
      phasesGiven = true;
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (options.replay.level.empty()) return Usage("--level is required");
  if (ordersPath.empty()) {
    std::string dir = options.replay.resourcesDir;
    if (dir.empty())
      if (const char* env = std::getenv("LUMAFOX_RESOURCES")) dir = env;
    if (dir.empty()) dir = LUMAFOX_BUILD_RESOURCES;
    ordersPath = dir + "/Scenes/" + options.replay.level + ".orders.json";
  }
  std::ifstream in(ordersPath);
  if (!in) {
    std::cerr << "level-explorer: cannot read " << ordersPath << "\n";
    return 3;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  levelexplorer::Expectation e;
  std::string error;
  if (!levelexplorer::ParseExpectation(ss.str(), e, error)) {
    std::cerr << "level-explorer: " << ordersPath << ": " << error << "\n";
    return 3;
  }
  options.replay.showEasterEgg = e.showEasterEgg || eggFlag;
  const levelexplorer::Report r = levelexplorer::Explore(options, e);
  std::cout << levelexplorer::Format(r, e) << std::flush;
  if (!r.error.empty()) return 3;
  return r.Ok() ? 0 : 1;
}
