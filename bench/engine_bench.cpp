// Frame cost of the engine core, each measured against a baseline in the same
// run (the machine is shared and noisy, so only the ratios mean much):
//   - a frame of N objects with an Update hook, against a plain C++ program
//     doing the same work: N heap objects in a vector, each called through a
//     virtual Update (with the bytes each side takes per object);
//   - destroying N objects (and the destroy point that frees them), against
//     creating them (and the frame that starts them);
//   - loading a scene of many objects;
//   - the engine's own share of a frame: a frame with no objects at all,
//     against the plain program's loop over 1,000 objects.
// The closing table and the `ratio:` lines give the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"

using namespace platform;

namespace {

class Spinner : public MonoBehaviour {
 public:
  float angle = 0;
  float speed = 1;
  void Update() override { angle += speed * 0.016f; }
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("speed", speed);
  }
};
auto reg = Register<Spinner>("Bench.Spinner");

EngineOptions Options() {
  EngineOptions o;
  o.inMemoryPreferences = true;
  o.dataDir = std::filesystem::temp_directory_path() / "lumafox-bench";
  o.createDefaultSystems = false;  // the core alone
  return o;
}

std::vector<Component*> CreateSpinners(int n) {
  std::vector<Component*> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(GameObject::Create("o")->AddComponent<Spinner>());
  return out;
}

void PerComponent(benchmark::State& state, int n) {
  state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---------------------------------------------------------------- Update hooks

// The plain program the hook frame is measured against: what a game without
// an engine would write for N spinning things, each its own heap object,
// called through a virtual Update from a vector of pointers. The engine calls
// its hooks through the object's table of virtual functions, never inlined;
// so that the plain side pays a call too, its Update is kept out of line
// (otherwise the compiler, seeing the one kind of thing, would inline it into
// the loop).
class PlainThing {
 public:
  virtual ~PlainThing() = default;
  virtual void Update() = 0;
};
class PlainSpinner : public PlainThing {
 public:
  float angle = 0;
  float speed = 1;
  __attribute__((noinline)) void Update() override { angle += speed * 0.016f; }
};

// Bytes taken from the heap so far (what is in use, not what is reserved),
// counting blocks the allocator maps on their own.
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The engine with N objects with an Update hook, and the plain program's N
// objects, made one after the other; the bytes each took per object.
struct SharedWorld {
  std::unique_ptr<Engine> engine;
  std::vector<Component*> all;
  std::vector<std::unique_ptr<PlainThing>> plain;
  double engineBytes = 0, plainBytes = 0;  // per object
  int n = 0;
};
SharedWorld& World() {
  static SharedWorld world;
  return world;
}
void ReleaseWorld() {
  World().all.clear();
  World().plain.clear();
  World().engine.reset();
  World().n = 0;
}
SharedWorld& WorldOf(int n) {
  SharedWorld& w = World();
  if (w.engine && w.n == n) return w;
  ReleaseWorld();
  w.engine = std::make_unique<Engine>(Options());
  w.engine->Step(0.02f);
  const size_t before = HeapInUse();
  w.all = CreateSpinners(n);
  w.engine->Step(0.02f);
  w.engineBytes = static_cast<double>(HeapInUse() - before) / n;
  const size_t plainBefore = HeapInUse();
  w.plain.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) w.plain.push_back(std::make_unique<PlainSpinner>());
  w.plainBytes = static_cast<double>(HeapInUse() - plainBefore) / n;
  w.n = n;
  return w;
}

// One whole frame (every phase, with the Update hook of each object) against
// the plain program's loop of virtual Update calls over its own objects, the
// two measured in turn within one benchmark: each round times a batch of
// frames and a batch of loops of the same length, next to each other in time,
// the side that goes first alternating from round to round (so that a slow
// stretch of the machine, or the cache left by the side before, falls on both
// alike). Each round gives the ratio of its two batches; the row keeps the
// median of those ratios, and the median time of each side for the details.
// Every run of the program measures many rounds, so one disturbed round moves
// nothing.
struct PairedTimes {
  std::vector<double> frame, loop, ratio;  // seconds per pass over the objects
};
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}
void PlainLoop(const std::vector<std::unique_ptr<PlainThing>>& all) {
  for (const auto& thing : all) thing->Update();
  benchmark::ClobberMemory();
}
void BM_HookUpdateVsPlainLoop(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int n = static_cast<int>(state.range(0));
  SharedWorld& world = WorldOf(n);
  Engine& engine = *world.engine;
  const auto& all = world.plain;
  // A batch of about half a millisecond (one pass at least), found on warm caches.
  for (int i = 0; i < 3; ++i) {
    engine.Step(0.02f);
    PlainLoop(all);
  }
  const auto probe = Clock::now();
  PlainLoop(all);
  const double once = std::chrono::duration<double>(Clock::now() - probe).count();
  const int batch = std::max(1, static_cast<int>(0.5e-3 / std::max(once, 1e-9)));
  auto timeFrames = [&] {
    const auto t0 = Clock::now();
    for (int i = 0; i < batch; ++i) engine.Step(0.02f);
    return std::chrono::duration<double>(Clock::now() - t0).count() / batch;
  };
  auto timeLoops = [&] {
    const auto t0 = Clock::now();
    for (int i = 0; i < batch; ++i) PlainLoop(all);
    return std::chrono::duration<double>(Clock::now() - t0).count() / batch;
  };
  constexpr int kMinRounds = 101, kMaxRounds = 4001;
  constexpr double kSecondsPerSide = 0.6;
  PairedTimes times;
  for (auto _ : state) {
    double spent = 0;
    for (int round = 0; round < kMaxRounds && (round < kMinRounds || spent < 2 * kSecondsPerSide); ++round) {
      double frame, loop;
      if (round % 2 == 0) {
        frame = timeFrames();
        loop = timeLoops();
      } else {
        loop = timeLoops();
        frame = timeFrames();
      }
      times.frame.push_back(frame);
      times.loop.push_back(loop);
      times.ratio.push_back(frame / loop);
      spent += (frame + loop) * batch;
    }
  }
  state.counters["frame_ns_per_object"] = Median(times.frame) * 1e9 / n;
  state.counters["loop_ns_per_object"] = Median(times.loop) * 1e9 / n;
  state.counters["ratio"] = Median(times.ratio);
  state.counters["rounds"] = static_cast<double>(times.ratio.size());
  state.counters["engine_bytes_per_object"] = world.engineBytes;
  state.counters["plain_bytes_per_object"] = world.plainBytes;
}

// The plain program's loop alone (the baseline of the rows below that have no goal).
void BM_PlainUpdateLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto& all = WorldOf(n).plain;
  for (auto _ : state) PlainLoop(all);
  PerComponent(state, n);
}
BENCHMARK(BM_HookUpdateVsPlainLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
// Three short runs each; the ratios take the fastest (the least disturbed by
// the other work on the machine).
BENCHMARK(BM_PlainUpdateLoop)->Arg(1000)->Repetitions(3)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdateLoop)->Arg(10000)->Repetitions(3)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdateLoop)->Arg(100000)->Repetitions(3)->MinTime(0.2)->Unit(benchmark::kMicrosecond);

// A frame with nothing in it: every phase, destroy point and guard, and no
// component. Its cost is the part of a hook frame that does not grow with N.
void BM_EmptyFrame(benchmark::State& state) {
  ReleaseWorld();
  Engine engine(Options());
  engine.Step(0.02f);
  for (auto _ : state) engine.Step(0.02f);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// A frame where one object in a hundred is switched off and one switched on:
// the lists follow without a new pass over the hierarchy.
void BM_HookUpdateWithToggles(benchmark::State& state) {
  ReleaseWorld();
  Engine engine(Options());
  const int n = static_cast<int>(state.range(0));
  std::vector<Component*> all = CreateSpinners(n);
  engine.Step(0.02f);
  size_t k = 0;
  for (auto _ : state) {
    for (int i = 0; i < n / 100; ++i) {
      all[k % all.size()]->gameObject()->SetActive(false);
      all[(k + all.size() / 2) % all.size()]->gameObject()->SetActive(true);
      ++k;
    }
    engine.Step(0.02f);
  }
  PerComponent(state, n);
}
BENCHMARK(BM_HookUpdateWithToggles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- create and destroy

// Creating N objects with a component, and the frame that starts them.
void BM_CreateObjects(benchmark::State& state) {
  ReleaseWorld();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      Engine engine(Options());
      engine.Step(0.02f);
      state.ResumeTiming();
      CreateSpinners(n);
      engine.Step(0.02f);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  PerComponent(state, n);
}
BENCHMARK(BM_CreateObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Destroying the same N objects, and the frame whose destroy point frees them.
void BM_DestroyObjects(benchmark::State& state) {
  ReleaseWorld();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      Engine engine(Options());
      std::vector<Component*> all = CreateSpinners(n);
      engine.Step(0.02f);
      state.ResumeTiming();
      for (Component* c : all) Destroy(c->gameObject());
      engine.Step(0.02f);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  PerComponent(state, n);
}
BENCHMARK(BM_DestroyObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Destroying N children of one parent (each on its own).
void BM_DestroyChildren(benchmark::State& state) {
  ReleaseWorld();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      Engine engine(Options());
      GameObject* parent = GameObject::Create("parent");
      std::vector<Component*> all = CreateSpinners(n);
      for (Component* c : all) c->transform()->SetParent(parent->transform(), false);
      engine.Step(0.02f);
      state.ResumeTiming();
      for (Component* c : all) Destroy(c->gameObject());
      engine.Step(0.02f);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  PerComponent(state, n);
}
BENCHMARK(BM_DestroyChildren)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- scenes

void BM_LoadSceneOf1000Objects(benchmark::State& state) {
  ReleaseWorld();
  Engine engine(Options());
  Json objects = Json::array();
  for (int i = 0; i < 1000; ++i) {
    objects.push_back({{"name", "o" + std::to_string(i)},
                       {"transform", {{"position", {i * 0.1, 0, 0}}}},
                       {"components", Json::array({{{"$type", "Bench.Spinner"}, {"speed", 2}}})}});
  }
  Json tree = {{"objects", objects}};
  for (auto _ : state) {
    Scene* s = engine.scenes().LoadFromJson(tree, "Bench", "");
    state.PauseTiming();
    SceneManager::UnloadSceneAsync(s);
    engine.Step(0.02f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadSceneOf1000Objects)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- ratios

// The console output, then a table of each measurement against its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // A repeated benchmark keeps its fastest run.
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations <= 0) continue;
      if (auto ratio = r.counters.find("ratio"); ratio != r.counters.end()) {
        Paired& p = paired_[std::stoi(r.run_name.args)];
        p.ratio = ratio->second.value;
        p.frameNs = r.counters.at("frame_ns_per_object").value;
        p.loopNs = r.counters.at("loop_ns_per_object").value;
        p.engineBytes = r.counters.at("engine_bytes_per_object").value;
        p.plainBytes = r.counters.at("plain_bytes_per_object").value;
        continue;
      }
      const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
      const std::string name =
          r.run_name.function_name + (r.run_name.args.empty() ? std::string() : "/" + r.run_name.args);
      auto [it, fresh] = seconds_.emplace(name, t);
      if (!fresh) it->second = std::min(it->second, t);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    struct Row {
      const char* title;
      const char* measured;
      const char* baseline;
      double goal;
    };
    {
      std::string line;
      for (const auto& [n, p] : paired_) {
        char cell[64];
        std::snprintf(cell, sizeof cell, "%s%.2fx at %d", line.empty() ? "" : ", ", p.ratio, n);
        line += cell;
      }
      if (!line.empty())
        std::printf("\nRatios against the baseline measured in this run:\n  %-50s %s (goal: at most 1.3x, 2x at 100000)\n",
                    "hook Update frame / plain program", line.c_str());
      else
        std::printf("\nRatios against the baseline measured in this run:\n");
    }
    const Row rows[] = {
        {"hook Update frame with 1% toggled / plain loop", "BM_HookUpdateWithToggles", "BM_PlainUpdateLoop", 0},
        {"destroy N objects / create them", "BM_DestroyObjects", "BM_CreateObjects", 0},
        {"destroy N children of one parent / create N", "BM_DestroyChildren", "BM_CreateObjects", 0},
    };
    for (const Row& row : rows) {
      std::string line;
      for (int n : {1000, 10000, 100000}) {
        double r = Ratio(row.measured, row.baseline, n);
        if (r <= 0) continue;
        char cell[64];
        std::snprintf(cell, sizeof cell, "%s%.2fx at %d", line.empty() ? "" : ", ", r, n);
        line += cell;
      }
      if (line.empty()) continue;
      if (row.goal > 0) {
        char goal[48];
        std::snprintf(goal, sizeof goal, " (goal: at most %.1fx)", row.goal);
        line += goal;
      }
      std::printf("  %-50s %s\n", row.title, line.c_str());
    }
    if (double r = Ratio("BM_EmptyFrame", "BM_PlainUpdateLoop/1000"); r > 0)
      std::printf("  %-50s %.2fx\n", "empty frame / plain loop over 1000", r);
    std::printf("  (destroy rows: linear when the ratio stays flat as N grows)\n");
  }

  // The `ratio:` lines, one per row and size.
  void PrintRatioLines() const {
    struct Row {
      const char* what;
      const char* measured;
      const char* baseline;
      const char* goal;
    };
    for (const auto& [n, p] : paired_)
      std::printf(
          "ratio: engine frame with an Update hook per object / plain program's virtual Update loop at %s objects: "
          "%.2fx (goal <= %s; %.1f vs %.1f ns and %.0f vs %.0f bytes per object; median of rounds run in turn)\n",
          Thousands(n).c_str(), p.ratio, n >= 100000 ? "2x" : "1.3x", p.frameNs, p.loopNs, p.engineBytes, p.plainBytes);
    const Row rows[] = {
        {"engine frame with 1% of objects toggled / plain program's virtual Update loop", "BM_HookUpdateWithToggles",
         "BM_PlainUpdateLoop", "no goal"},
        {"destroying objects and freeing them / creating and starting them", "BM_DestroyObjects", "BM_CreateObjects",
         "goal: linear, the ratio flat as N grows"},
        {"destroying children of one parent / creating and starting as many objects", "BM_DestroyChildren",
         "BM_CreateObjects", "goal: linear, the ratio flat as N grows"},
    };
    for (const Row& row : rows)
      for (int n : {1000, 10000, 100000}) {
        double r = Ratio(row.measured, row.baseline, n);
        if (r <= 0) continue;
        const double perM = Seconds(std::string(row.measured) + "/" + std::to_string(n)) * 1e9 / n;
        const double perB = Seconds(std::string(row.baseline) + "/" + std::to_string(n)) * 1e9 / n;
        std::printf("ratio: %s at %s objects: %.2fx (%s; %.1f vs %.1f ns per object)\n", row.what, Thousands(n).c_str(),
                    r, row.goal, perM, perB);
      }
    if (double r = Ratio("BM_EmptyFrame", "BM_PlainUpdateLoop/1000"); r > 0)
      std::printf(
          "ratio: engine frame with no objects / plain program's virtual Update loop over 1,000 objects: %.2fx "
          "(no goal; the fixed cost of a frame, %.2f us)\n",
          r, Seconds("BM_EmptyFrame") * 1e6);
  }

 private:
  double Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }
  double Ratio(const std::string& measured, const std::string& baseline) const {
    const double m = Seconds(measured), b = Seconds(baseline);
    return m > 0 && b > 0 ? m / b : 0.0;
  }
  double Ratio(const char* measured, const char* baseline, int n) const {
    return Ratio(std::string(measured) + "/" + std::to_string(n), std::string(baseline) + "/" + std::to_string(n));
  }
  static std::string Thousands(int n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
      out += digits[i];
    }
    return out;
  }

  std::map<std::string, double> seconds_;
  struct Paired {
    double ratio = 0, frameNs = 0, loopNs = 0, engineBytes = 0, plainBytes = 0;
  };
  std::map<int, Paired> paired_;  // by object count
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  ReleaseWorld();
  reporter.PrintRatioLines();
  benchmark::Shutdown();
  return 0;
}
