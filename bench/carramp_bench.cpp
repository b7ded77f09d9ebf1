// Cost of the car-ramp level with the most on it (CarRamp_5): one frame of the
// whole level with the finger held (the car's rules, its wheels and anti-roll
// bars, the pads' triggers and the 3D physics steps of the frame), and one
// bare 3D physics step (the car on the ramp, in flight, sliding to rest).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/GameApplication.h"
#include "games/carramp/CarRamp.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/physics3d/Physics.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<Engine> MakeEngine() {
  EngineOptions o;
  o.headless = true;
  o.inMemoryPreferences = true;
  o.clock = std::make_shared<ManualClock>();
  o.httpTransport = std::make_shared<FakeHttpTransport>();
  o.dataDir = std::filesystem::temp_directory_path() / "lumafox-carramp-bench";
  o.randomSeed = 1;
  return std::make_unique<Engine>(o);
}

CarRamp::Game* StartLevel(Engine& engine) {
  engine.scenes().LoadNow("CarRamp_5", LoadSceneMode::Single);
  engine.Step(kFrame);
  auto* game = FindObjectOfType<CarRamp::Game>(true);
  if (!game) return nullptr;
  game->BeginGame(false);
  game->isPressing = true;  // the finger held from the start
  return game;
}

void BM_CarRampFrame(benchmark::State& state) {
  auto engine = MakeEngine();
  CarRamp::Game* game = StartLevel(*engine);
  if (!game) {
    state.SkipWithError("CarRamp_5 did not load");
    return;
  }
  for (auto _ : state) {
    engine->Step(kFrame);
    if (game->HasEnd()) {
      state.PauseTiming();
      game = StartLevel(*engine);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CarRampFrame)->Unit(benchmark::kMicrosecond);

void BM_CarRampPhysicsStep(benchmark::State& state) {
  auto engine = MakeEngine();
  CarRamp::Game* game = StartLevel(*engine);
  if (!game) {
    state.SkipWithError("CarRamp_5 did not load");
    return;
  }
  // Frames played before measuring: 90 on the ramp, 300 in flight, 560 sliding
  // to rest after the landing.
  for (int64_t i = 0; i < state.range(0); ++i) engine->Step(kFrame);
  Physics::SetAutoSimulation(false);
  for (auto _ : state) Physics::Simulate(0.02f);
  Physics::SetAutoSimulation(true);
}
BENCHMARK(BM_CarRampPhysicsStep)->Arg(90)->Arg(300)->Arg(560)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
