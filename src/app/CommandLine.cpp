/*
 * Turns the program's arguments into a set of options, or into one error text at the first thing
 * wrong. Parsing only fills in values and checks them; it touches no files and starts nothing.
 * Making the paths absolute is a separate step on the parsed options, which takes the current
 * folder and the environment's value as parameters instead of reading them itself. Another helper
 * works out the order of levels to play from a chosen first level. An empty string stands for an
 * option that was not given throughout, and the checks and path handling rely on that.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace CommandLine {

namespace {

// Accepts the text only if strtod consumes all of it and the result is finite: "1e3" gives 1000,
// while "12x", "inf" and an overflowing "1e999" are refused. On failure out may already have been
// overwritten, so callers must look at it only after true.
bool ParseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

}  // namespace

// Expects the arguments without the program's name, since anything not recognised is an error. A
// repeated option keeps its last value. --help only sets its flag and parsing goes on, so a bad
// argument after it still gives an error.
ParseResult Parse(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Returns a copy of the result with the error set. Its options still hold whatever was read
  // before the failure, so a caller has to check the error first.
  auto fail = [&](std::string text) {
    r.error = std::move(text);
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasNext = i + 1 < args.size();
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--audio-device") {
      o.audioDevice = true;
    } else if (a == "--fixed-dt") {
      // The step is optional: a following number is taken as the step.
      double d = 0;
      // The next argument is consumed only if it is a number: in "--fixed-dt --autoplay" the
      // second word stays for the next round and the default step is used. A number out of range,
      // such as 2, is an error and does not fall back to the default.
      if (hasNext && ParseNumber(args[i + 1], d)) {
        ++i;
        if (d <= 0 || d > 1) return fail("--fixed-dt needs a step between 0 and 1 second");
        o.fixedDt = static_cast<float>(d);
      } else {
        o.fixedDt = kDefaultFixedDt;
      }
    } else if (a == "--frames" || a == "--seconds" || a == "--screenshot-frame" || a == "--timeout") {
      double d = 0;
      // The number is checked before the index moves past it. Zero is refused along with
      // negatives.
      if (!hasNext || !ParseNumber(args[i + 1], d) || d <= 0) return fail(a + " needs a positive number");
      ++i;
      // Frame counts are rounded up, so 0.5 becomes 1 and never 0; seconds and timeouts keep their
      // fractions.
      if (a == "--frames") o.frames = static_cast<long>(std::ceil(d));
      if (a == "--seconds") o.seconds = d;
      if (a == "--screenshot-frame") o.screenshotFrame = static_cast<long>(std::ceil(d));
      if (a == "--timeout") o.timeout = d;
    } else if (a == "--seed") {
      double d = 0;
      // The number is read as a double, which holds every whole number up to this limit of 2^53
      // exactly. The comparison with floor refuses fractions such as 1.5.
      if (!hasNext || !ParseNumber(args[i + 1], d) || d < 1 || d > 9007199254740992.0 || d != std::floor(d))
        return fail("--seed needs a whole number from 1");
      ++i;
      o.seed = static_cast<uint64_t>(d);
    } else if (a == "--data-dir" || a == "--scene" || a == "--level" || a == "--log-file" || a == "--resources" ||
               a == "--screenshot" || a == "--until" || a == "--view" || a == "--level-shots" ||
               a == "--stop-at-level") {
      // An empty value is refused because the checks below, and the path handling, read an empty
      // string as "not given".
      if (!hasNext || args[i + 1].empty()) return fail(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--data-dir") o.dataDir = v;
      if (a == "--scene") o.scene = v;
      if (a == "--level") o.level = v;
      if (a == "--log-file") o.logFile = v;
      if (a == "--resources") o.resources = v;
      if (a == "--screenshot") o.screenshot = v;
      if (a == "--until") o.until = v;
      if (a == "--view") o.view = v;
      if (a == "--level-shots") o.levelShots = v;
      if (a == "--stop-at-level") o.stopAtLevel = v;
    } else {
      return fail("unknown argument " + a);
    }
  }
  // Rules between options wait until all arguments are read, so the order in which they were typed
  // does not matter.
  if (!o.scene.empty() && !o.level.empty()) return fail("--scene and --level cannot be combined");
  if (o.screenshotFrame && o.screenshot.empty()) return fail("--screenshot-frame needs --screenshot");
  if (!o.levelShots.empty() && !o.autoplay) return fail("--level-shots needs --autoplay");
  if (!o.stopAtLevel.empty() && !o.autoplay) return fail("--stop-at-level needs --autoplay");
  // Without --level the two cannot be equal, because the stop level is known to be non-empty here.
  if (!o.stopAtLevel.empty() && o.stopAtLevel == o.level)
    return fail("--stop-at-level needs a level after --level's, not the same one");
  if (!o.view.empty() && !o.scene.empty()) return fail("--view needs the whole game, not --scene");
  return r;
}

// The text is written by hand: option names, the default step and the exit codes are not taken
// from the code, so a change to any of them has to be repeated here.
void PrintUsage(std::ostream& out) {
  out << "usage: lumafox-game [OPTION]...\n"
         "Starts the game: the boot scene (splash, start-up, then the level loop), in a\n"
         "window when there is a display, headless otherwise.\n"
         "\n"
         "What to start\n"
         "  --level NAME          the whole game (start-up, HUD, level loop) starting at the\n"
         "                        level scene NAME, then the build's levels after it\n"
         "  --scene NAME          only the scene NAME, nothing booted (tools, demos, tests)\n"
         "  --view PATH           once start-up has finished, open the view PATH (for\n"
         "                        example UI/Views/SettingView) over the level; the\n"
         "                        rating prompt goes on the overlay layer, others on the\n"
         "                        foreground (for looking at a screen with --screenshot)\n"
         "\n"
         "How to run\n"
         "  --headless            no window and no audio device; game time advances a\n"
         "                        fixed step per frame, so a run is deterministic\n"
         "  --audio-device        play through the audio device also when headless (a\n"
         "                        window always does); SDL_AUDIODRIVER=dummy plays\n"
         "                        silently, to see what sounds cost\n"
         "  --autoplay            the test driver plays for the player: answers the age\n"
         "                        gate, plays each level's recorded solution, takes the\n"
         "                        reward screen and closes prompts (headless only); the\n"
         "                        first try of every fourth level with recorded wrong\n"
         "                        moves plays those, is lost, and the retry wins\n"
         "  --stop-at-level NAME  with --autoplay, end the run (exit 0) once the level\n"
         "                        NAME, begun after the reward screen of the level\n"
         "                        before it, shows (after its picture, with\n"
         "                        --level-shots): a stretch of the list, with --level\n"
         "                        for its first level\n"
         "  --seed N              seed the random source (picks of colours, icons,\n"
         "                        phrases) with N; headless runs use 1 unless told, a\n"
         "                        window the clock\n"
         "  --fixed-dt [DT]       every frame advances DT seconds of game time (default\n"
         "                        1/60), also in a window; without it a window follows\n"
         "                        the wall clock (frames capped at 0.1 s)\n"
         "\n"
         "When to stop (the first limit reached ends the run)\n"
         "  --frames N            after N frames\n"
         "  --seconds S           after S seconds of game time\n"
         "  --until TEXT          at the end of the first frame that logged a line holding\n"
         "                        TEXT; a run that stops before it exits with 5\n"
         "  --timeout S           after S seconds of wall-clock time, exit 5\n"
         "\n"
         "Files (relative paths are taken from the current folder)\n"
         "  --data-dir DIR        the writable data folder (progress, preferences, caches);\n"
         "                        default $XDG_DATA_HOME/lumafox-game\n"
         "  --resources DIR       the read-only resources; default $LUMAFOX_RESOURCES,\n"
         "                        else the build tree's copy\n"
         "  --log-file PATH       also append every log line to PATH\n"
         "  --screenshot PATH     write a PNG of the last frame (or of --screenshot-frame)\n"
         "  --screenshot-frame N  the frame the screenshot is taken of\n"
         "  --level-shots DIR     with --autoplay, a PNG of every level the driver plays,\n"
         "                        at the same moment of its script (NN-<Level>.png, NN its\n"
         "                        place in the run), and of its win (NN-<Level>-won.png)\n"
         "  -h, --help            this text\n"
         "\n"
         "Exit codes: 0 done; 2 bad arguments; 3 no such scene; 4 no screenshot possible;\n"
         "5 --until's line not reached or --timeout passed; any other code is the game's own\n"
         "(broken start-up content ends the game with an error code).\n";
}

// An empty path stays empty; joined to the folder it would turn "not given" into the folder
// itself. The clean-up works on the text alone, so the path need not exist and symbolic links are
// not followed: "../b/x.png" from /run/game becomes /run/b/x.png.
std::string Absolute(const std::string& path, const std::filesystem::path& cwd) {
  if (path.empty()) return path;
  std::filesystem::path p(path);
  if (p.is_relative()) p = cwd / p;
  return p.lexically_normal().string();
}

// Rewrites the options' paths in place. The return value is the resources folder from the
// environment, made absolute, and is empty when --resources was given or the variable is unset or
// empty.
std::string MakePathsAbsolute(Options& o, const std::filesystem::path& cwd, const char* resourcesEnv) {
  // A new option that holds a path must be added to this list, or it stays relative. Scene, level
  // and view are names and are left alone.
  for (std::string* path : {&o.resources, &o.dataDir, &o.logFile, &o.screenshot, &o.levelShots}) *path = Absolute(*path, cwd);
  if (!o.resources.empty() || !resourcesEnv || !*resourcesEnv) return {};
  return Absolute(resourcesEnv, cwd);
}

// The chosen level comes first even when the list does not hold it. With the list A, B, C, D,
// starting at B gives B, C, D, and starting at X gives X, A, B, C, D.
std::vector<std::string> LevelListFrom(const std::string& level, const std::vector<std::string>& list) {
  std::vector<std::string> out{level};
  auto at = std::find(list.begin(), list.end(), level);
  // Starts just after the level's first place in the list, or at the beginning if it is not there.
  // Later repeats of the level are dropped, so A, B, C, B from B gives B, C; repeats of other
  // levels stay.
  for (auto it = at == list.end() ? list.begin() : at + 1; it != list.end(); ++it)
    if (*it != level) out.push_back(*it);
  return out;
}

}  // namespace CommandLine
