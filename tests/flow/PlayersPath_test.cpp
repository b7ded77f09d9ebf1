// The game along a player's path: the built-in list played by the test driver
// from fresh data folders, in stretches that run at once, each in a process of
// its own: the first from the list's start through a level of every kind and
// the reward screens between them, the rest of the list after it, so that
// together they win every level once, in order. Each level is photographed at
// the same frame of its script; the first stretch's pictures are compared with
// the same levels started alone, and a few levels at their start and win with
// the pictures kept beside this test (reference/, shrunk four times). The game runs on the
// release build only (drawn in software, a sanitizer build is too slow). With
// LUMAFOX_WRITE_REFERENCES=1 the kept pictures are written anew instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Pictures.h"
#include "lumafox_paths.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameProcess;
using namespace flow_pictures;

// Far above what a run needs on a loaded machine: only a stuck run reaches it.
constexpr double kAloneWallSeconds = 300.0;
// A stretch of the list: the first, the longest, some ten minutes on an idle machine.
constexpr double kStretchWallSeconds = 3600.0;

// The kinds of level the built-in list holds; the list must meet each.
const std::vector<std::string> kKinds{"PullThePin", "Amaze",   "SpotTheDifferences", "RingBoy", "WalkPaint",
                                      "DrawShoe",   "Reflection", "CarRamp",         "Ink",     "CutAndPaint",
                                      "CarLift",    "DrawIn",  "ShipRoad"};

std::string KindOf(const std::string& level) { return level.substr(0, level.rfind('_')); }

// The folders the runs of this program made; they go when every test has
// passed, and stay behind a failure for a look at the pictures and logs.
std::vector<fs::path>& MadeFolders() {
  static std::vector<fs::path> folders;
  return folders;
}

class RemoveFoldersAfterAPass : public testing::Environment {
 public:
  void TearDown() override {
    if (!testing::UnitTest::GetInstance()->Passed()) return;
    std::error_code ec;
    for (const fs::path& dir : MadeFolders()) fs::remove_all(dir, ec);
  }
};
const auto* const kRemoveFolders = testing::AddGlobalTestEnvironment(new RemoveFoldersAfterAPass);

fs::path FreshFolder(const std::string& name) {
  static int counter = 0;
  fs::path dir = fs::temp_directory_path() /
                 ("lumafox-flow-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  MadeFolders().push_back(dir);
  return dir;
}

struct GameRun {
  int status = -1;
  std::string output;
  fs::path shots;
};

// A run of the game from a fresh data folder under the driver, taking level
// pictures, until a log line holds `until` (none: until the driver ends it);
// with a `level` it starts at that level and goes on with the list after it;
// with a `stopAt` the driver ends it once that level shows after a reward
// screen.
struct RunRequest {
  std::string until, level, stopAt;
};

class StartedRun {
 public:
  StartedRun(const RunRequest& request, double wallSeconds) : wallSeconds_(wallSeconds) {
    const fs::path dir = FreshFolder(request.level.empty() ? "list" : request.level);
    shots_ = dir / "shots";
    std::vector<std::string> args{"--headless", "--autoplay", "--data-dir", (dir / "data").string(),
                                  "--level-shots", shots_.string(), "--timeout",
                                  std::to_string(static_cast<int>(wallSeconds))};
    if (!request.until.empty()) args.insert(args.end(), {"--until", request.until});
    if (!request.level.empty()) args.insert(args.end(), {"--level", request.level});
    if (!request.stopAt.empty()) args.insert(args.end(), {"--stop-at-level", request.stopAt});
    game_ = std::make_unique<GameProcess>(args, dir / "output");
  }
  GameRun Finish() {
    GameRun run;
    run.status = game_->Wait(wallSeconds_ + 30);
    run.output = game_->Output();
    run.shots = shots_;
    return run;
  }

 private:
  double wallSeconds_;
  fs::path shots_;
  std::unique_ptr<GameProcess> game_;
};

// Runs, at most three at once.
std::vector<GameRun> PlayAll(const std::vector<RunRequest>& requests, double wallSeconds, size_t atOnce = 3) {
  std::vector<GameRun> runs;
  for (size_t first = 0; first < requests.size(); first += atOnce) {
    std::vector<StartedRun> started;
    started.reserve(atOnce);
    for (size_t i = first; i < std::min(requests.size(), first + atOnce); ++i) started.emplace_back(requests[i], wallSeconds);
    for (StartedRun& run : started) runs.push_back(run.Finish());
  }
  return runs;
}

std::string Tail(const std::string& text) { return text.substr(text.size() > 4000 ? text.size() - 4000 : 0); }

bool Load(const fs::path& file, ImageData& image) {
  std::string error;
  return platform::LoadImageFile(file, image, &error);
}

// The pictures of a run by level, in the order they were begun: the first
// picture of each level played by its solution ("NN-<Level>.png").
std::vector<std::pair<std::string, fs::path>> LevelShots(const fs::path& shots) {
  std::map<int, std::pair<std::string, fs::path>> byPlace;
  const std::regex name(R"((\d+)-([A-Za-z]+_\d+)\.png)");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(shots, ec)) {
    std::smatch m;
    const std::string file = entry.path().filename().string();
    if (std::regex_match(file, m, name)) byPlace[std::stoi(m[1])] = {m[2], entry.path()};
  }
  std::vector<std::pair<std::string, fs::path>> out;
  std::set<std::string> seen;
  for (auto& [place, shot] : byPlace)
    if (seen.insert(shot.first).second) out.push_back(shot);
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The game drawn frame by frame in software runs far too slowly with the
// sanitizers on: the runs of the game are left to the release build's tests.
bool TooSlowHere() {
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
  return true;
#else
  return false;
#endif
}

bool WritingReferences() {
  const char* v = std::getenv("LUMAFOX_WRITE_REFERENCES");
  return v && std::string(v) == "1";
}

fs::path ReferenceDir() { return fs::path(LUMAFOX_SOURCE_DIR) / "tests" / "flow" / "reference"; }

// A level's picture against the one kept in the tree (or, when writing
// references, kept now).
void CompareWithReference(const fs::path& shot, const std::string& kept) {
  SCOPED_TRACE(kept);
  ImageData picture;
  ASSERT_TRUE(Load(shot, picture)) << shot;
  const ImageData small = Shrunk(picture, 4);
  if (WritingReferences()) {
    ASSERT_TRUE(platform::WritePngFile(ReferenceDir() / kept, small));
    return;
  }
  ImageData reference;
  ASSERT_TRUE(Load(ReferenceDir() / kept, reference)) << "no kept picture " << kept;
  EXPECT_LT(ChangedShare(small, reference), 0.03) << "the picture has changed; " << shot;
  EXPECT_EQ(LosesItsColours(small, reference), "") << shot;
}

// The built-in list's levels, in order, from its configuration.
std::vector<std::string> BuiltInList() {
  std::ifstream in(fs::path(LUMAFOX_SOURCE_DIR) / "resources" / "Config" / "data.json");
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<std::string> levels;
  const size_t from = all.find("\"levelsData\"");
  if (from == std::string::npos) return levels;
  const size_t open = all.find('[', from), close = all.find(']', from);
  const std::string list = all.substr(open + 1, close - open - 1);
  const std::regex name(R"re("([^"]+)")re");
  for (std::sregex_iterator it(list.begin(), list.end(), name), end; it != end; ++it) levels.push_back((*it)[1]);
  return levels;
}

// A stretch of the list, places [from, to) counted from 0, played by a run of
// its own.
struct Stretch {
  size_t from = 0, to = 0;
};

// The list in the stretches its runs play at once: the first from the list's
// start up to the first level of the last kind met, the rest of the list split
// in `restRuns` even stretches after it.
std::vector<Stretch> Stretches(const std::vector<std::string>& list, size_t restRuns) {
  std::set<std::string> kinds;
  size_t everyKind = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (kinds.insert(KindOf(list[i])).second) everyKind = i + 1;
  std::vector<Stretch> out{{0, everyKind}};
  const size_t rest = list.size() - everyKind;
  for (size_t r = 0; r < restRuns && rest > 0; ++r) {
    const size_t from = everyKind + rest * r / restRuns, to = everyKind + rest * (r + 1) / restRuns;
    if (to > from) out.push_back({from, to});
  }
  return out;
}
constexpr size_t kRestRuns = 1;

// The levels of a run from the list's start whose pictures are compared with
// the same levels started alone: every kind's first level and the second and
// third of the list (the first is drawn before any other screen).
std::vector<std::string> ComparedLevels(const std::vector<std::string>& list, size_t to) {
  std::vector<std::string> out;
  std::set<std::string> kinds;
  for (size_t i = 1; i < std::min(to, list.size()); ++i)
    if (kinds.insert(KindOf(list[i])).second || i < 3) out.push_back(list[i]);
  return out;
}

// A stretch's run from a fresh data folder, started: from its first level
// (the list's start as it is, with no --level), until the driver ends it at
// the level after its last, or at the reward screen of the list's last level.
StartedRun StartStretch(const std::vector<std::string>& list, const Stretch& stretch) {
  RunRequest request;
  if (stretch.from > 0) request.level = list[stretch.from];
  if (stretch.to < list.size())
    request.stopAt = list[stretch.to];
  else
    request.until = "autoplay: the whole list is played";
  return StartedRun(request, kStretchWallSeconds);
}

// What every stretch's run must show: it ended as the driver ends it, with
// nobody stuck; each of its levels won once, in the list's order, each with
// its reward screen; the level after its last (if any) reached through that
// reward screen and photographed.
void ExpectTheStretchPlayedThrough(const GameRun& run, const std::vector<std::string>& list, const Stretch& stretch) {
  ASSERT_EQ(run.status, 0) << Tail(run.output);
  EXPECT_EQ(run.output.find("autoplay: stuck"), std::string::npos) << Tail(run.output);
  EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos);
  std::vector<std::string> completed;
  const std::regex line(R"(Completed Level ([A-Za-z]+_\d+))");
  for (std::sregex_iterator it(run.output.begin(), run.output.end(), line), end; it != end; ++it)
    completed.push_back((*it)[1]);
  const std::vector<std::string> expected(list.begin() + static_cast<long>(stretch.from),
                                          list.begin() + static_cast<long>(stretch.to));
  EXPECT_EQ(completed, expected) << "every level of the stretch won once, in the list's order";
  EXPECT_EQ(Count(run.output, "autoplay: the reward "), expected.size()) << "one reward screen a level";
  if (stretch.to < list.size()) {
    const std::string next = list[stretch.to];
    EXPECT_NE(run.output.find("autoplay: the run ends at " + next + ","), std::string::npos) << Tail(run.output);
    // Its picture, of its solution or of its wrong moves, whichever it began with.
    const std::regex picture(R"(\d+-)" + next + R"((-wrong)?\.png)");
    bool shown = false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(run.shots, ec))
      shown = shown || std::regex_match(entry.path().filename().string(), picture);
    EXPECT_TRUE(shown) << "the level after the stretch shows after its last reward screen: " << run.shots;
  } else {
    EXPECT_NE(run.output.find("autoplay: the whole list is played"), std::string::npos) << Tail(run.output);
  }
}

// The list's stretches start at its first level, follow one another without a
// gap or an overlap up to its end, and the first meets every kind.
TEST(PlayersPath, TheStretchesCoverTheWholeListOnceAndTheFirstMeetsEveryKind) {
  const std::vector<std::string> list = BuiltInList();
  ASSERT_GT(list.size(), 20u);
  const std::vector<Stretch> stretches = Stretches(list, kRestRuns);
  ASSERT_EQ(stretches.size(), 1 + kRestRuns);
  size_t next = 0;
  for (const Stretch& s : stretches) {
    EXPECT_EQ(s.from, next);
    EXPECT_GT(s.to, s.from);
    next = s.to;
  }
  EXPECT_EQ(next, list.size());
  std::set<std::string> kinds;
  for (size_t i = 0; i < stretches[0].to; ++i) kinds.insert(KindOf(list[i]));
  for (const std::string& kind : kKinds) EXPECT_TRUE(kinds.count(kind)) << kind << " is not met by the first stretch";
  EXPECT_GE(stretches[0].to, 3u) << "at least two reward screens before the first stretch ends";
  // A list of three kinds, one level each after the first two: the first
  // stretch ends after the third kind's first level, the rest follows.
  const std::vector<std::string> small{"A_1", "A_2", "B_1", "A_3", "C_1", "B_2", "C_2", "A_4"};
  const std::vector<Stretch> split = Stretches(small, 2);
  ASSERT_EQ(split.size(), 3u);
  EXPECT_EQ(split[0].from, 0u);
  EXPECT_EQ(split[0].to, 5u);
  EXPECT_EQ(split[1].from, 5u);
  EXPECT_EQ(split[1].to, 6u);
  EXPECT_EQ(split[2].from, 6u);
  EXPECT_EQ(split[2].to, 8u);
  EXPECT_EQ(ComparedLevels(small, 5), (std::vector<std::string>{"A_2", "B_1", "C_1"}));
}

// The list from its start in one process, as a player meets it: every level
// won in order with the reward screens, the gifts and the prompts between
// them, through the first level of every kind, up to the level after it; and
// every kind drawn there as when its level is started alone (nothing the
// reward screen or the home room leaves behind changes how a later level is
// drawn). The levels started alone run beside it.
TEST(PlayersPath, TheListFromItsStartPlaysThroughEveryKindAndLooksAsWhenStartedAlone) {
  if (TooSlowHere()) GTEST_SKIP() << "the release build plays the list";
  const std::vector<std::string> list = BuiltInList();
  ASSERT_GT(list.size(), 20u);
  const Stretch stretch = Stretches(list, kRestRuns).front();
  StartedRun started = StartStretch(list, stretch);
  const std::vector<std::string> compared = ComparedLevels(list, stretch.to);
  std::vector<RunRequest> requests;
  for (const std::string& level : compared) requests.push_back({"shot of " + level + " in", level, ""});
  // One at a time beside the list's run, which takes far longer.
  const std::vector<GameRun> alone = PlayAll(requests, kAloneWallSeconds, 1);
  const GameRun loop = started.Finish();
  ExpectTheStretchPlayedThrough(loop, list, stretch);
  // The gift bar fills along the way and its gift is won through a video.
  EXPECT_NE(loop.output.find("autoplay: tapped the gift's video button"), std::string::npos);

  std::map<std::string, fs::path> shots;
  for (const auto& [level, file] : LevelShots(loop.shots)) shots[level] = file;
  std::set<std::string> kinds;
  for (const auto& [level, file] : shots) kinds.insert(KindOf(level));
  for (const std::string& kind : kKinds) EXPECT_TRUE(kinds.count(kind)) << kind << " never met";
  for (size_t i = 0; i < compared.size(); ++i) {
    const std::string& level = compared[i];
    SCOPED_TRACE(level);
    ASSERT_EQ(alone[i].status, 0) << Tail(alone[i].output);
    ASSERT_TRUE(shots.count(level)) << "no picture of " << level << " in " << loop.shots;
    ImageData there, here;
    ASSERT_TRUE(Load(alone[i].shots / ("01-" + level + ".png"), there));
    ASSERT_TRUE(Load(shots[level], here)) << shots[level];
    // The HUD's level number, and the backdrop colour that goes with it,
    // differ from the same level started alone (as level 1); its models are
    // drawn in the same colours: none turned black, no colour washed over all.
    EXPECT_EQ(LosesItsColours(here, there), "") << shots[level] << " against " << alone[i].shots;
  }
}

// The rest of the list after the first stretch, in runs of their own from
// fresh data folders, each from its first level: together with the first,
// every level of the list is won once, in order, up to the reward screen of
// the last, where the run ends.
TEST(PlayersPath, TheRestOfTheListPlaysThroughToItsLastRewardScreen) {
  if (TooSlowHere()) GTEST_SKIP() << "the release build plays the list";
  const std::vector<std::string> list = BuiltInList();
  ASSERT_GT(list.size(), 20u);
  const std::vector<Stretch> stretches = Stretches(list, kRestRuns);
  std::vector<StartedRun> started;
  started.reserve(stretches.size());
  for (size_t i = 1; i < stretches.size(); ++i) started.push_back(StartStretch(list, stretches[i]));
  for (size_t i = 1; i < stretches.size(); ++i) {
    SCOPED_TRACE("from " + list[stretches[i].from]);
    ExpectTheStretchPlayedThrough(started[i - 1].Finish(), list, stretches[i]);
  }
}

// A few levels of several kinds at their start and a while after their win,
// each started alone, against the pictures kept in the tree.
TEST(PlayersPath, LevelsStartedAloneMatchTheKeptPictures) {
  if (TooSlowHere()) GTEST_SKIP() << "the release build plays the levels";
  // Not a pin level: those draw their backdrop's colour at random.
  const std::vector<std::string> levels{"Amaze_1", "CarRamp_1", "Ink_1"};
  std::vector<RunRequest> requests;
  for (const std::string& level : levels) requests.push_back({"shot of " + level + "-won in", level});
  const std::vector<GameRun> alone = PlayAll(requests, kAloneWallSeconds);
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i]);
    ASSERT_EQ(alone[i].status, 0) << Tail(alone[i].output);
    CompareWithReference(alone[i].shots / ("01-" + levels[i] + ".png"), levels[i] + "-start.png");
    // The car's win run differs from one run to the next; its start does not.
    if (levels[i] != "CarRamp_1")
      CompareWithReference(alone[i].shots / ("01-" + levels[i] + "-won.png"), levels[i] + "-won.png");
  }
}

// The check for a picture gone one colour: a coloured screen passes, the
// same screen with its coloured shapes turned black, or washed over with one
// colour, does not.
TEST(PlayersPath, APictureGoneOneColourIsRefused) {
  ImageData colourful;
  colourful.width = 60;
  colourful.height = 100;
  colourful.pixels.assign(6000, Color32{240, 240, 245, 255});
  const Color32 shapes[] = {{220, 60, 60, 255}, {60, 160, 230, 255}, {250, 200, 40, 255}, {90, 200, 90, 255}};
  for (int i = 0; i < 4; ++i)
    for (int y = 10 + i * 22; y < 28 + i * 22; ++y)
      for (int x = 8; x < 52; ++x) colourful.pixels[static_cast<size_t>(y) * 60 + x] = shapes[i];
  ImageData black = colourful, washed = colourful;
  for (size_t i = 0; i < black.pixels.size(); ++i)
    if (colourful.pixels[i].r != 240) black.pixels[i] = Color32{8, 8, 10, 255};
  for (Color32& c : washed.pixels) c = Color32{30, 40, 70, 255};
  struct Case {
    const char* what;
    const ImageData& picture;
    bool refused;
  } cases[] = {{"the same colours", colourful, false}, {"shapes drawn black", black, true}, {"one colour", washed, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(!LosesItsColours(c.picture, colourful).empty(), c.refused) << LosesItsColours(c.picture, colourful);
  }
  EXPECT_LT(ChangedShare(colourful, colourful), 1e-9);
  EXPECT_GT(ChangedShare(black, colourful), 0.5);
}

}  // namespace
