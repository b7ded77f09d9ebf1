#include "platform/util/Digest.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace platform {
namespace {

TEST(DigestTest, KnownVectors) {
  EXPECT_EQ(ToHexLower(Md5("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(ToHexLower(Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ToHexLower(Sha256("").value()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(ToHexLower(Sha256("abc").value()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(DigestTest, ByteAndTextFormsAgree) {
  const std::vector<uint8_t> bytes = {'a', 'b', 'c', 0x00, 0xff};
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(Md5(bytes), Md5(text));
  ASSERT_TRUE(Sha256(bytes).has_value());
  EXPECT_EQ(Sha256(bytes), Sha256(text));
}

TEST(DigestTest, HexIsLowercaseTwoDigitsPerByte) {
  const std::vector<uint8_t> bytes = {0x00, 0x0a, 0xab, 0xff};
  EXPECT_EQ(ToHexLower(bytes), "000aabff");
  EXPECT_EQ(ToHexLower({}), "");
}

TEST(DigestTest, RandomBytesHaveTheAskedLengthAndVary) {
  EXPECT_TRUE(RandomBytes(0).empty());
  EXPECT_EQ(RandomBytes(33).size(), 33u);
  EXPECT_NE(RandomBytes(16), RandomBytes(16));
}

TEST(DigestTest, UuidsAreVersion4AndUnique) {
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string id = NewUuid();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace platform
