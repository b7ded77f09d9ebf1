#pragma once
// The identity of a level or a shop item: the MD5 digest of its name's UTF-8
// bytes, held as two unsigned 64-bit halves. Played levels and owned items are
// ordered sets of these, written to the progress file in ascending order.
#include <array>
#include <compare>
#include <cstdint>
#include <string_view>

struct LevelHash {
  uint64_t low = 0;   // digest bytes 0..7, little-endian
  uint64_t high = 0;  // digest bytes 8..15, little-endian

  constexpr LevelHash() = default;
  constexpr LevelHash(uint64_t lowHalf, uint64_t highHalf) : low(lowHalf), high(highHalf) {}

  // The hash of a name exactly as written (no trimming, no case folding).
  static LevelHash Of(std::string_view name);
  static LevelHash FromDigest(const std::array<uint8_t, 16>& digest);

  // Negative, zero or positive: the high halves decide, then the low halves,
  // both compared as unsigned numbers.
  constexpr int CompareTo(const LevelHash& other) const {
    if (high != other.high) return high < other.high ? -1 : 1;
    if (low != other.low) return low < other.low ? -1 : 1;
    return 0;
  }
  friend constexpr std::strong_ordering operator<=>(const LevelHash& a, const LevelHash& b) {
    const int c = a.CompareTo(b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }
  friend constexpr bool operator==(const LevelHash& a, const LevelHash& b) { return a.low == b.low && a.high == b.high; }
};
