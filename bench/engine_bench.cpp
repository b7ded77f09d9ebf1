// Frame cost of the engine core: hooked components per frame, and loading a
// scene of many objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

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

void BM_StepWithHookedObjects(benchmark::State& state) {
  Engine engine(Options());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) GameObject::Create("o")->AddComponent<Spinner>();
  engine.Step(0.02f);
  for (auto _ : state) engine.Step(0.02f);
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepWithHookedObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOf1000Objects(benchmark::State& state) {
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

}  // namespace

BENCHMARK_MAIN();
