// A flood: a pin level whose four spawners pour 500 drops each (2,000 in
// all), played frame by frame on the null renderer with one fixed step per
// frame. Timed is the engine's 2D simulation of each frame (the physics
// subsystem's step and its hook delivery, measured around it inside the
// frame), against the Box2D step inside it: Box2D's own timing of its world's
// step, which is raw Box2D on the very drops the engine simulates, in the
// same state.
//
// Beside it runs a plain Box2D world that mirrors the level's bodies,
// triggers (as sensors) and joints and is stepped with the same settings
// right after; it gains each drop when the engine's world does and loses it
// when the drop dies. Its time shows that the engine's world is set up to do
// no more work than a plain one, but it is no baseline: nearly all of a
// frame is Box2D's continuous collision of the drops, whose cost follows the
// exact pile, and the two piles part within a few hundred frames (the same
// work in another order). Frame by frame the two worlds then differ by up to
// four times, either way.
//
// One level is played through once, the plain world alongside from the first
// frame (so both have the same history: a fresh copy of a running world
// steps markedly cheaper than the world it was copied from, its broad-phase
// boxes being tight again). Each row times a short window of its frames:
// while the drops pour, and once all 2,000 have poured and spread. A frame
// of 2,000 drops costs hundreds of milliseconds in each world, which keeps
// the play short: it ends before the pile settles.
// `ratio` is the engine's time over its Box2D step's; `box_ms` that step per
// frame, `plain_ms` the plain world's; after the table, one `ratio:` line per
// row (see bench/README.md).
//   bench_flood_bench --scene=LiquidsBench
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HeadlessEngine.h"
#include "RawBox2D.h"
#include "games/pullthepin/liquids/LiquidSpawner.h"
#include "minigame/BaseGame.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {

constexpr float kFrameTime = 0.02f;  // one fixed step per frame
constexpr int kDropsPerSpawner = 500;
std::string g_scene = "LiquidsBench";
std::vector<std::string> g_ratioLines;

// The timed windows: frames [from, to) of the level (the pour ends near frame 500).
struct Window {
  const char* phase;
  int from, to;
};
constexpr Window kWindows[] = {{"pouring", 240, 270}, {"spreading", 502, 510}};

// Times the physics subsystem inside the engine's frame: it runs just before
// and just after the physics systems (order 10) in both fixed-step phases.
double g_physicsSeconds = 0;
double g_boxSeconds = 0;  // of that, the engine world's Box2D step
const b2World* g_world = nullptr;
int g_fixedSteps = 0;
std::chrono::steady_clock::time_point g_start;

class StopwatchBefore final : public EngineSystem {
 public:
  const char* SystemName() const override { return "bench.before"; }
  int order() const override { return 9; }
  void OnFixedStep(float) override { g_start = std::chrono::steady_clock::now(); }
  void OnAfterFixedStep() override { g_start = std::chrono::steady_clock::now(); }
};
class StopwatchAfter final : public EngineSystem {
 public:
  const char* SystemName() const override { return "bench.after"; }
  int order() const override { return 11; }
  void OnFixedStep(float) override {
    g_physicsSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
    if (g_world) g_boxSeconds += 1e-3 * g_world->GetProfile().step;
    ++g_fixedSteps;
  }
  void OnAfterFixedStep() override {
    g_physicsSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
  }
};
const bool kStopwatches =
    (EngineSystems::Add("bench.before", [](Engine&) -> std::unique_ptr<EngineSystem> { return std::make_unique<StopwatchBefore>(); }),
     EngineSystems::Add("bench.after", [](Engine&) -> std::unique_ptr<EngineSystem> { return std::make_unique<StopwatchAfter>(); }),
     true);

// A raw world kept holding the same bodies and joints as the engine's: bodies
// that appeared are copied as they stand, bodies that went are removed.
class Mirror {
 public:
  explicit Mirror(Physics2DSystem& sys) : sys_(sys), raw_(sys) {
    // The first copy took every body the engine had.
    for (b2Body* b = sys.world().GetBodyList(); b; b = b->GetNext())
      if (b->GetFixtureList()) copied_.insert(b);
  }
  void Update() {
    std::unordered_set<b2Body*> seen;
    std::vector<b2Body*> added;
    for (b2Body* b = sys_.world().GetBodyList(); b; b = b->GetNext()) {
      if (!b->GetFixtureList()) continue;
      seen.insert(b);
      if (!copied_.count(b)) added.push_back(b);
    }
    for (auto it = copied_.begin(); it != copied_.end();) {
      if (!seen.count(*it)) {
        raw_.Remove(*it);
        it = copied_.erase(it);
      } else {
        ++it;
      }
    }
    // Newest first in the list: copy oldest first, as they were made.
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
      raw_.Copy(*it);
      copied_.insert(*it);
    }
    raw_.CopyJoints();
  }
  bench2d::RawWorld& raw() { return raw_; }

 private:
  Physics2DSystem& sys_;
  bench2d::RawWorld raw_;
  std::unordered_set<b2Body*> copied_;
};

struct Flood {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  Physics2DSystem* physics = nullptr;
  std::unique_ptr<Mirror> mirror;
  int frame = 0;
  double engineSeconds = 0, boxSeconds = 0, rawSeconds = 0;
  bool ok = false;

  Flood() {
    dir = bench::TempDataDir("flood");
    engine = std::make_unique<Engine>(bench::HeadlessOptions(dir, clock));
    if (!engine->scenes().LoadNow(g_scene, LoadSceneMode::Single)) return;
    int spawners = 0;
    for (auto* s : FindObjectsOfType<PullThePinGame::Water2D::LiquidSpawner>()) {
      s->DropCount = kDropsPerSpawner;
      ++spawners;
    }
    physics = engine->GetSystem<Physics2DSystem>();
    if (!spawners || !physics) return;
    Frame();
    Frame();
    for (BaseGame::BaseGame* game : FindObjectsOfType<BaseGame::BaseGame>())
      if (game->runState == BaseGame::BaseGame::RunState::IDLE) game->BeginGame(false);
    mirror = std::make_unique<Mirror>(*physics);
    g_world = &physics->world();
    ok = true;
  }
  ~Flood() {
    // A new flood may already have taken the stopwatch.
    if (physics && g_world == &physics->world()) g_world = nullptr;
    mirror.reset();
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Frame() {
    clock->Advance(kFrameTime);
    g_physicsSeconds = g_boxSeconds = 0;
    g_fixedSteps = 0;
    engine->Step(kFrameTime);
    ++frame;
    if (!mirror) return;
    engineSeconds += g_physicsSeconds;
    boxSeconds += g_boxSeconds;
    mirror->Update();
    for (int i = 0; i < g_fixedSteps; ++i) rawSeconds += mirror->raw().TimedStep(kFrameTime);
  }
};

// The level played so far, shared by the rows (which run in frame order).
std::unique_ptr<Flood> g_flood;

void BM_Flood(benchmark::State& state, Window window) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!g_flood || g_flood->frame > window.from) g_flood = std::make_unique<Flood>();
    Flood& flood = *g_flood;
    if (!flood.ok) {
      state.SkipWithError(("no pin level with spawners in scene " + g_scene).c_str());
      break;
    }
    while (flood.frame < window.from) flood.Frame();
    flood.engineSeconds = flood.boxSeconds = flood.rawSeconds = 0;
    const int frames = window.to - window.from;
    while (flood.frame < window.to) flood.Frame();
    const double ratio = flood.engineSeconds / flood.boxSeconds;
    const int awake = AwakeBodiesOf(*flood.physics);
    const int drops = static_cast<int>(flood.physics->bodyCount());
    state.counters["ratio"] = ratio;
    state.counters["engine_ms"] = 1e3 * flood.engineSeconds / frames;
    state.counters["box_ms"] = 1e3 * flood.boxSeconds / frames;
    state.counters["plain_ms"] = 1e3 * flood.rawSeconds / frames;
    state.counters["bodies"] = static_cast<double>(drops);
    state.counters["awake"] = awake;
    char line[400];
    std::snprintf(line, sizeof line,
                  "ratio: flood level simulation, engine / its Box2D step, %s: %.2fx (goal <= 1.1x; frames %d-%d, %d bodies, %d awake, %d joints; Box2D %.1f ms a frame; a plain world of the same drops %.1f ms, %.2fx)",
                  window.phase, ratio, window.from, window.to, drops, awake, flood.physics->world().GetJointCount(),
                  1e3 * flood.boxSeconds / frames, 1e3 * flood.rawSeconds / frames, flood.engineSeconds / flood.rawSeconds);
    g_ratioLines.push_back(line);
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scene=", 8) == 0)
      g_scene = argv[i] + 8;
    else
      rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  for (const Window& w : kWindows)
    benchmark::RegisterBenchmark((std::string("BM_Flood/") + w.phase).c_str(), BM_Flood, w)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_flood.reset();
  for (const std::string& line : g_ratioLines) std::printf("%s\n", line.c_str());
  return 0;
}
