/*
 * Packs the played levels, cash and owned items into little-endian bytes and unpacks them again.
 * The layout is a 2-byte version, a 2-byte count followed by 16 bytes per level, 4 bytes of cash,
 * and a second counted block for the items. Encode and Decode go through these fields in the same
 * order, so a change to one needs the same change in the other. Decode gives back either the full
 * contents or just a version and an error text.
 */
#include "app/ProgressFile.h"

namespace ProgressFile {

namespace {

class Writer {
 public:
  void U16(uint16_t v) { Put(v, 2); }
  void I32(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
  void U64(uint64_t v) { Put(v, 8); }
  void Hashes(const std::set<LevelHash>& hashes) {
    // The count has only two bytes, which is why Encode checks both sets against kMaxHashes before
    // writing anything.
    U16(static_cast<uint16_t>(hashes.size()));
    for (const LevelHash& h : hashes) {  // std::set walks in ascending order
      U64(h.low);
      U64(h.high);
    }
  }
  std::vector<uint8_t> bytes;

 private:
  void Put(uint64_t v, int size) {
    // Lowest byte first, whatever the machine's own order: 0x1234 goes out as 34 12.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool U16(uint16_t& out) {
    uint64_t v;
    if (!Take(2, v)) return false;
    out = static_cast<uint16_t>(v);
    return true;
  }
  bool I32(int32_t& out) {
    uint64_t v;
    if (!Take(4, v)) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  bool U64(uint64_t& out) { return Take(8, out); }

 private:
  bool Take(size_t size, uint64_t& out) {
    // pos_ never passes the end, so this subtraction cannot wrap. A short read leaves pos_ and out
    // untouched.
    if (bytes_.size() - pos_ < size) return false;
    out = 0;
    for (size_t i = 0; i < size; ++i) out |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += size;
    return true;
  }
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// n records into `out`; false at the first record the bytes cannot finish.
bool ReadHashes(Reader& in, std::set<LevelHash>& out) {
  uint16_t count;
  if (!in.U16(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    LevelHash h;
    if (!in.U64(h.low) || !in.U64(h.high)) return false;
    out.insert(h);
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> Encode(const std::set<LevelHash>& playedLevels, int32_t cash,
                                           const std::set<LevelHash>& ownedItems, std::string* error) {
  auto tooMany = [&](const char* what, size_t n) {
    if (error)
      *error = std::string("Too many ") + what + " to save: " + std::to_string(n) + " (at most " +
               std::to_string(kMaxHashes) + ")";
    return std::nullopt;
  };
  if (playedLevels.size() > kMaxHashes) return tooMany("played levels", playedLevels.size());
  if (ownedItems.size() > kMaxHashes) return tooMany("owned items", ownedItems.size());
  Writer out;
  // The fixed part is 10 bytes: 2 for the version, 2 for each of the two counts and 4 for the
  // cash.
  out.bytes.reserve(10 + 16 * (playedLevels.size() + ownedItems.size()));
  out.U16(kVersion);
  out.Hashes(playedLevels);
  out.I32(cash);
  out.Hashes(ownedItems);
  return std::move(out.bytes);
}

Contents Decode(std::span<const uint8_t> bytes) {
  Contents c;
  Reader in(bytes);
  // Starts from fresh Contents, so half-read levels or cash never reach the caller; only the
  // version is carried over.
  auto fail = [&](std::string why) {
    Contents bad;
    bad.version = c.version;
    bad.error = std::move(why);
    return bad;
  };
  const std::string size = std::to_string(bytes.size()) + " bytes";
  if (!in.U16(c.version)) return fail("it ends inside the version (" + size + ")");
  if (c.version != kVersion)
    return fail("its version is " + std::to_string(c.version) + ", only " + std::to_string(kVersion) +
                " can be read (" + size + ")");
  if (!ReadHashes(in, c.playedLevels)) return fail("it ends inside the played levels (" + size + ")");
  int32_t cash;
  if (!in.I32(cash)) return fail("it ends inside the cash (" + size + ")");
  c.cash = cash;
  if (!ReadHashes(in, c.ownedItems)) return fail("it ends inside the owned items (" + size + ")");
  // The counts as written, not the set sizes: a file may repeat a hash.
  const size_t levels = (static_cast<size_t>(bytes[3]) << 8) | bytes[2];
  // Version, level count and cash take 8 bytes together, so 3 levels put the item count at 8 + 48
  // = 56. The reads above have already shown that these bytes exist.
  const size_t itemsAt = 8 + 16 * levels;
  const size_t items = (static_cast<size_t>(bytes[itemsAt + 1]) << 8) | bytes[itemsAt];
  const size_t expected = 10 + 16 * (levels + items);
  // The reads only prove that there are enough bytes; this comparison turns down a file with extra
  // bytes at its end.
  if (bytes.size() != expected)
    return fail("it is " + size + " long, but its counts (" + std::to_string(levels) + " levels, " +
                std::to_string(items) + " items) make " + std::to_string(expected));
  return c;
}

}  // namespace ProgressFile
