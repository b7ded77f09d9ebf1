#pragma once
// The game binary's command line: the options, their parsing and the --help
// text, and the start-up fixes that make the path options absolute.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CommandLine {

// The default step of deterministic runs.
constexpr float kDefaultFixedDt = 1.0f / 60.0f;
// The random source's seed of a headless run given no --seed, so that the run
// repeats itself: the same picks (colours, icons, phrases) every time.
constexpr uint64_t kHeadlessSeed = 1;

// Exit codes of the binary besides the game's own (Application::Quit(code)).
constexpr int kExitBadArguments = 2;
constexpr int kExitNoScene = 3;
constexpr int kExitNoScreenshot = 4;
constexpr int kExitNotReached = 5;  // --timeout passed, or a limit came before --until's line

struct Options {
  bool help = false;
  bool headless = false;
  bool autoplay = false;
  bool audioDevice = false;  // headless: play through the audio device all the same (a window always does)
  std::optional<long> frames;
  std::optional<double> seconds;
  // Set: every frame advances this much game time. Unset: headless runs step
  // kDefaultFixedDt, a window follows the wall clock.
  std::optional<float> fixedDt;
  std::string dataDir;
  std::string scene;  // a bare scene, nothing booted
  std::string level;  // the whole game, starting at this level
  std::string logFile;
  std::string resources;
  std::string screenshot;
  std::optional<long> screenshotFrame;
  std::string levelShots;         // with --autoplay: a picture of every level begun, written here
  std::string stopAtLevel;        // with --autoplay: end the run once this level shows after a reward screen
  std::string until;              // end the run once a log line holds this text
  std::string view;               // a view ("UI/Views/...") pushed once start-up has finished
  std::optional<double> timeout;  // wall-clock seconds before the run gives up
  std::optional<uint64_t> seed;   // the random source's seed; unset: kHeadlessSeed headless, the clock in a window

  // The random source's seed: --seed's, else kHeadlessSeed for a headless run,
  // else none (the engine seeds from the clock).
  std::optional<uint64_t> SeedFor(bool headlessRun) const {
    if (seed) return seed;
    if (headlessRun) return kHeadlessSeed;
    return std::nullopt;
  }

  // The step of a deterministic run, or none when the wall clock paces the game.
  std::optional<float> StepFor(bool windowed) const {
    if (fixedDt) return fixedDt;
    if (windowed) return std::nullopt;
    return kDefaultFixedDt;
  }
};

struct ParseResult {
  Options options;
  std::string error;  // empty on success
};

// `args` without the program name.
ParseResult Parse(const std::vector<std::string>& args);

// What --help prints: every option, what it does and what it expects.
void PrintUsage(std::ostream& out);

// `path` made absolute against `cwd` (empty stays empty).
std::string Absolute(const std::string& path, const std::filesystem::path& cwd);

// Makes --resources, --data-dir, --log-file and --screenshot absolute against
// `cwd`; without --resources, a relative `resourcesEnv` (LUMAFOX_RESOURCES) is
// made absolute and returned, so the caller can put it back in the environment.
std::string MakePathsAbsolute(Options& options, const std::filesystem::path& cwd, const char* resourcesEnv);

// The level list of a run started with --level: `level` first, then the
// entries after it in `list` (the whole of `list` when it lacks `level`).
std::vector<std::string> LevelListFrom(const std::string& level, const std::vector<std::string>& list);

}  // namespace CommandLine
