/*
 * Checks the time helpers against the C library's own clocks and against fixed instants in chosen
 * zones. Tests that depend on the zone use a fixture that changes TZ for one test. For fixed
 * moments, utcSeconds turns a UTC date into seconds, which the tests then format in several zones.
 */
#include "base/TimeFunctions.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>

namespace {

// Sets TZ for a test and makes the C runtime read it; the previous zone comes
// back afterwards.
class ZoneTest : public testing::Test {
 protected:
  void useZone(const char* zone) {
    // Setting TZ alone is not enough: localtime_r need not read the variable again by itself.
    env.set("TZ", zone);
    tzset();
  }

 private:
  // Members end in reverse order: TZ is restored first, then read again.
  struct ReadZoneAgain {
    ~ReadZoneAgain() { tzset(); }
  } readZoneAgain;
  ScopedEnvironment env;
};

// Takes the full year and a month from 1 to 12, while tm counts years from 1900 and months from 0:
// 2019 and 3 become 119 and 2. timegm reads the fields as UTC, so the zone in force does not
// matter.
int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<int64_t>(timegm(&t));
}

TEST_F(ZoneTest, LocalTimeStampIsLocalWithLeadingZeros) {
  const int64_t instant = utcSeconds(2019, 3, 7, 9, 5, 1);
  useZone("UTC0");
  EXPECT_EQ(localTimeStamp(instant), "2019.03.07 09:05:01");
  useZone("EST5");
  // EST5 lies five hours behind UTC and has no daylight rule, so 09 becomes 04 on any date.
  EXPECT_EQ(localTimeStamp(instant), "2019.03.07 04:05:01");
  // A moment after 2038 is no problem with 64-bit seconds.
  useZone("UTC0");
  EXPECT_EQ(localTimeStamp(utcSeconds(2040, 1, 2, 3, 4, 5)), "2040.01.02 03:04:05");
}

TEST_F(ZoneTest, TimeZoneRecord) {
  useZone("EST5EDT");
  TimeZoneInfo zone;
  TimeOfDay time;
  EXPECT_EQ(getTimeOfDay(&time, &zone), 0);
  EXPECT_EQ(zone.minutesWest, 300);
  // Expected in winter and summer alike: the flag tells that the zone has a daylight rule.
  EXPECT_EQ(zone.daylight, 1);
  int64_t systemNow = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  EXPECT_LE(std::abs(time.seconds - systemNow), 2);
  EXPECT_GE(time.microseconds, 0);
  EXPECT_LT(time.microseconds, 1000000);
  EXPECT_EQ(getTimeOfDay(nullptr, nullptr), 0);
}

TEST(TimeFunctions, LocalTimeString) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(localTimeString("%Y"), std::to_string(local.tm_year + 1900));
  EXPECT_EQ(localTimeString(nullptr), "");
  std::string overlong;
  // Makes 12000 characters of output; the expected answer is an empty text, not a cut one.
  for (int i = 0; i < 3000; ++i) overlong += "%Y";
  EXPECT_EQ(localTimeString(overlong.c_str()), "");
}

TEST(TimeFunctions, NonPositiveSleepsReturnAtOnce) {
  auto before = std::chrono::steady_clock::now();
  sleepMilliseconds(0);
  sleepMilliseconds(-20);
  sleepSeconds(-1);
  sleepSeconds(0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
}

TEST(TimeFunctions, MillisecondsSinceStartGrows) {
  int64_t first = millisecondsSinceStart();
  EXPECT_GE(first, 0);
  sleepMilliseconds(2);
  EXPECT_GE(millisecondsSinceStart(), first + 1);
}

TEST(TimeFunctions, LastErrorText) {
  errno = ENOENT;
  EXPECT_EQ(lastErrorText(), "Failed with error 2: No such file or directory");
}

}  // namespace
