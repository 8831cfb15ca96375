/*
 * Pins exact results of the packed timecode functions, where a 32-bit word holds hours, minutes,
 * seconds and frames as two 4-bit digits each, hours in the top byte. Conversions run between
 * word, text, separate fields and frame count, and unusable input is expected to give a fixed
 * fallback, such as 0 or question marks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "metadata/TimecodeBcd.h"

TEST(TimecodeBcd, WordsAndTexts) {
  EXPECT_EQ(timecodeBcdToText(0x01020304), "01:02:03:04");
  EXPECT_EQ(timecodeBcdToText(0), "00:00:00:00");
  // A digit above 9 is not refused: the top byte A0 counts as 10 * 10 + 0 = 100, so hours can take
  // three places.
  EXPECT_EQ(timecodeBcdToText(0xA0000005), "100:00:00:05");
  EXPECT_EQ(timecodeTextToBcd("01:02:03:04"), 0x01020304u);
  EXPECT_EQ(timecodeTextToBcd("01:02:03:0"), 0u);
  EXPECT_EQ(timecodeTextToBcd(std::string("01:02:03:04", 11).insert(5, 1, '\0')), 0u);
  EXPECT_EQ(timecodeBcdToFrameCount(0x01000000, 25), 90000);
}

TEST(TimecodeBcd, FrameCounts) {
  struct Case {
    int frame, rate;
    uint32_t word;
  } cases[] = {{1499, 25, 0x00005924}, {90000, 25, 0x01000000}, {2073600, 24, 0x24000000},
               {-1, 25, 0}, {10, 0, 0}};
  // Hours do not wrap at a day: 2073600 / 24 / 3600 gives hour 24. 1499 at 25 is 59 seconds and 24
  // frames.
  for (const Case& c : cases) EXPECT_EQ(frameCountToTimecodeBcd(c.frame, c.rate), c.word) << c.frame;
  EXPECT_EQ(frameCountToTimecodeText(5, 0), "??:??:??:??");
  EXPECT_EQ(frameCountToTimecodeText(-5, 25), "00:00:00:00");
}

TEST(TimecodeBcd, ValidTexts) {
  EXPECT_TRUE(isValidTimecodeText("23:59:59;24", 25));
  EXPECT_TRUE(isValidTimecodeText("00:00:00.00", 24));
  EXPECT_FALSE(isValidTimecodeText("24:00:00:00", 25));
  EXPECT_FALSE(isValidTimecodeText("10:00:00:25", 25));
  EXPECT_FALSE(isValidTimecodeText("10:00:00:000", 25));
  EXPECT_FALSE(isValidTimecodeText("10:00:00:00", 0));
  EXPECT_FALSE(isValidTimecodeText("10-00:00:00", 25));
  EXPECT_FALSE(isValidTimecodeText("1a:00:00:00", 25));
}

TEST(TimecodeBcd, FieldsNeedEveryOutput) {
  int h = -1, m = -1, s = -1, f = -1;
  // One null output stops the whole call, so h keeps its -1.
  timecodeBcdToFields(0x12345678, &h, &m, nullptr, &f);
  EXPECT_EQ(h, -1);
  timecodeBcdToFields(0x12345678, &h, &m, &s, &f);
  EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + f, 12345678);
  uint32_t word = 0;
  timecodeFieldsToBcd(1, 2, 3, 4, &word);
  EXPECT_EQ(word, 0x01020304u);
  timecodeFieldsToBcd(1, 2, 3, 4, nullptr);
}

TEST(TimecodeBcd, BufferTexts) {
  char buffer[40];
  // Capacity 4 leaves room for three digits and the terminator, and the lowest digits of 12345 are
  // the ones kept.
  EXPECT_EQ(formatFixedDigits(buffer, 4, 12345, 6), 3);
  EXPECT_STREQ(buffer, "345");
  EXPECT_EQ(formatFixedDigits(buffer, 10, 7, 3), 3);
  EXPECT_STREQ(buffer, "007");

  EXPECT_EQ(timecodeBcdToDashedText(buffer, 14, 0x12345678), 11);
  EXPECT_STREQ(buffer, "12-34-56-78");
  // The two hex digits of each byte come out swapped, 12 as 21.
  EXPECT_EQ(userBitsToText(buffer, 14, 0x12345678), 12);
  EXPECT_STREQ(buffer, "-21-43-65-87");
  EXPECT_EQ(userBitsToText(buffer, 14, 0xABCDEF01), 12);
  EXPECT_STREQ(buffer, "-BA-DC-FE-10");
  EXPECT_EQ(wordToBinaryText(buffer, 34, 0x80000001), 32);
  EXPECT_STREQ(buffer, "10000000000000000000000000000001");

  // The fill shows that a refused capacity leaves the buffer's start alone; 33 is refused for the
  // 32 binary digits, 34 accepted.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(wordToBinaryText(buffer, 33, 1), 0);
  EXPECT_EQ(timecodeBcdToDashedText(buffer, 13, 1), 0);
  EXPECT_EQ(userBitsToText(buffer, 13, 1), 0);
  EXPECT_EQ(buffer[0], 'x');
}
