/*
 * Checks the conversion between clock readings and frame counts, with and without drop-frame
 * numbering. Rates are given in thousandths of a frame per second, so 29970 stands for 30000/1001.
 * The tests go from a reading to a count, then through addition, subtraction and comparison, then
 * across midnight. The last one takes the count from a movie written by ffmpeg and prints it back
 * as the reading ffmpeg was given.
 */
#include "QtTestSupport.h"

#include "base/ErrorValue.h"
#include "clips/qtmeta/MoovParser.h"
#include "clips/qtmeta/Timecode.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace QtTimecodeTests {

namespace {

TEST(QtTimecode, SetAndPrint) {
  // Drop-frame skips numbers, not pictures: two a minute at 29.97, except in each tenth minute. So
  // 00;01;00;02 is 60 * 30 + 2 - 2 = 1800, and 00;10;00;00 is 18000 - 9 * 2 = 17982. At 59.94 an
  // hour is 216000 - 54 * 4 = 215784. Without drop, 23976 simply counts 24 frames to the second.
  struct Case {
    int rate;
    bool drop;
    int h, m, s, f;
    int frames;
    std::string text;
  } cases[] = {
      {29970, true, 0, 1, 0, 2, 1800, "00;01;00;02"},
      {29970, true, 0, 0, 59, 29, 1799, "00;00;59;29"},
      {29970, true, 0, 10, 0, 0, 17982, "00;10;00;00"},
      {29970, true, 0, 9, 59, 29, 17981, "00;09;59;29"},
      {29970, true, 0, 59, 59, 28, 107890, "00;59;59;28"},
      // Four frame numbers a minute at 59.94.
      {59940, true, 0, 1, 0, 4, 3600, "00;01;00;04"},
      {59940, true, 0, 59, 59, 56, 215780, "00;59;59;56"},
      {59940, true, 1, 0, 0, 0, 215784, "01;00;00;00"},
      {25000, false, 10, 0, 0, 0, 900000, "10:00:00:00"},
      {23976, false, 0, 0, 1, 0, 24, "00:00:01:00"},
  };
  for (const Case& c : cases) {
    const Timecode t(c.rate, c.drop, c.h, c.m, c.s, c.f);
    EXPECT_EQ(t.getFrames(), c.frames) << c.text;
    // The printed style follows the argument: semicolons for drop-frame, colons otherwise.
    EXPECT_EQ(t.toString(c.drop), c.text) << c.text;
  }
  const Timecode fractional(29970, true, 0, 1, 0, 2);
  // The rate is kept as an exact fraction rather than as 29.97.
  EXPECT_EQ(fractional.getRate(), 30000);
  EXPECT_EQ(fractional.getDivisor(), 1001);
}

TEST(QtTimecode, RatesAndArithmetic) {
  // Capturing has to start before the constructor, which prints its message. Reading the captured
  // text ends the capture, so the second check starts its own.
  testing::internal::CaptureStdout();
  const Timecode substituted(0, false, 0, 0, 1, 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Substituting 25 frames per second"), std::string::npos);
  // A rate of 0 is replaced by 25, so one second is 25 frames.
  EXPECT_EQ(substituted.getFrames(), 25);
  testing::internal::CaptureStdout();
  EXPECT_THROW(Timecode(12500, false, 0, 0, 0, 0), ErrorValue);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Unsupported frame rate of 12500"), std::string::npos);

  // Counts at different rates cannot be subtracted, even when both are zero.
  EXPECT_THROW((void)(Timecode(25000, false, 0, 0, 0, 0) - Timecode(24000, false, 0, 0, 0, 0)), ErrorValue);
  EXPECT_EQ(Timecode(29970, false, 0, 0, 1, 0) - Timecode(29970, false, 0, 0, 0, 3), 27);
  Timecode t(25000, false, 0, 0, 0, 5);
  t -= 10;
  // 5 - 10 falls below zero, so a day of 86400 * 25 = 2160000 frames is added, giving 2159995.
  EXPECT_EQ(t.getFrames(), 86400 * 25 - 5);
  t += 5;
  // Adding 5 reaches a full day, and the count stays at 2160000 instead of going back to 0.
  EXPECT_EQ(t.getFrames(), 86400 * 25);
  // Real time: one second at 30000/1001 lies after one second at 30.
  EXPECT_TRUE(Timecode(30000, false, 0, 0, 1, 0) < Timecode(29970, false, 0, 0, 1, 0));
  // Both hold 30 frames, which last 1 second at 30 and 1.001 seconds at 30000/1001.
  EXPECT_FALSE(Timecode(29970, false, 0, 0, 1, 0) < Timecode(30000, false, 0, 0, 1, 0));
  EXPECT_EQ(Timecode().toString(false), "00:00:00:00");
}

// Time code is a 24-hour clock: stepping over midnight either way reads on
// the next or the previous day's clock, in both numberings.
TEST(QtTimecode, WrapsAtMidnight) {
  // A drop-frame day at 29.97 has 24 * 107892 = 2589408 frames, not 2592000, so wrapping needs the
  // shorter day. In the 25000 case the first of 26 steps reaches midnight and the other 25 make
  // one second.
  struct Case {
    int rate;
    bool drop;
    int h, m, s, f;
    int step;
    std::string text;
  } cases[] = {
      {24000, false, 23, 59, 59, 23, 1, "00:00:00:00"},
      {25000, false, 23, 59, 59, 24, 26, "00:00:01:00"},
      {29970, true, 23, 59, 59, 29, 1, "00;00;00;00"},
      {59940, true, 23, 59, 59, 59, 3, "00;00;00;02"},
      {23976, false, 0, 0, 0, 0, 2 * 86400 * 24 + 5, "00:00:00:05"},
      {24000, false, 0, 0, 0, 0, -1, "23:59:59:23"},
      {29970, false, 0, 0, 0, 5, -10, "23:59:59:25"},
      {29970, true, 0, 0, 0, 0, -1, "23;59;59;29"},
      {59940, true, 0, 0, 0, 1, -2, "23;59;59;59"},
  };
  for (const Case& c : cases) {
    Timecode t(c.rate, c.drop, c.h, c.m, c.s, c.f);
    // Negative steps go through -= with their magnitude, so the table exercises both operators.
    if (c.step >= 0)
      t += c.step;
    else
      t -= -c.step;
    EXPECT_EQ(t.toString(c.drop), c.text) << c.rate << (c.drop ? " drop " : " ") << c.step;
  }
}

// The timecode sample of ffmpeg's drop-frame movies prints as ffprobe says.
TEST(QtTimecode, FfmpegDropFrameTimecodes) {
  TestSupport::TemporaryFolder folder;
  struct Case {
    const char* rate;
    int code;
    const char* timecode;
  } cases[] = {{"30000/1001", 29970, "00:59:59;28"}, {"60000/1001", 59940, "00:59:59;56"}};
  // Both rounds use one path; -y lets ffmpeg overwrite the first movie. The semicolon before the
  // frames asks ffmpeg for drop-frame.
  for (const Case& c : cases) {
    const std::string path = folder.file("tc.mov");
    ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                                       std::string("testsrc=size=64x48:rate=") + c.rate, "-frames:v", "2", "-c:v",
                                       "prores_ks", "-timecode", c.timecode, path}),
              0);
    const std::string bytes = QtTests::readWhole(path);
    MoovParser parser(QtTests::moovOf(bytes), bytes.size());
    uint32_t offset = 0;
    bool drop = false;
    ASSERT_TRUE(parser.findTimecodeSample(offset, drop)) << c.rate;
    EXPECT_TRUE(drop);
    // Keeps the four-byte read below inside the file.
    ASSERT_LE(offset + 4u, bytes.size());
    uint32_t frames = 0;
    // The sample is a 32-bit big-endian frame count.
    for (int i = 0; i < 4; ++i) frames = (frames << 8) | static_cast<unsigned char>(bytes[offset + i]);
    // Starts at zero and adds the count, so the reading is worked out from frames alone: 107890 at
    // 29.97 must print as 00;59;59;28.
    Timecode t(c.code, true, 0, 0, 0, 0);
    t += static_cast<int>(frames);
    std::string expected = std::string(c.timecode);
    // ffmpeg's notation has a semicolon only before the frames, while toString uses it throughout.
    for (char& ch : expected)
      if (ch == ':') ch = ';';
    EXPECT_EQ(t.toString(true), expected) << c.rate;
  }
}

}  // namespace

}  // namespace QtTimecodeTests
