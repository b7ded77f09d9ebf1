#pragma once
// Base64 with the standard alphabet and '=' padding, as used by backend payloads and
// saved blobs. Decoding is strict: no whitespace, no missing padding, no stray characters.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string Base64Encode(std::span<const uint8_t> data);
std::string Base64Encode(std::string_view text);

// nullopt when the length is not a multiple of 4, a character is outside the alphabet,
// padding appears anywhere but the last one or two places, or the bits under the padding
// are not zero (so every accepted text is the one encoding of its bytes).
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace platform
