#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/ExternalProgram.h"

namespace PictraTests {

namespace {

const char* const kPictra = "Helpers/pictra.dpx";

// The 10-bit codes of the eleven grey-scale steps (one stop apart, mid grey
// the sixth) and of the chart's mid-grey patch, read straight from the
// packed 32-bit words (method A: red in bits 22 to 31).
const char* const kReadCodes =
    "import sys, struct, numpy as np\n"
    "data = open(sys.argv[1], 'rb').read()\n"
    "offset = struct.unpack('>I', data[4:8])[0]\n"
    "words = np.frombuffer(data, dtype='>u4', offset=offset, count=1920 * 1080).reshape(1080, 1920)\n"
    "step = (1920 - 160) // 11\n"
    "codes = [int(words[910, 80 + i * step + step // 2] >> 22) for i in range(11)]\n"
    "codes.append(int(words[290 + 3 * 136 + 60, (1920 - 800) // 2 + 3 * 136 + 60] >> 22))\n"
    "print(' '.join(str(c) for c in codes))\n";

}  // namespace

TEST(Pictra, IsATenBitLogDpxThatImageMagickReads) {
  std::string out;
  ASSERT_EQ(TestSupport::runProgram({"identify", "-format", "%m %w %h %z %[colorspace]", kPictra}, &out), 0);
  EXPECT_EQ(out, "DPX 1920 1080 10 Log");
}

// Log encoding: equal steps of light give equal steps of code (about 79 a
// stop from one stop above grey on, at 0.2566 per decade), mid grey sits near 0.391 of full
// scale, and neither end of the scale is clipped.
TEST(Pictra, GreyScaleIsLogEncoded) {
  std::string out;
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", kReadCodes, kPictra}, &out), 0);
  std::istringstream in(out);
  std::vector<int> codes;
  for (int code; in >> code;) codes.push_back(code);
  ASSERT_EQ(codes.size(), 12u) << out;
  EXPECT_NEAR(codes[5], 400, 3) << out;
  EXPECT_EQ(codes[11], codes[5]) << out;
  for (int i = 7; i < 11; ++i) EXPECT_NEAR(codes[i] - codes[i - 1], 79, 3) << out;
  for (int i = 1; i < 6; ++i) EXPECT_GT(codes[i], codes[i - 1]) << out;
  EXPECT_GT(codes[0], 90) << out;
  EXPECT_LT(codes[10], 1000) << out;
}

}  // namespace PictraTests
