/*
 * Checks a timecode value that keeps hours, minutes, seconds and frames in range by carrying and
 * by wrapping at 24 hours. Rate types 1, 2 and 3 stand for 24, 25 and 30 frames per second. Values
 * are built from parts, frame counts or text, then combined and printed; most expectations go
 * through one helper that shows the parts, the rate type and a mark for invalid values in a single
 * string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "base/ErrorValue.h"
#include "metadata/TimecodeValue.h"

namespace {

std::string fields(const TimecodeValue& v) {
  // Five ints of up to 11 characters, four separators, the mark and the terminator need 61 bytes,
  // so even extreme values fit.
  char text[64];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d/%d%s", v.getHours(), v.getMinutes(), v.getSeconds(),
                v.getFrames(), v.getRateType(), v.isValid() ? "" : "!");
  return text;
}

}  // namespace

TEST(TimecodeValue, Normalises) {
  EXPECT_EQ(fields(TimecodeValue(23, 59, 59, 25, 2)), "00:00:00:00/2");
  EXPECT_EQ(fields(TimecodeValue(0, 0, 0, -1, 1)), "23:59:59:23/1");
  // 49 frames at 25 carry one second and leave 24; 125 + 1 = 126 seconds is then 2 minutes and 6
  // seconds.
  EXPECT_EQ(fields(TimecodeValue(0, 0, 125, 49, 2)), "00:02:06:24/2");
  // An unsupported rate counts -1 frames per second.
  EXPECT_EQ(fields(TimecodeValue(10, 0, 0, 12, 0)), "09:59:48:00/0");
  // Carrying from parts at the limits of int must still end inside the normal ranges.
  const TimecodeValue extreme(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 3);
  EXPECT_TRUE(extreme.getHours() >= 0 && extreme.getHours() <= 23 && extreme.getMinutes() >= 0 &&
              extreme.getMinutes() <= 59 && extreme.getSeconds() >= 0 && extreme.getSeconds() <= 59 &&
              extreme.getFrames() >= 0 && extreme.getFrames() < 30)
      << fields(extreme);
}

TEST(TimecodeValue, FrameCounts) {
  EXPECT_EQ(fields(TimecodeValue(90000, 2)), "01:00:00:00/2");
  // With -1 frames per second, 100 frames become -100 seconds, which wraps back from midnight to
  // 23:58:20.
  EXPECT_EQ(fields(TimecodeValue(100, 0)), "23:58:20:00/0");
  EXPECT_EQ(fields(TimecodeValue(-1, 2)), "23:59:59:24/2");
  EXPECT_EQ(TimecodeValue(1, 0, 0, 0, 2).getTotalFrames(), 90000);
  EXPECT_EQ(TimecodeValue(0, 0, 1, 0, 0).getTotalFrames(), -1);
}

TEST(TimecodeValue, Arithmetic) {
  const TimecodeValue a(0, 0, 1, 0, 1), b(0, 0, 1, 0, 2);
  // Operands of different rate types have no common frame length, so the sum is marked invalid and
  // prints as dashes.
  const TimecodeValue mixed = TimecodeValue::add(a, b);
  EXPECT_FALSE(mixed.isValid());
  EXPECT_EQ(mixed.toString(), "--:--:--.--");
  EXPECT_EQ(mixed.toStringWithSeparator(';'), "--:--:--;--");
  EXPECT_EQ(fields(TimecodeValue::add(a, a)), "00:00:02:00/1");
  EXPECT_EQ(fields(TimecodeValue::subtract(a, TimecodeValue(0, 0, 2, 0, 1))), "23:59:59:00/1");
  EXPECT_EQ(fields(TimecodeValue::plusFrames(a, 30)), "00:00:02:06/1");
  // One second is 24 frames; 24 - 25 = -1, which wraps to the last frame of the day.
  EXPECT_EQ(fields(TimecodeValue::minusFrames(a, 25)), "23:59:59:23/1");
  EXPECT_LT(TimecodeValue(0, 0, 0, 5, 1), TimecodeValue(0, 0, 0, 6, 1));
  EXPECT_GE(TimecodeValue(0, 0, 1, 0, 2), TimecodeValue(0, 0, 0, 24, 2));
  // Validity takes part in comparison: the same parts and rate still compare unequal once the flag
  // is cleared.
  TimecodeValue invalid(0, 0, 1, 0, 1);
  invalid.setValid(false);
  EXPECT_NE(invalid, a);
  EXPECT_NE(a, b);
}

TEST(TimecodeValue, RateConversions) {
  struct Case {
    float fps;
    int type;
    bool error;
  } cases[] = {{24, 1, false}, {23.976f, 1, false}, {29.97f, 3, false}, {24.5f, 2, false},
               {25, 2, false}, {50, 0, true},       {-24.4f, 0, true},  {NAN, 0, true}};
  for (const Case& c : cases) {
    // The start value 9 proves that the output is written on failure too, where it becomes 0.
    // Rates are matched after rounding, so 23.976 gives type 1 and 24.5 gives type 2.
    int type = 9;
    const ErrorValue result = TimecodeValue::rateTypeFromFrameRate(c.fps, type);
    EXPECT_EQ(type, c.type) << c.fps;
    EXPECT_EQ(result.isError != 0, c.error) << c.fps;
  }
  int type = 0;
  EXPECT_EQ(TimecodeValue::rateTypeFromFrameRate(50, type).message, "The frame rate value 50 is not supported.");
  float fps = 0;
  // An unknown type reports an error and still stores the fallback rate of 24.
  EXPECT_EQ(TimecodeValue::frameRateFromRateType(7, fps).message, "The frame rate type is not supported.");
  EXPECT_EQ(fps, 24.0f);
  EXPECT_FALSE(TimecodeValue::frameRateFromRateType(3, fps).isError);
  EXPECT_EQ(fps, 30.0f);
  EXPECT_EQ(TimecodeValue(9).getFrameRate(), 24.0f);
  EXPECT_EQ(TimecodeValue(9).getFramesPerSecond(), -1);
}

TEST(TimecodeValue, ParsesTextForms) {
  for (const char* text : {"10:00:00:12", "10:00:00.12", "10:00:00;12", "10000012", "10:00:00,12"})
    EXPECT_EQ(fields(TimecodeValue(std::string(text), 2)), "10:00:00:12/2") << text;
  EXPECT_EQ(fields(TimecodeValue(std::string("12"), 2)), "00:00:00:12/2");
  // Digits are grouped in pairs from the right, giving 1, 23, 45 and 67; 67 frames at 25 carry two
  // seconds and leave 17.
  EXPECT_EQ(fields(TimecodeValue(std::string("1234567"), 2)), "01:23:47:17/2");
  // Missing leading parts count as zero, so two groups are seconds and frames.
  EXPECT_EQ(fields(TimecodeValue(std::string("3:04"), 1)), "00:00:03:04/1");
  EXPECT_EQ(fields(TimecodeValue(std::string("1:2:3"), 1)), "00:01:02:03/1");
  TimecodeValue empty(5, 6, 7, 8, 1);
  // Empty text is accepted as time zero, and the value keeps the rate type it already had.
  EXPECT_TRUE(empty.parse("", 0));
  EXPECT_EQ(fields(empty), "00:00:00:00/1");
  // No particular result is expected for the overlong number; parsing only has to return.
  EXPECT_EQ(fields(TimecodeValue(std::string("99999999999999999999:x"), 3)).empty(), false);
}

TEST(TimecodeValue, Texts) {
  const TimecodeValue v(10, 0, 0, 12, 2);
  EXPECT_EQ(v.toString(), "10:00:00.12");
  EXPECT_EQ(v.toStringWithSeparator(':'), "10:00:00:12");
  EXPECT_EQ(TimecodeValue(1, 2, 3, 4, 1).toStringWithSeparator(';'), "01:02:03;04");
  std::ostringstream out;
  out << v;
  EXPECT_EQ(out.str(), "10:00:00.12");
}
