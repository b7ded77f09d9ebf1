#include "platform/util/Base64.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Base64Test, KnownEncodingsRoundTrip) {
  // The standard test vectors, covering no, one and two padding characters.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(plain), encoded);
    auto decoded = Base64Decode(encoded);
    ASSERT_TRUE(decoded) << encoded;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
  }
}

TEST(Base64Test, AllByteValuesRoundTrip) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(255 - i));
  for (size_t n : {size_t{254}, size_t{255}, size_t{256}}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(n));
    std::string encoded = Base64Encode(part);
    EXPECT_EQ(encoded.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(Base64Decode(encoded), part);
  }
}

TEST(Base64Test, RejectsMalformedText) {
  const char* cases[] = {
      "Zg",        // missing padding
      "Zg=",       // length not a multiple of 4
      "Zm9v Zg==", // blank inside
      "Zm9v\n",    // line break
      "Zm-v",      // URL-safe alphabet is not ours
      "Zm_v",
      "Z===",      // too much padding
      "====",
      "Zg==Zm9v",  // padding before the end
      "Zm=v",      // padding in the middle of a group
      "Zh==",      // bits under the padding not zero
      "Zm9=",
      "Zm9v\xC3\xA9=",
  };
  for (const char* text : cases) EXPECT_FALSE(Base64Decode(text)) << text;
}

}  // namespace
}  // namespace platform
