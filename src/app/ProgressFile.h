#pragma once
// The byte layout of the progress file "game.bin" (little-endian):
//   u16 version (1) | u16 n | n x (u64 low, u64 high) played levels, ascending
//   | i32 cash | u16 m | m x (u64 low, u64 high) owned items, ascending
// The file is exactly 10 + 16 (n + m) bytes long. Encoding refuses sets that a
// 16-bit count cannot hold; decoding trusts a file only as a whole.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/LevelHash.h"

namespace ProgressFile {

constexpr uint16_t kVersion = 1;
constexpr size_t kMaxHashes = 0xFFFF;

// The file's bytes; none (with the reason in `error`) when a set holds more
// than kMaxHashes hashes.
std::optional<std::vector<uint8_t>> Encode(const std::set<LevelHash>& playedLevels, int32_t cash,
                                           const std::set<LevelHash>& ownedItems, std::string* error = nullptr);

struct Contents {
  uint16_t version = 0;
  std::set<LevelHash> playedLevels;
  std::optional<int32_t> cash;  // none when the file could not be read
  std::set<LevelHash> ownedItems;
  std::string error;            // empty when the whole file was read
  bool readable() const { return error.empty(); }
};

// Reads what the bytes hold, all or nothing: a version other than 1, a file
// cut short, or one whose length does not match its own counts (too short or
// too long) fills `error` and leaves the sets empty and the cash unset.
Contents Decode(std::span<const uint8_t> bytes);

}  // namespace ProgressFile
