#pragma once
// Digests, random bytes and UUIDs over OpenSSL's libcrypto: content hashes (item and level
// keys), request signatures and unique ids all come from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::array<uint8_t, 16> Md5(std::span<const uint8_t> data);
std::array<uint8_t, 16> Md5(std::string_view text);

// SHA-256 through libcrypto. A failure (the library refuses or lacks the
// algorithm) is no digest: none comes back, and the caller decides what to do.
std::optional<std::array<uint8_t, 32>> Sha256(std::span<const uint8_t> data);
std::optional<std::array<uint8_t, 32>> Sha256(std::string_view text);

// Two lowercase hexadecimal digits per byte, in order.
std::string ToHexLower(std::span<const uint8_t> bytes);

// n bytes from the system's cryptographic generator. Should the generator ever fail,
// the failure is logged and the bytes come from a non-cryptographic fallback, so callers
// always get n bytes.
std::vector<uint8_t> RandomBytes(size_t n);

// A random (version 4) UUID: lowercase, 8-4-4-4-12 hexadecimal digits.
std::string NewUuid();

}  // namespace platform
