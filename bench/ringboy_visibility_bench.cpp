// Cost of the hide-and-seek floor's visibility per frame: the arcs seen by the
// seeker in the largest room (20 x 32 with 40 wall outlines: rooms, pillars
// and thin walls), queried from a walk of viewer points as the seeker moves.
// Aim: well under 0.2 ms per query.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "games/ringboy/VisibilityChecker.h"

using platform::Vector2;
using RingBoyGame::VisibilityChecker;
using RingBoyGame::VisibleArc;

namespace {

void AddBox(VisibilityChecker& c, float x0, float z0, float x1, float z1) {
  c.AddPolygon({Vector2(x0, z0), Vector2(x1, z0), Vector2(x1, z1), Vector2(x0, z1)});
}

// A large room: a 5 x 8 grid of blocks of varying shape.
void BuildLargestRoom(VisibilityChecker& c) {
  for (int gx = 0; gx < 5; ++gx)
    for (int gz = 0; gz < 8; ++gz) {
      const float x = 1.5f + gx * 3.8f, z = 1.5f + gz * 3.8f;
      switch ((gx + 2 * gz) % 3) {
        case 0: AddBox(c, x, z, x + 1.6f, z + 1.6f); break;          // pillar
        case 1: AddBox(c, x, z, x + 2.6f, z + 0.3f); break;          // thin wall
        default:
          c.AddPolygon({Vector2(x, z), Vector2(x + 2, z), Vector2(x + 1, z + 1.8f)});  // wedge
      }
    }
  c.SetupFinalize();
}

std::vector<Vector2> ViewerWalk() {
  std::vector<Vector2> walk;
  for (int i = 0; i < 256; ++i) {
    const float t = static_cast<float>(i) / 256.0f;
    // Along the free lanes between the blocks.
    walk.emplace_back(0.8f + 18.4f * t, 0.9f + 3.8f * static_cast<float>(i % 8));
  }
  return walk;
}

void BM_VisibilityLargestRoom(benchmark::State& state) {
  VisibilityChecker checker(20, 32);
  BuildLargestRoom(checker);
  const std::vector<Vector2> walk = ViewerWalk();
  std::vector<VisibleArc> arcs;
  size_t i = 0;
  size_t total = 0;
  for (auto _ : state) {
    checker.GetVisibility(walk[i++ % walk.size()], arcs);
    total += arcs.size();
    benchmark::DoNotOptimize(arcs.data());
  }
  state.counters["arcs"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VisibilityLargestRoom)->Unit(benchmark::kMicrosecond);

void BM_BuildLargestRoom(benchmark::State& state) {
  for (auto _ : state) {
    VisibilityChecker checker(20, 32);
    BuildLargestRoom(checker);
    benchmark::DoNotOptimize(checker.bspTree);
  }
}
BENCHMARK(BM_BuildLargestRoom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
