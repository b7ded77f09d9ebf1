// Frame cost of the engine core, each measured against a baseline in the same
// run (the machine is shared and noisy, so only the ratios mean much):
//   - a frame of N objects with an Update hook, against a plain loop of
//     virtual Update calls over the same components;
//   - destroying N objects (and the destroy point that frees them), against
//     creating them (and the frame that starts them);
//   - loading a scene of many objects;
//   - the engine's own share of a frame: a frame with no objects at all,
//     against the plain loop over 1,000 objects.
// The closing table and the `ratio:` lines give the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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

// The engine and the N objects that the hook frame and its baseline share: the
// very same components at the same addresses, so that the two differ only in
// who calls Update, not in where the heap happened to put the objects. Each size
// runs its frame and then its plain loop, one after the other.
struct SharedWorld {
  std::unique_ptr<Engine> engine;
  std::vector<Component*> all;
  int n = 0;
};
SharedWorld& World() {
  static SharedWorld world;
  return world;
}
void ReleaseWorld() {
  World().all.clear();
  World().engine.reset();
  World().n = 0;
}
SharedWorld& WorldOf(int n) {
  SharedWorld& w = World();
  if (w.engine && w.n == n) return w;
  ReleaseWorld();
  w.engine = std::make_unique<Engine>(Options());
  w.all = CreateSpinners(n);
  w.engine->Step(0.02f);
  w.n = n;
  return w;
}

// One whole frame: every phase, with the Update hook of each object.
void BM_HookUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine& engine = *WorldOf(n).engine;
  for (auto _ : state) engine.Step(0.02f);
  PerComponent(state, n);
}

// The same components, called by a plain loop of virtual calls.
void BM_PlainUpdateLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Component*>& all = WorldOf(n).all;
  for (auto _ : state) {
    for (Component* c : all) c->Update();
    benchmark::ClobberMemory();
  }
  PerComponent(state, n);
}
// Three short runs each; the ratio takes the fastest of each (the least
// disturbed by the other work on the machine).
BENCHMARK(BM_HookUpdate)->Arg(1000)->Repetitions(3)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdateLoop)->Arg(1000)->Repetitions(3)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HookUpdate)->Arg(10000)->Repetitions(3)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdateLoop)->Arg(10000)->Repetitions(3)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HookUpdate)->Arg(100000)->Repetitions(3)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdateLoop)->Arg(100000)->Repetitions(3)->MinTime(0.2)->Unit(benchmark::kMicrosecond);

// A frame with nothing in it: every phase, destroy point and guard, and no
// component. Its cost is the part of BM_HookUpdate that does not grow with N.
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
    const Row rows[] = {
        {"hook Update frame / plain virtual loop", "BM_HookUpdate", "BM_PlainUpdateLoop", 1.5},
        {"hook Update frame with 1% toggled / plain loop", "BM_HookUpdateWithToggles", "BM_PlainUpdateLoop", 0},
        {"destroy N objects / create them", "BM_DestroyObjects", "BM_CreateObjects", 0},
        {"destroy N children of one parent / create N", "BM_DestroyChildren", "BM_CreateObjects", 0},
    };
    std::printf("\nRatios against the baseline measured in this run:\n");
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
    const Row rows[] = {
        {"engine frame with an Update hook per object / plain loop of virtual Update calls", "BM_HookUpdate",
         "BM_PlainUpdateLoop", "goal <= 1.5x"},
        {"engine frame with 1% of objects toggled / plain loop of virtual Update calls", "BM_HookUpdateWithToggles",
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
          "ratio: engine frame with no objects / plain loop of virtual Update calls over 1,000 objects: %.2fx "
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
