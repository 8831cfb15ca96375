#include <gtest/gtest.h>

#include <string>

#include "colorcore/maths/cicCrcCalculator.h"
#include "colorcore/maths/cicMd5.h"

using namespace CameraImageCore;

namespace {

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, RfcTestSuite) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5::hexDigest(std::string(c.text)), c.digest) << c.text;
}

TEST(Md5, ChunksGiveTheDigestOfTheWhole) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  Md5 md5;
  md5.update(text.data(), 10);
  md5.update(text.data() + 10, text.size() - 10);
  uint8_t digest[Md5::kDigestSize];
  md5.finish(digest);
  md5.init();
  md5.update(text.data(), text.size());
  uint8_t again[Md5::kDigestSize];
  md5.finish(again);
  EXPECT_EQ(std::string(digest, digest + 16), std::string(again, again + 16));
  EXPECT_EQ(Md5::hexDigest(text), "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(CrcCalculator, CheckValueAndChunks) {
  const std::string text = "123456789";
  CrcCalculator crc;
  EXPECT_EQ(crc.compute(text.data(), text.size()), 0xCBF43926u);
  uint32_t running = crc.update(0xFFFFFFFFu, text.data(), 4);
  running = crc.update(running, text.data() + 4, text.size() - 4);
  EXPECT_EQ(running ^ 0xFFFFFFFFu, 0xCBF43926u);
  EXPECT_EQ(crc.compute(nullptr, 0), 0u);
}

}  // namespace
