/*
 * Hashes a name with MD5 and splits the digest into two numbers.
 */
#include "app/LevelHash.h"

#include "platform/util/Digest.h"

namespace {

uint64_t LittleEndian64(const uint8_t* bytes) {
  uint64_t v = 0;
  // Runs from the last byte down, so bytes[0] ends up lowest.
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[i];
  return v;
}

}  // namespace

LevelHash LevelHash::FromDigest(const std::array<uint8_t, 16>& digest) {
  return LevelHash(LittleEndian64(digest.data()), LittleEndian64(digest.data() + 8));
}

LevelHash LevelHash::Of(std::string_view name) { return FromDigest(platform::Md5(name)); }
