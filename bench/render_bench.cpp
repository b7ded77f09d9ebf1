// What a pin level costs to draw, with the whole game around it (start-up,
// the HUD, the level loop, the banner), as `lumafox-game --headless --autoplay
// --level NAME` runs it, rendered by OpenGL on an EGL surfaceless context (on a
// machine without a GPU that is Mesa's software rasteriser) at the headless
// screen of 540 x 960.
//
//   BM_DrawCalls    draw calls of one frame of the level with its HUD, once the
//                   start-up is over; draw_calls_vs_goal is against 40, also
//                   printed as a ratio line per level (PullThePin_3, _5, _28
//                   and _30, or the --level given).
//   BM_FrameTime    frames of the level while it is played (drops pouring),
//                   each timed to the GPU's finish: frame_* is the whole frame
//                   (simulation, UI, rendering), render_* one more rendering of
//                   the same frame alone; *_vs_budget is against 16.7 ms.
//
// The level is the heaviest pin level to render (the most geometry and
// liquid on screen); others: bench_render_bench --level=PullThePin_5. --dump prints the
// draws of the counted frame (from the recording backend, which draws the
// same calls).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "GameRun.h"
#include "HeadlessEngine.h"
#include "app/CommandLine.h"
#include "app/DefaultGameConfig.h"
#include "app/GameApplication.h"
#include "app/boot/Boot.h"
#include "minigame/BaseGame.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/ImageIO.h"
#include "platform/render/RenderSystem.h"
#include "views/HeadlessAutoPlay.h"

using namespace platform;

namespace {

using bench::GameRun;
using bench::kFrameTime;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kDrawCallGoal = 40.0;
// Start-up (splash, age gate answered by the autoplay) is over well before this.
constexpr int kSettleFrames = 330;
constexpr int kTimedFrames = 240;

// The level whose frames are timed (the heaviest pin level), unless --level says another.
std::string gLevel = "PullThePin_12";
// The levels whose draw calls are counted when no --level is given.
const char* const kDrawCallLevels[] = {"PullThePin_3", "PullThePin_5", "PullThePin_28", "PullThePin_30"};
bool gDump = false;
// --screenshot=PATH: a PNG of the counted frame (for comparing pictures between builds).
std::string gScreenshot;
std::vector<std::string> gRatioLines;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void DumpRecorded(const GraphicsDevice& device) {
  std::map<std::string, int> byTag;
  for (const RecordedCall& c : device.recorded()) {
    if (c.kind == RecordedCall::Kind::SetTarget) std::printf("  -> %s\n", c.target.c_str());
    if (c.kind != RecordedCall::Kind::Draw) continue;
    ++byTag[c.tag];
    std::printf("  %-8s %-22s %-28s pass %d tex %-24s v %zu\n", c.tag.c_str(), c.shader.c_str(),
                c.material.c_str(), c.pass, c.mainTexture.c_str(), c.vertexCount);
  }
  for (auto& [tag, n] : byTag) std::printf("  %s: %d\n", tag.c_str(), n);
}

void BM_DrawCalls(benchmark::State& state, const std::string& level) {
  for (auto _ : state) {
    state.PauseTiming();
    GameRun run(level, !gDump);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    for (int f = 0; f < kSettleFrames; ++f) run.Step();
    if (!run.InLevel()) {
      state.SkipWithError(("no level running: " + level).c_str());
      break;
    }
    if (gDump) run.render->device().ClearRecorded();
    run.Step();
    const int calls = run.render->device().drawCallsThisFrame();
    if (!gScreenshot.empty() && !gDump) {
      ImageData shot;
      if (run.render->ReadScreen(shot)) WritePngFile(gScreenshot, shot);
    }
    if (gDump) DumpRecorded(run.render->device());
    state.counters["draw_calls"] = calls;
    state.counters["draw_calls_vs_goal"] = calls / kDrawCallGoal;
    char line[256];
    std::snprintf(line, sizeof line, "ratio: draw calls of %s with its HUD / goal of %.0f: %.3fx (%d draws; goal <= 1x)",
                  level.c_str(), kDrawCallGoal, calls / kDrawCallGoal, calls);
    gRatioLines.push_back(line);
    state.ResumeTiming();
  }
}

void BM_FrameTime(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    GameRun run(gLevel, true);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    for (int f = 0; f < kSettleFrames; ++f) run.Step();
    if (!run.InLevel()) {
      state.SkipWithError(("no level running: " + gLevel).c_str());
      break;
    }
    GraphicsDevice& device = run.render->device();
    device.Finish();
    state.ResumeTiming();
    std::vector<double> frame, render;
    auto threadCpuMs = [] {
      rusage u{};
      getrusage(RUSAGE_THREAD, &u);
      return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    double renderCpu = 0.0;
    frame.reserve(kTimedFrames);
    render.reserve(kTimedFrames);
    using Clock = std::chrono::steady_clock;
    for (int f = 0; f < kTimedFrames; ++f) {
      auto t0 = Clock::now();
      run.Step();
      device.Finish();
      auto t1 = Clock::now();
      const double c1 = threadCpuMs();
      run.render->RenderFrame();
      device.Finish();
      renderCpu += threadCpuMs() - c1;
      auto t2 = Clock::now();
      frame.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      render.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    state.PauseTiming();
    const double fm = Median(frame), rm = Median(render);
    std::sort(frame.begin(), frame.end());
    state.counters["frame_median_ms"] = fm;
    state.counters["frame_p90_ms"] = frame[frame.size() * 9 / 10];
    state.counters["frame_vs_budget"] = fm / kBudgetMs;
    state.counters["render_median_ms"] = rm;
    state.counters["render_vs_budget"] = rm / kBudgetMs;
    // The main thread's own time in a rendering (the rasteriser's threads work beside it).
    state.counters["render_main_thread_cpu_ms"] = renderCpu / kTimedFrames;
    char line[256];
    std::snprintf(line, sizeof line,
                  "ratio: rendered frame of %s on the software rasteriser (540x960) / the 16.7 ms budget: %.2fx "
                  "(goal <= 1x; median %.1f ms, whole frame %.1f ms; main thread %.1f ms of CPU a rendering)",
                  gLevel.c_str(), rm / kBudgetMs, rm, fm, renderCpu / kTimedFrames);
    gRatioLines.push_back(line);
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Our own flags first: the rest goes to Google Benchmark.
  std::vector<char*> rest;
  bool levelGiven = false;
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--level=", 8) == 0) {
      gLevel = a + 8;
      levelGiven = true;
    }
    else if (std::strcmp(a, "--dump") == 0) gDump = true;
    else if (std::strncmp(a, "--screenshot=", 13) == 0) gScreenshot = a + 13;
    else rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  std::vector<std::string> drawCallLevels(std::begin(kDrawCallLevels), std::end(kDrawCallLevels));
  if (levelGiven) drawCallLevels.assign(1, gLevel);
  for (const std::string& level : drawCallLevels)
    benchmark::RegisterBenchmark(("BM_DrawCalls/" + level).c_str(), BM_DrawCalls, level)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  if (!gDump)
    benchmark::RegisterBenchmark(("BM_FrameTime/" + gLevel).c_str(), BM_FrameTime)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& line : gRatioLines) std::printf("%s\n", line.c_str());
  return 0;
}
