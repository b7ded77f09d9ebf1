// The game along a player's path, in one process: the built-in list played
// by the test driver from a fresh data folder, through a level of every kind
// and the reward screens between them, each level photographed at the same
// frame of its script; each picture is compared with the same level started
// alone, and a few levels at their start and win with the pictures kept
// beside this test (reference/, shrunk four times). The game runs on the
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
// The whole list: some three minutes on an idle machine.
constexpr double kWholeListWallSeconds = 3600.0;

// The kinds of level the built-in list holds; the list must meet each.
const std::vector<std::string> kKinds{"PullThePin", "Amaze",   "SpotTheDifferences", "RingBoy", "WalkPaint",
                                      "DrawShoe",   "Reflection", "CarRamp",         "Ink",     "CutAndPaint",
                                      "CarLift",    "DrawIn",  "ShipRoad"};

std::string KindOf(const std::string& level) { return level.substr(0, level.rfind('_')); }

fs::path FreshFolder(const std::string& name) {
  static int counter = 0;
  fs::path dir = fs::temp_directory_path() /
                 ("lumafox-flow-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct GameRun {
  int status = -1;
  std::string output;
  fs::path shots;
};

// Runs of the game from fresh data folders under the driver, taking level
// pictures, each until a log line holds its `until`; a run with a `level`
// starts at that level. At most three run at once.
struct RunRequest {
  std::string until, level;
};
std::vector<GameRun> PlayAll(const std::vector<RunRequest>& requests, double wallSeconds) {
  std::vector<GameRun> runs(requests.size());
  constexpr size_t kAtOnce = 3;
  for (size_t first = 0; first < requests.size(); first += kAtOnce) {
    std::vector<std::unique_ptr<GameProcess>> games;
    std::vector<fs::path> outputs;
    for (size_t i = first; i < std::min(requests.size(), first + kAtOnce); ++i) {
      const fs::path dir = FreshFolder(requests[i].level.empty() ? "loop" : requests[i].level);
      runs[i].shots = dir / "shots";
      std::vector<std::string> args{"--headless", "--autoplay", "--data-dir", (dir / "data").string(),
                                    "--level-shots", runs[i].shots.string(), "--until", requests[i].until,
                                    "--timeout", std::to_string(static_cast<int>(wallSeconds))};
      if (!requests[i].level.empty()) args.insert(args.end(), {"--level", requests[i].level});
      games.push_back(std::make_unique<GameProcess>(args, dir / "output"));
    }
    for (size_t i = first; i < first + games.size(); ++i) {
      runs[i].status = games[i - first]->Wait(wallSeconds + 30);
      runs[i].output = games[i - first]->Output();
    }
  }
  return runs;
}

GameRun Play(const std::string& until, const std::string& level, double wallSeconds) {
  return PlayAll({{until, level}}, wallSeconds)[0];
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

// Every kind's first level in the run's pictures, and the levels of the first
// kind up to the fifth of the list, each against the same level started alone:
// nothing the reward screen or the home room leaves behind changes how a later
// level is drawn.
void ExpectEveryKindLooksAsWhenStartedAlone(const GameRun& loop) {
  const auto shots = LevelShots(loop.shots);
  std::set<std::string> kinds;
  for (const auto& [level, file] : shots) kinds.insert(KindOf(level));
  for (const std::string& kind : kKinds) EXPECT_TRUE(kinds.count(kind)) << kind << " never met";

  std::vector<std::pair<std::string, fs::path>> compared;
  std::set<std::string> kindsCompared;
  for (size_t i = 1; i < shots.size(); ++i)  // the run's first level is drawn before any other screen
    if (kindsCompared.insert(KindOf(shots[i].first)).second || i < 3) compared.push_back(shots[i]);
  std::vector<RunRequest> requests;
  for (const auto& [level, file] : compared) requests.push_back({"shot of " + level + " in", level});
  const std::vector<GameRun> alone = PlayAll(requests, kAloneWallSeconds);
  for (size_t i = 0; i < compared.size(); ++i) {
    const auto& [level, file] = compared[i];
    SCOPED_TRACE(level);
    ASSERT_EQ(alone[i].status, 0) << Tail(alone[i].output);
    ImageData there, here;
    ASSERT_TRUE(Load(alone[i].shots / ("01-" + level + ".png"), there));
    ASSERT_TRUE(Load(file, here)) << file;
    // The HUD's level number, and the backdrop colour that goes with it,
    // differ from the same level started alone (as level 1); its models are
    // drawn in the same colours: none turned black, no colour washed over all.
    EXPECT_EQ(LosesItsColours(here, there), "") << file << " against " << alone[i].shots;
  }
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

// The whole built-in list in one process, as a player meets it: every level
// won in order with the reward screens, the gifts and the prompts between
// them, up to the reward screen of the last level, where the run ends; and
// every kind drawn there as when its level is started alone.
TEST(PlayersPath, TheWholeListPlaysThroughInOneProcessAndLooksAsWhenStartedAlone) {
  if (TooSlowHere()) GTEST_SKIP() << "the release build plays the list";
  const std::vector<std::string> list = BuiltInList();
  ASSERT_GT(list.size(), 20u);
  GameRun loop = Play("autoplay: the whole list is played", "", kWholeListWallSeconds);
  ASSERT_EQ(loop.status, 0) << Tail(loop.output);
  EXPECT_EQ(loop.output.find("autoplay: stuck"), std::string::npos) << Tail(loop.output);
  EXPECT_EQ(loop.output.find("ERROR: AddressSanitizer"), std::string::npos);
  std::vector<std::string> completed;
  const std::regex line(R"(Completed Level ([A-Za-z]+_\d+))");
  for (std::sregex_iterator it(loop.output.begin(), loop.output.end(), line), end; it != end; ++it)
    completed.push_back((*it)[1]);
  EXPECT_EQ(completed, list) << "every level of the list won once, in its order";
  // The gift bar fills along the way and its gift is won through a video.
  EXPECT_NE(loop.output.find("autoplay: tapped the gift's video button"), std::string::npos);
  EXPECT_GE(Count(loop.output, "autoplay: the reward "), list.size());
  ExpectEveryKindLooksAsWhenStartedAlone(loop);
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
