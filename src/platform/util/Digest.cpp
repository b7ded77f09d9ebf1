#include "platform/util/Digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <iostream>
#include <random>

namespace platform {
namespace {

template <size_t N>
std::array<uint8_t, N> DigestOf(const EVP_MD* md, std::span<const uint8_t> data) {
  std::array<uint8_t, N> out{};
  unsigned int length = 0;
  // EVP_Digest accepts a null pointer only together with a zero length.
  static const uint8_t kEmpty = 0;
  const void* bytes = data.empty() ? &kEmpty : data.data();
  if (EVP_Digest(bytes, data.size(), out.data(), &length, md, nullptr) != 1 || length != N) {
    std::cerr << "[Digest] digest computation failed\n";
    out.fill(0);
  }
  return out;
}

std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::array<uint8_t, 16> Md5(std::span<const uint8_t> data) { return DigestOf<16>(EVP_md5(), data); }
std::array<uint8_t, 16> Md5(std::string_view text) { return Md5(BytesOf(text)); }

std::array<uint8_t, 32> Sha256(std::span<const uint8_t> data) {
  return DigestOf<32>(EVP_sha256(), data);
}
std::array<uint8_t, 32> Sha256(std::string_view text) { return Sha256(BytesOf(text)); }

std::string ToHexLower(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0f]);
  }
  return out;
}

std::vector<uint8_t> RandomBytes(size_t n) {
  std::vector<uint8_t> out(n);
  if (n == 0) return out;
  if (n <= static_cast<size_t>(INT32_MAX) && RAND_bytes(out.data(), static_cast<int>(n)) == 1) {
    return out;
  }
  std::cerr << "[Digest] RAND_bytes failed; using a non-cryptographic fallback\n";
  std::mt19937_64 fallback(std::random_device{}() ^
                           static_cast<uint64_t>(
                               std::chrono::steady_clock::now().time_since_epoch().count()));
  for (auto& b : out) b = static_cast<uint8_t>(fallback());
  return out;
}

std::string NewUuid() {
  std::vector<uint8_t> b = RandomBytes(16);
  b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string hex = ToHexLower(b);
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' +
         hex.substr(16, 4) + '-' + hex.substr(20, 12);
}

}  // namespace platform
