// Cost of the engine's 2D physics step against raw Box2D: N dynamic circles
// of radius 0.1 poured into an open box. Each iteration is one fixed step of
// 0.02 s: the engine's (sync, world step, contacts, triggers, hook delivery)
// and, alternately in the same run, a plain Box2D world holding the same
// bodies with the same settings. Reported per row: `ratio` (engine time over
// raw time, the figure to watch), `raw_ms`, and the awake bodies at the end;
// after the table, one `ratio:` line per row (see bench/README.md).
// Arguments: drop count, phase (0: timed while pouring from the first step;
// 1: after the pile has settled, asleep where it gets there within the
// settling time, which is shorter for the largest pile to keep the run short).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "RawBox2D.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Physics2DSystem.h"
#include "platform/physics2d/Rigidbody2D.h"

using namespace platform;

namespace {

std::vector<std::string> gRatioLines;

// Stands for a drop's game logic: it listens to collisions.
class DropProbe : public MonoBehaviour {
 public:
  int hits = 0;
  void OnCollisionEnter2D(Collision2D&) override { ++hits; }
};
const auto kRegisterProbe = Register<DropProbe>("Bench.DropProbe");

GameObject* Wall(const char* name, Vector2 at, Vector2 size) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPosition(Vector3(at.x, at.y, 0.0f));
  go->AddComponent<BoxCollider2D>()->SetSize(size);
  return go;
}

struct PourScene {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;

  explicit PourScene(int drops) {
    dir = std::filesystem::temp_directory_path() / ("lumafox-bench-p2d-" + std::to_string(::getpid()));
    EngineOptions o;
    o.headless = true;
    o.inMemoryPreferences = true;
    o.dataDir = dir;
    o.clock = std::make_shared<ManualClock>();
    o.randomSeed = 7;
    engine = std::make_unique<Engine>(o);
    // The box: about 0.04 m^2 per drop once packed, 4 m wide per 500 drops.
    const float width = 4.0f * std::max(1.0f, static_cast<float>(drops) / 500.0f);
    const float height = 12.0f;
    Wall("Floor", Vector2(0.0f, -0.25f), Vector2(width + 1.0f, 0.5f));
    Wall("Left", Vector2(-width * 0.5f - 0.25f, height * 0.5f), Vector2(0.5f, height));
    Wall("Right", Vector2(width * 0.5f + 0.25f, height * 0.5f), Vector2(0.5f, height));
    // Drops start in loose rows above the box floor and fall in.
    const int perRow = static_cast<int>(width / 0.25f) - 1;
    for (int i = 0; i < drops; ++i) {
      const int row = i / perRow, col = i % perRow;
      GameObject* drop = GameObject::Create("Drop");
      const float jitter = 0.02f * static_cast<float>((i * 7919) % 5 - 2);
      drop->transform()->SetPosition(
          Vector3(-width * 0.5f + 0.25f + 0.25f * static_cast<float>(col) + jitter, 1.0f + 0.25f * static_cast<float>(row), 0.0f));
      drop->AddComponent<Rigidbody2D>();
      drop->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
      drop->AddComponent<DropProbe>();
    }
  }
  ~PourScene() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Step() { engine->Step(Time::fixedDeltaTime()); }
};

void BM_PourDrops(benchmark::State& state) {
  const int drops = static_cast<int>(state.range(0));
  const bool settled = state.range(1) != 0;
  PourScene scene(drops);
  auto* physics = scene.engine->GetSystem<Physics2DSystem>();
  const float dt = Time::fixedDeltaTime();
  // The raw world starts from the same bodies and runs alongside from the
  // first step, so both have the same history.
  physics->Prepare();
  bench2d::RawWorld raw(*physics);
  if (settled) {
    // Until every drop sleeps: at most a minute of play, 8 s for the largest
    // pile (which is still sliding then, and would be after a minute too).
    const int settleSteps = drops > 500 ? 400 : 3000;
    for (int i = 0; i < settleSteps; ++i) {
      scene.Step();
      raw.Step(dt);
      if (i > 50 && AwakeBodiesOf(*physics) == 0) break;
    }
  }
  double engineSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    rawSeconds += raw.TimedStep(dt);
    const auto t0 = std::chrono::steady_clock::now();
    physics->Step(dt);
    physics->DeliverCallbacks();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    engineSeconds += s;
    state.SetIterationTime(s);
  }
  state.counters["ratio"] = engineSeconds / rawSeconds;
  state.counters["raw_ms"] = 1e3 * rawSeconds / static_cast<double>(state.iterations());
  state.counters["bodies"] = static_cast<double>(physics->bodyCount());
  state.counters["awake"] = AwakeBodiesOf(*physics);
  state.counters["raw_awake"] = raw.AwakeBodies();
  const int awake = AwakeBodiesOf(*physics);
  char line[320];
  std::snprintf(line, sizeof line,
                "ratio: 2D physics step, engine / raw Box2D, %s drops %s: %.2fx (goal <= 1.1x; %d of %d awake at the end; raw %.3f ms a step)",
                drops >= 1000 ? (std::to_string(drops / 1000) + "," + std::to_string(drops % 1000 + 1000).substr(1)).c_str()
                              : std::to_string(drops).c_str(),
                settled ? (awake == 0 ? "asleep" : "settling") : "pouring", engineSeconds / rawSeconds, awake, drops,
                1e3 * rawSeconds / static_cast<double>(state.iterations()));
  gRatioLines.push_back(line);
}

// Destroying N drops (body, collider and probe each) in one frame: the time of
// the frame from the first Destroy to the end of the step that frees them,
// per drop, the fastest of the runs (the least disturbed by the other work on
// the machine). The drops stand apart on a grid, so the step before is cheap.
std::vector<std::pair<int, double>> gDestroyPerDrop;  // drops, microseconds a drop

void BM_DestroyDrops(benchmark::State& state) {
  const int drops = static_cast<int>(state.range(0));
  double fastest = 1e30;
  for (auto _ : state) {
    PourScene scene(0);
    std::vector<GameObject*> all;
    all.reserve(static_cast<size_t>(drops));
    const int perRow = 200;
    for (int i = 0; i < drops; ++i) {
      GameObject* drop = GameObject::Create("Drop");
      drop->transform()->SetPosition(Vector3(0.5f * static_cast<float>(i % perRow), 20.0f + 0.5f * static_cast<float>(i / perRow), 0.0f));
      drop->AddComponent<Rigidbody2D>();
      drop->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
      drop->AddComponent<DropProbe>();
      all.push_back(drop);
    }
    scene.Step();
    auto* physics = scene.engine->GetSystem<Physics2DSystem>();
    const size_t before = physics->bodyCount();
    const auto t0 = std::chrono::steady_clock::now();
    for (GameObject* drop : all) Destroy(drop);
    scene.Step();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (before != static_cast<size_t>(drops) || physics->bodyCount() != 0) state.SkipWithError("drops not all made and destroyed");
    fastest = std::min(fastest, s);
    state.SetIterationTime(s);
  }
  const double perDrop = 1e6 * fastest / static_cast<double>(drops);
  state.counters["us_per_drop"] = perDrop;
  gDestroyPerDrop.emplace_back(drops, perDrop);
}

// One line per size against the smallest: flat when destroying is linear.
void AddDestroyRatioLines() {
  if (gDestroyPerDrop.empty()) return;
  const auto [smallest, base] = gDestroyPerDrop.front();
  for (const auto& [drops, perDrop] : gDestroyPerDrop) {
    if (drops == smallest) continue;
    char line[240];
    std::snprintf(line, sizeof line,
                  "ratio: destroying drops, per drop at %d / at %d: %.2fx (goal <= 1.5x, flat; %.2f against %.2f us a drop)",
                  drops, smallest, perDrop / base, perDrop, base);
    gRatioLines.push_back(line);
  }
}

}  // namespace

BENCHMARK(BM_DestroyDrops)->Arg(1000)->Arg(4000)->Arg(32000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PourDrops)
    ->ArgNames({"drops", "settled"})
    ->Args({84, 0})
    ->Args({84, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A step of the largest pile costs about 40 ms for both worlds together.
BENCHMARK(BM_PourDrops)
    ->ArgNames({"drops", "settled"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Iterations(150)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  AddDestroyRatioLines();
  for (const std::string& line : gRatioLines) std::printf("%s\n", line.c_str());
  return 0;
}
