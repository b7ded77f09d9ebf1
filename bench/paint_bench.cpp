// Cost of the paint canvas's block count. The largest canvas a walk-and-paint
// level uses is 240 x 240 pixels with a 48 x 48 round brush; a frame of play
// stamps once for the character and once for each of up to 12 minions (their
// strokes never pass half a brush per frame), then reads the covered share.
// Reported: the time per stamp and per such frame, and the blocks a stamp
// touches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "games/paint/PaintCoverage.h"

namespace {

using Paint::PaintCoverage;

constexpr int kCanvas = 240, kBrush = 48, kWalkers = 13;

Paint::Pixels Disc(int side) {
  Paint::Pixels p(static_cast<size_t>(side) * side);
  const float r = side / 2.0f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = x + 0.5f - r, dy = y + 0.5f - r;
      p[static_cast<size_t>(y) * side + x] = platform::Color32(dx * dx + dy * dy < r * r ? 255 : 0, 0, 0, 255);
    }
  return p;
}

PaintCoverage Canvas() {
  PaintCoverage c;
  c.Setup(Disc(kBrush), kBrush, kBrush, kCanvas, kCanvas, nullptr);
  Paint::PaintMask mask;
  PaintCoverage::BuildMask(Disc(kCanvas), kCanvas, kCanvas, mask, nullptr);
  c.BeginLayer(mask);
  return c;
}

// Stamp centres that wander over the canvas and past its edges.
std::vector<int> Centres() {
  std::vector<int> out;
  uint32_t s = 12345;
  for (int i = 0; i < 4096; ++i) {
    s = s * 1664525u + 1013904223u;
    out.push_back(static_cast<int>(s >> 8) % (kCanvas + kBrush) - kBrush / 2);
  }
  return out;
}

void BM_CanvasStamp(benchmark::State& state) {
  PaintCoverage c = Canvas();
  const std::vector<int> at = Centres();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.StampAtPixel(at[i % at.size()], at[(i + 1) % at.size()]));
    ++i;
  }
  // Blocks under one brush: (48 / 8 + 1)^2 when it does not line up with the grid.
  state.counters["blocks/stamp"] = (kBrush / 8 + 1) * (kBrush / 8 + 1);
}
BENCHMARK(BM_CanvasStamp);

void BM_CanvasFrame(benchmark::State& state) {
  PaintCoverage c = Canvas();
  const std::vector<int> at = Centres();
  size_t i = 0;
  for (auto _ : state) {
    for (int w = 0; w < kWalkers; ++w, ++i) c.StampAtPixel(at[i % at.size()], at[(i + 7) % at.size()]);
    benchmark::DoNotOptimize(c.Ratio());
  }
  state.counters["stamps/frame"] = kWalkers;
}
BENCHMARK(BM_CanvasFrame)->Unit(benchmark::kMicrosecond);

void BM_CanvasSetup(benchmark::State& state) {
  const Paint::Pixels brush = Disc(kBrush);
  for (auto _ : state) {
    PaintCoverage c;
    benchmark::DoNotOptimize(c.Setup(brush, kBrush, kBrush, kCanvas, kCanvas, nullptr));
  }
}
BENCHMARK(BM_CanvasSetup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
