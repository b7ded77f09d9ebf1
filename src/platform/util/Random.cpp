#include "platform/util/Random.h"

#include <algorithm>

namespace platform {
namespace {

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix64(x);
  uint64_t b = SplitMix64(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  // The generator must never sit in the all-zero state.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
  const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

uint32_t Random::Below(uint32_t span) {
  // Draws under the threshold would make the low residues more likely; redraw them.
  const uint32_t threshold = (0u - span) % span;
  for (;;) {
    uint32_t r = NextU32();
    if (r >= threshold) return r % span;
  }
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  const auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(static_cast<int64_t>(a) + Below(span));
}

int Random::RangeInclusive(int a, int b) {
  if (b <= a) return a;
  const int64_t span = static_cast<int64_t>(b) - a + 1;
  if (span > UINT32_MAX) return static_cast<int>(static_cast<int64_t>(a) + NextU32());
  return static_cast<int>(static_cast<int64_t>(a) + Below(static_cast<uint32_t>(span)));
}

float Random::Value() {
  // Both operands are exact in a float and the division is correctly rounded, so the top
  // draw is exactly 1 and the result is the same everywhere.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) {
  const float v = a + (b - a) * Value();
  // Rounding in the line above may step just past an end; keep the promise of [a, b].
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

}  // namespace platform
