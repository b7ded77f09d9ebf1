/*
 * Computes MD5 and SHA-256 digests, writes bytes as hexadecimal text, and produces random bytes
 * and UUIDs. The text overloads view the characters as bytes and forward to the span overloads.
 * SHA-256 goes through libcrypto and may yield no digest, whereas MD5 is worked out locally and
 * has no failure path. NewUuid draws from RandomBytes and formats through ToHexLower. Apart from a
 * constant table built on first use, the code here keeps no state of its own between calls.
 */
#include "platform/util/Digest.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <random>

namespace platform {
namespace {

// N has to match the output size of md, because EVP_Digest writes into out before length is
// compared with N.
template <size_t N>
std::optional<std::array<uint8_t, N>> DigestOf(const EVP_MD* md, std::span<const uint8_t> data) {
  std::array<uint8_t, N> out{};
  unsigned int length = 0;
  // EVP_Digest accepts a null pointer only together with a zero length.
  static const uint8_t kEmpty = 0;
  const void* bytes = data.empty() ? &kEmpty : data.data();
  if (!md || EVP_Digest(bytes, data.size(), out.data(), &length, md, nullptr) != 1 || length != N) {
    // A failed call can leave entries in OpenSSL's error queue for this thread; clearing them
    // keeps a later, unrelated call from reporting them.
    ERR_clear_error();
    return std::nullopt;
  }
  return out;
}

// The span borrows the characters, so it is valid only as long as the text behind it.
std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

// MD5 (RFC 1321) computed here: the digest names levels and items, so it must
// never fail (a crypto library may refuse MD5 by policy), and a zero digest
// would give every name the same key.
std::array<uint8_t, 16> Md5(std::span<const uint8_t> data) {
  static const std::array<uint32_t, 64> kSine = [] {
    // Entry i is the integer part of |sin(i + 1)| * 2^32, with the angle in radians; the first one
    // is 0xd76aa478.
    std::array<uint32_t, 64> t{};
    for (size_t i = 0; i < 64; ++i)
      t[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
    return t;
  }();
  static constexpr uint8_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                         5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                         4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                         6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
  // Folds exactly 64 bytes at p into state, so blocks must be passed in message order.
  auto block = [&](const uint8_t* p) {
    uint32_t m[16];
    // Assembling words by shifts gives the same digest on any byte order: bytes 01 02 03 04 become
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
      m[i] = static_cast<uint32_t>(p[i * 4]) | static_cast<uint32_t>(p[i * 4 + 1]) << 8 |
             static_cast<uint32_t>(p[i * 4 + 2]) << 16 | static_cast<uint32_t>(p[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      // Each group of 16 steps has its own mixing function and its own order of message words;
      // steps 16 and 17, for instance, read words 1 and 6.
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      // The sum must be taken before the variables rotate, since it needs the old a. Likewise b
      // changes last, after c has received its old value.
      const uint32_t sum = a + f + kSine[i] + m[g];
      a = d;
      d = c;
      c = b;
      b = b + ((sum << kShift[i]) | (sum >> (32 - kShift[i])));
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
  };
  const size_t whole = data.size() / 64 * 64;
  for (size_t at = 0; at < whole; at += 64) block(data.data() + at);
  // The tail, the 0x80 marker, zeros, and the length in bits (little-endian).
  uint8_t tail[128] = {};
  const size_t rest = data.size() - whole;
  if (rest) std::copy(data.begin() + static_cast<std::ptrdiff_t>(whole), data.end(), tail);
  tail[rest] = 0x80;
  // The marker takes one byte and the length eight, so at most 55 left-over bytes fit into one
  // block (55 + 1 + 8 = 64). With 56 or more, the padding runs into a second block.
  const size_t tailLength = rest < 56 ? 64 : 128;
  const uint64_t bits = static_cast<uint64_t>(data.size()) * 8u;
  for (int i = 0; i < 8; ++i) tail[tailLength - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t at = 0; at < tailLength; at += 64) block(tail + at);
  std::array<uint8_t, 16> out{};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<uint8_t>(state[i] >> (8 * k));
  return out;
}
std::array<uint8_t, 16> Md5(std::string_view text) { return Md5(BytesOf(text)); }

std::optional<std::array<uint8_t, 32>> Sha256(std::span<const uint8_t> data) {
  return DigestOf<32>(EVP_sha256(), data);
}
std::optional<std::array<uint8_t, 32>> Sha256(std::string_view text) { return Sha256(BytesOf(text)); }

std::string ToHexLower(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // The high half goes first, so 0xaf becomes "af".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0f]);
  }
  return out;
}

std::vector<uint8_t> RandomBytes(size_t n) {
  std::vector<uint8_t> out(n);
  if (n == 0) return out;
  // RAND_bytes takes its count as an int, so a larger request goes to the fallback without calling
  // it.
  if (n <= static_cast<size_t>(INT32_MAX) && RAND_bytes(out.data(), static_cast<int>(n)) == 1) {
    return out;
  }
  std::cerr << "[Digest] RAND_bytes failed; using a non-cryptographic fallback\n";
  // Mixing in the clock varies the seed even where random_device is deterministic.
  std::mt19937_64 fallback(std::random_device{}() ^
                           static_cast<uint64_t>(
                               std::chrono::steady_clock::now().time_since_epoch().count()));
  for (auto& b : out) b = static_cast<uint8_t>(fallback());
  return out;
}

std::string NewUuid() {
  std::vector<uint8_t> b = RandomBytes(16);
  // Only the top bits are replaced, the rest stay random: 0xe7 becomes 0x47 in byte 6 and 0xa7 in
  // byte 8.
  b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string hex = ToHexLower(b);
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' +
         hex.substr(16, 4) + '-' + hex.substr(20, 12);
}

}  // namespace platform
