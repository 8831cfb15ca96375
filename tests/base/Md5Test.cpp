/*
 * Checks the MD5 digest against published values and against Python's hashlib. Data goes through
 * update() in one or more pieces and finish() writes the 16 bytes, while hexDigest() does the
 * whole job for a string. The comparison with Python needs an interpreter that can be started.
 */
#include "base/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/ExternalProgram.h"

namespace Md5Tests {

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, RfcTestSuite) {
  // The last two texts matter for the 64-byte blocks: 62 bytes leave no room for the padding byte
  // and the 8-byte length, and 80 bytes fill more than one block.
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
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
  // Starts the same object over, so that the second digest owes nothing to the first text.
  md5.init();
  md5.update(text.data(), text.size());
  uint8_t again[Md5::kDigestSize];
  md5.finish(again);
  EXPECT_EQ(std::string(digest, digest + 16), std::string(again, again + 16));
  EXPECT_EQ(Md5::hexDigest(text), "9e107d9d372bb6826bd81d3542a419d6");
}

// Writes the high half of each byte first, so 0x0c becomes "0c". The comma joins both appends into
// the one statement of the loop.
std::string hex(const uint8_t* bytes, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += "0123456789abcdef"[bytes[i] >> 4], text += "0123456789abcdef"[bytes[i] & 15];
  return text;
}

TEST(Md5, EqualsPythonsForEveryLengthUpTo300) {
  std::string output;
  ASSERT_EQ(TestSupport::runProgram(
                {TestSupport::pythonInterpreter(), "-c",
                 "import hashlib\n"
                 "for n in range(301): print(hashlib.md5(bytes((i * 7 + 3) % 251 for i in range(n))).hexdigest())\n"},
                &output),
            0);
  std::istringstream expected(output);
  std::vector<uint8_t> data(300);
  // Must stay the same formula as in the Python text above, or every length but 0 would differ.
  // Byte 36, for example, is 255 % 251 = 4.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i * 7 + 3) % 251);
  // Python printed one line for each length in rising order, so line and length stay in step.
  // Pieces of 13 bytes do not divide a block evenly: the fifth covers bytes 52 to 64 and crosses
  // into the second block.
  for (size_t n = 0; n <= 300; ++n) {
    std::string line;
    ASSERT_TRUE(std::getline(expected, line));
    Md5 md5;
    // Fed in uneven pieces, so that the block carry-over is used.
    for (size_t at = 0; at < n; at += 13) md5.update(data.data() + at, std::min<size_t>(13, n - at));
    uint8_t digest[Md5::kDigestSize];
    md5.finish(digest);
    EXPECT_EQ(hex(digest, 16), line) << "length " << n;
  }
  // A digest known from the RFC also checks hex() without relying on Python's output.
  Md5 md5;
  md5.update("abc", 3);
  uint8_t digest[Md5::kDigestSize];
  md5.finish(digest);
  EXPECT_EQ(hex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace Md5Tests
