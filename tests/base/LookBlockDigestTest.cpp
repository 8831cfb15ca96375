#include "base/LookBlockDigest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace LookBlockDigestTests {

// A block whose digested part is "abc": its seal is RFC 1321's digest of it.
std::vector<uint8_t> abcBlock() {
  std::vector<uint8_t> block(LookBlockDigest::kStart, 0x5a);
  for (char c : std::string("abc")) block.push_back(static_cast<uint8_t>(c));
  return block;
}

TEST(LookBlockDigest, SealStoresTheDigestOfTheBytesFrom36On) {
  std::vector<uint8_t> block = abcBlock();
  LookBlockDigest::seal(block.data(), block.size());
  const uint8_t expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(std::memcmp(block.data() + LookBlockDigest::kOffset, expected, sizeof expected), 0);
  // Only the digest's own bytes change.
  for (size_t i = 0; i < LookBlockDigest::kOffset; ++i) EXPECT_EQ(block[i], 0x5a) << i;
  for (size_t i = LookBlockDigest::kOffset + 16; i < LookBlockDigest::kStart; ++i) EXPECT_EQ(block[i], 0x5a) << i;
  EXPECT_TRUE(LookBlockDigest::matches(block.data(), block.size()));
}

// The head before the digest is outside what it covers; the digest itself
// and every byte from 36 on are not.
TEST(LookBlockDigest, MatchesSeesChangesFrom36OnAndToTheDigest) {
  std::vector<uint8_t> sealed = abcBlock();
  LookBlockDigest::seal(sealed.data(), sealed.size());
  const struct {
    size_t at;
    bool matches;
  } cases[] = {{0, true}, {19, true}, {LookBlockDigest::kOffset, false}, {35, false}, {36, false}, {38, false}};
  for (const auto& c : cases) {
    std::vector<uint8_t> block = sealed;
    block[c.at] ^= 1;
    EXPECT_EQ(LookBlockDigest::matches(block.data(), block.size()), c.matches) << c.at;
  }
}

TEST(LookBlockDigest, BlockShorterThanTheDigestedPartHasNoSeal) {
  std::vector<uint8_t> block(LookBlockDigest::kStart - 1, 0);
  LookBlockDigest::seal(block.data(), block.size());
  EXPECT_EQ(block, std::vector<uint8_t>(LookBlockDigest::kStart - 1, 0));
  EXPECT_FALSE(LookBlockDigest::matches(block.data(), block.size()));
}

}  // namespace LookBlockDigestTests
