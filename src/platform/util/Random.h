#pragma once
// A seedable random source whose sequence depends only on the seed: xoshiro128** seeded
// through splitmix64, with our own range mapping, so recorded level replays and tests draw
// the same numbers on every compiler and standard library.

#include <cstdint>

namespace platform {

class Random {
 public:
  explicit Random(uint64_t seed);

  void Seed(uint64_t seed);

  uint32_t NextU32();

  // Uniform in [a, b); a when b <= a.
  int Range(int a, int b);
  // Uniform in [a, b]; a when b <= a.
  int RangeInclusive(int a, int b);
  // Uniform in [a, b], both ends included; the arguments may come in either order.
  float Range(float a, float b);
  // Uniform in [0, 1], both ends included (2^24 evenly spaced steps).
  float Value();

 private:
  // Uniform in [0, span) without modulo bias; span > 0.
  uint32_t Below(uint32_t span);

  uint32_t s_[4];
};

}  // namespace platform
