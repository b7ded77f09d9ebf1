#pragma once
// Replays a small input script on one level: loads the level on its own, begins
// its game, turns the script's pointer actions into injected pointer samples at
// their frames, and steps until the game ends or the time limit passes.
// The script format is described in app/autoplay/ReplayScript.h.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/ReplayScript.h"

namespace levelreplay {

using autoplay::Action;
using autoplay::Outcome;
using autoplay::OutcomeName;
using autoplay::ParseAction;
using autoplay::ParseScript;
using autoplay::Script;

struct Options {
  std::string level;
  std::string resourcesDir;  // empty: the engine's default
  std::string dataDir;       // empty: a fresh temporary folder, removed afterwards
  std::string screenshot;    // a PNG path, taken at screenshotFrame (needs offscreen GL)
  long screenshotFrame = -1;
  bool verbose = false;
  bool showEasterEgg = false;  // the game configuration's flag that shows the hidden eggs
  uint64_t seed = 20261218;     // the engine's random seed: the same play every run unless changed
};

struct Result {
  Outcome outcome = Outcome::Timeout;
  long frames = 0;        // frames stepped after the begin
  size_t actionsStarted = 0;  // actions whose press came before the end
  std::string error;      // set when the level could not be played at all
};

Result Replay(const Options& options, const Script& script);

// A folder removed with everything in it when the guard goes away.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace levelreplay
