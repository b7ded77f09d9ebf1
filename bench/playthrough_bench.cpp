// The game played along its whole built-in list of levels in one process, as
// `lumafox-game --headless --autoplay` plays it: each frame timed until it is
// finished (until the software rasteriser has drawn it), and
// sorted by what is on the screen then: each level kind (the level's name up
// to "_"), the reward screen, the simulated video, the shop, and the rest
// (splash, loading). Per kind: the mean, 95th percentile and slowest frame
// against the 16.7 ms budget of 60 frames a second, and the most draw calls of
// a frame against the goal of 30. The resident memory at each level's start is
// kept, and the ratio lines give the last level's and the largest against the
// first level's.
//
// A level that is not over after kLevelBound of play is logged and won by the
// debug command (the autoplay would otherwise wait for it forever), and the run
// goes on. --levels=N stops after the first N levels of the list (the first
// 52 hold every kind). --recording counts the same draws on the recording
// backend without drawing them: the times are then those of the game without
// rasterising, and the levels that read back their pictures (painting,
// cutting, spotting differences) do not finish and are won by the bound.
// --dump-most (recording) lists, per screen kind, the draws of the frame with
// the most.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "GameRun.h"
#include "online/ads/SimulatedAdService.h"
#include "platform/core/Log.h"
#include "shop/ShopView.h"

using namespace platform;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kDrawCallGoal = 30.0;
constexpr int kLevelBound = 60 * 60;         // frames: a minute of play
constexpr long kRunBound = 91L * 60 * 90;    // frames: a minute and a half a level
constexpr int kAfterLast = 60 * 15;          // frames out of any level after the last
bool gGpu = true;
size_t gLevels = 0;  // 0: the whole list
std::vector<std::string> gRatioLines;

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool Shown(const MonoBehaviour* c) { return c && c->gameObject() && c->gameObject()->activeInHierarchy(); }

// What the player sees this frame.
std::string ScreenKind(const bench::GameRun& run) {
  for (LumaFox::SDK::SimulatedAdView* ad : FindObjectsOfType<LumaFox::SDK::SimulatedAdView>())
    if (Shown(ad)) return "video";
  for (ShopView* shop : FindObjectsOfType<ShopView>())
    if (Shown(shop)) return ShopView::location == ShopView::Location::RESULT ? "reward screen" : "shop";
  if (BaseGame::BaseGame* game = run.app ? run.app->GetCurrentGame() : nullptr; game && Shown(game)) {
    const std::string name = run.app->Levels().GetLevelName();
    return "level " + name.substr(0, name.find('_'));
  }
  return "other";
}

struct KindFrames {
  std::vector<double> ms;
  int maxDraws = 0;
  std::vector<std::string> mostDrawn;  // with --dump-most: the draws of the frame with the most
};

bool gDumpMost = false;

// One line per draw of the frame just recorded.
std::vector<std::string> DrawLines(const GraphicsDevice& device) {
  std::vector<std::string> out;
  for (const RecordedCall& c : device.recorded()) {
    if (c.kind == RecordedCall::Kind::SetTarget) out.push_back("-> " + c.target);
    if (c.kind != RecordedCall::Kind::Draw) continue;
    char line[256];
    std::snprintf(line, sizeof line, "%-8s %-22s %-28s pass %d tex %-24s v %zu", c.tag.c_str(), c.shader.c_str(),
                  c.material.c_str(), c.pass, c.mainTexture.c_str(), c.vertexCount);
    out.emplace_back(line);
  }
  return out;
}

void BM_Playthrough(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> list = DefaultGameConfig().levelsData.value_or(std::vector<std::string>{});
    if (gLevels > 0 && gLevels < list.size()) list.resize(gLevels);
    if (list.empty()) {
      state.SkipWithError("no built-in list of levels");
      break;
    }
    bench::GameRun run(list.front(), gGpu);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    GraphicsDevice& device = run.render->device();
    std::map<std::string, KindFrames> kinds;
    std::vector<std::pair<std::string, double>> levelStarts;  // level, resident MB at its start
    const BaseGame::BaseGame* lastGame = nullptr;
    int framesInLevel = 0, levelsBounded = 0, framesAfterLast = 0;
    bool rewardedLast = false;  // the last level of the list is won and paid
    using Clock = std::chrono::steady_clock;
    for (long frame = 0; frame < kRunBound; ++frame) {
      const auto t0 = Clock::now();
      // Only this frame's draws are kept: a whole list of them would take gigabytes and hide the game's memory.
      run.render->device().ClearRecorded();
      run.Step();
      if (gGpu) device.Finish();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      const std::string screen = ScreenKind(run);
      KindFrames& k = kinds[screen];
      k.ms.push_back(ms);
      if (gDumpMost && device.drawCallsThisFrame() > k.maxDraws) k.mostDrawn = DrawLines(run.render->device());
      k.maxDraws = std::max(k.maxDraws, device.drawCallsThisFrame());
      const BaseGame::BaseGame* game = run.app ? run.app->GetCurrentGame() : nullptr;
      // A level begun (not a retry of the one before): the run ends at the
      // one after the last asked for.
      if (game && game != lastGame) {
        const std::string name = run.app->Levels().GetLevelName();
        // Past the end of the list the game plays its last level again: the run is over.
        if (rewardedLast) break;
        if (levelStarts.empty() || levelStarts.back().first != name) {
          if (levelStarts.size() == list.size()) break;
          levelStarts.emplace_back(name, ResidentMb());
          framesInLevel = 0;
        }
      }
      lastGame = game;
      if (levelStarts.size() == list.size() && screen == "reward screen") rewardedLast = true;
      // After the last level of the whole list: its reward screen, then the end.
      framesAfterLast = levelStarts.size() == list.size() && !game ? framesAfterLast + 1 : 0;
      if (framesAfterLast > kAfterLast) break;
      if (game && ++framesInLevel == kLevelBound) {
        Log::Warning("playthrough: " + run.app->Levels().GetLevelName() + " is not over after a minute; won to go on");
        ++levelsBounded;
        run.app->ForceNextLevel({});
      }
    }
    state.counters["levels"] = static_cast<double>(levelStarts.size());
    state.counters["levels_bounded"] = levelsBounded;
    for (auto& [kind, k] : kinds) {
      if (k.ms.empty()) continue;
      if (gDumpMost) {
        std::printf("draws of the %s frame with the most (%d):\n", kind.c_str(), k.maxDraws);
        for (const std::string& d : k.mostDrawn) std::printf("  %s\n", d.c_str());
      }
      std::vector<double> sorted = k.ms;
      std::sort(sorted.begin(), sorted.end());
      double sum = 0;
      for (double v : sorted) sum += v;
      const double mean = sum / static_cast<double>(sorted.size());
      const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
      const double worst = sorted.back();
      char line[320];
      std::snprintf(line, sizeof line,
                    "ratio: %s frame, p95 / budget of %.1f ms: %.2fx (goal <= 1x; mean %.2f, p95 %.2f, max %.2f ms over "
                    "%zu frames%s)",
                    kind.c_str(), kBudgetMs, p95 / kBudgetMs, mean, p95, worst, sorted.size(),
                    gGpu ? "" : "; not rasterised");
      gRatioLines.push_back(line);
      std::snprintf(line, sizeof line, "ratio: %s draw calls, most in a frame / goal of %.0f: %.2fx (goal <= 1x; %d draws)",
                    kind.c_str(), kDrawCallGoal, k.maxDraws / kDrawCallGoal, k.maxDraws);
      gRatioLines.push_back(line);
    }
    if (!levelStarts.empty()) {
      const double first = levelStarts.front().second;
      double most = 0;
      std::string mostAt;
      for (const auto& [level, mb] : levelStarts)
        if (mb > most) most = mb, mostAt = level;
      char line[320];
      std::snprintf(line, sizeof line,
                    "ratio: resident memory at the last level's start / at the first's: %.2fx (goal <= 2x; %.1f MB at %s, "
                    "%.1f MB at %s; %zu of %zu levels begun, %d won by the bound)",
                    levelStarts.back().second / first, levelStarts.back().second, levelStarts.back().first.c_str(), first,
                    levelStarts.front().first.c_str(), levelStarts.size(), list.size(), levelsBounded);
      gRatioLines.push_back(line);
      std::snprintf(line, sizeof line,
                    "ratio: resident memory at the largest level start / at the first's: %.2fx (goal <= 2x; %.1f MB at %s)",
                    most / first, most, mostAt.c_str());
      gRatioLines.push_back(line);
    }
  }
}
BENCHMARK(BM_Playthrough)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc;) {
    const bool recording = std::strcmp(argv[i], "--recording") == 0;
    const bool levels = std::strncmp(argv[i], "--levels=", 9) == 0;
    const bool dumpMost = std::strcmp(argv[i], "--dump-most") == 0;
    if (!recording && !levels && !dumpMost) {
      ++i;
      continue;
    }
    if (recording || dumpMost) gGpu = false;
    if (dumpMost) gDumpMost = true;
    if (levels) gLevels = static_cast<size_t>(std::max(0L, std::strtol(argv[i] + 9, nullptr, 10)));
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& line : gRatioLines) std::printf("%s\n", line.c_str());
  return 0;
}
