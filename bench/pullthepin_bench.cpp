// Cost of a pin level's frames on the null renderer: the scene is loaded,
// its game begun as the level loop would, and 600 frames of 1/60 s are timed
// one by one (physics steps, contacts, the items' hooks, routines). Reported:
// the median and the slowest frame. The default scene pours four spawners of
// 100 drops each into four tanks; point it at any level with
//   bench_pullthepin_bench --scene=PullThePin_12
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "HeadlessEngine.h"
#include "minigame/BaseGame.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {

constexpr int kFrames = 600;
constexpr float kFrameTime = 1.0f / 60.0f;

struct LevelRun {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

  explicit LevelRun(const std::string& scene) {
    dir = bench::TempDataDir("ptp");
    engine = std::make_unique<Engine>(bench::HeadlessOptions(dir, clock));
    if (!engine->scenes().LoadNow(scene, LoadSceneMode::Single)) return;
    // The game's first run leaves it idle; then it is begun, as the level loop does.
    Step();
    Step();
    for (BaseGame::BaseGame* game : FindObjectsOfType<BaseGame::BaseGame>())
      if (game->runState == BaseGame::BaseGame::RunState::IDLE) game->BeginGame(false);
  }
  ~LevelRun() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Step() {
    clock->Advance(kFrameTime);
    engine->Step(kFrameTime);
  }
};

void BM_LevelFrames(benchmark::State& state, const std::string& scene) {
  for (auto _ : state) {
    state.PauseTiming();
    LevelRun run(scene);
    if (FindObjectsOfType<BaseGame::BaseGame>().empty()) {
      state.SkipWithError(("no game in scene " + scene).c_str());
      break;
    }
    state.ResumeTiming();
    std::vector<double> ms;
    ms.reserve(kFrames);
    for (int f = 0; f < kFrames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      run.Step();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.PauseTiming();
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["max_ms"] = sorted.back();
    state.counters["slowest_frame"] = static_cast<double>(std::max_element(ms.begin(), ms.end()) - ms.begin());
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string scene = "LiquidsBench";
  // Our own flag first: the rest goes to Google Benchmark.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--scene=", 8) == 0) {
      scene = a + 8;
    } else if (std::strcmp(a, "--scene") == 0 && i + 1 < argc) {
      scene = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::RegisterBenchmark(("BM_LevelFrames/" + scene).c_str(), BM_LevelFrames, scene)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
