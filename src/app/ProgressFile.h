#pragma once
// The byte layout of the progress file "game.bin" (little-endian):
//   u16 version (1) | u16 n | n x (u64 low, u64 high) played levels, ascending
//   | i32 cash | u16 m | m x (u64 low, u64 high) owned items, ascending
// Encoding refuses sets that a 16-bit count cannot hold; decoding keeps
// everything read before a cut or a fault.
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
  std::optional<int32_t> cash;  // none when the file ends before it
  std::set<LevelHash> ownedItems;
  std::string error;            // empty when the whole file was read
};

// Reads what the bytes hold. A version of 0 ends the read (nothing further,
// no error). A short file fills `error` and keeps the records read before the
// cut; a half record counts as not read.
Contents Decode(std::span<const uint8_t> bytes);

}  // namespace ProgressFile
