/*
 * Checks two timers and the running statistics, with bounds loose enough for a busy machine. Both
 * timers answer -1 while they are not running, and a first lap call starts them. The statistics
 * are checked by their values and by their colon-separated text, from which another object can be
 * built.
 */
#include "base/HighPerfTimer.h"
#include "base/HighPerfTimerPosix.h"
#include "base/RunningStatistics.h"
#include "base/Stopwatch.h"
#include "base/TimeFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <string>

namespace {

TEST(HighPerfTimer, MinusOneUntilStartedAndLapsMeasureTheGap) {
  Kova::HighPerfTimer timer;
  EXPECT_EQ(timer.elapsedMilliseconds(), -1);
  EXPECT_EQ(timer.elapsedSeconds(), -1);
  EXPECT_EQ(timer.elapsedMicroseconds(), -1);
  EXPECT_EQ(timer.lapMilliseconds(), -1);  // starts it

  sleepMilliseconds(20);
  double lap = timer.lapMilliseconds();
  EXPECT_GE(lap, 19.5);
  // The upper bound catches a wrong unit: 20 ms given in microseconds would read 20000.
  EXPECT_LT(lap, 2000);
  // The lap restarted the timer; elapsed keeps its start.
  double first = timer.elapsedMicroseconds();
  double second = timer.elapsedMicroseconds();
  // The lap is in milliseconds, hence the factor. Only the short time since the lap may show here;
  // a timer that had not restarted would show more than the whole lap.
  EXPECT_LT(first, lap * 1000);
  EXPECT_GE(second, first);
  EXPECT_GT(timer.now(), 0u);
}

TEST(HighPerfTimer, LongIntervalsDoNotWrap) {
  // 72 minutes of nanosecond counts: a 32-bit microsecond count would wrap to
  // about 25 seconds.
  const int64_t seventyTwoMinutes = 72LL * 60 * 1000000000;
  // The second argument is the number of ticks a second. 4320 seconds are 4,320,000,000
  // microseconds, just above the 4,294,967,296 at which 32 bits wrap.
  EXPECT_EQ(Kova::HighPerfTimerPosix::toMicroseconds(seventyTwoMinutes, 1000000000), 4320000000u);
  // Zero ticks a second give 0 instead of a division by zero.
  EXPECT_EQ(Kova::HighPerfTimerPosix::toMicroseconds(12345, 0), 0u);
}

TEST(Stopwatch, NotRunningGivesMinusOne) {
  // With true the watch is made stopped; without an argument, as further down, it runs from
  // construction.
  Stopwatch watch(true);
  EXPECT_EQ(watch.elapsedSeconds(), -1);
  EXPECT_EQ(watch.elapsedMilliseconds(), -1);
  EXPECT_EQ(watch.lapMicroseconds(), -1);  // starts it
  EXPECT_GE(watch.elapsedMicroseconds(), 0);
  watch.stop();
  EXPECT_EQ(watch.elapsedMicroseconds(), -1);

  Stopwatch running;
  EXPECT_GE(running.elapsedSeconds(), 0);
  EXPECT_LT(running.elapsedSeconds(), 5);
}

// True for "hh:mm:ss.mmm".
bool isTimeOfDay(const std::string& text) {
  const std::string shape = "dd:dd:dd.ddd";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // Only the form is checked, not the ranges: "99:99:99.999" passes too.
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

TEST(Stopwatch, TextForms) {
  EXPECT_TRUE(isTimeOfDay(Stopwatch::timeOfDayString())) << Stopwatch::timeOfDayString();
  Stopwatch watch(true);
  // This first call finds the watch stopped and starts it, so the next one gives a time.
  EXPECT_EQ(watch.lapString(), "Bench not initialized");
  EXPECT_TRUE(isTimeOfDay(watch.lapString()));
  EXPECT_FALSE(isTimeOfDay("12:34:56,789"));
}

TEST(RunningStatistics, ExponentialAverageAndTextForm) {
  RunningStatistics stats(0.5);
  EXPECT_TRUE(std::isnan(stats.mean()));
  EXPECT_EQ(stats.add(2), 1);
  EXPECT_EQ(stats.add(4), 2);
  // The first sample is taken whole, then 0.5 * 4 + 0.5 * 2 = 3. The plain mean, 6 / 2, happens to
  // be the same.
  EXPECT_EQ(stats.average(), 3);
  EXPECT_EQ(stats.mean(), 3);
  EXPECT_EQ(stats.minimum(), 2);
  EXPECT_EQ(stats.maximum(), 4);
  EXPECT_EQ(stats.last(), 4);
  EXPECT_EQ(stats.toString(), "3:4:4:2:0.5:6:2");

  RunningStatistics copy(stats.toString());
  EXPECT_EQ(copy.toString(), "3:4:4:2:0.5:6:2");
  EXPECT_EQ(copy.count(), 2);

  // Unreadable pieces read as 0.
  RunningStatistics broken("1:x:3");
  EXPECT_EQ(broken.toString(), "1:0:3:0:0:0:0");

  // After a reset the next first sample replaces maximum and minimum.
  stats.reset();
  EXPECT_EQ(stats.count(), 0);
  stats.add(10);
  EXPECT_EQ(stats.minimum(), 10);
  EXPECT_EQ(stats.maximum(), 10);
  // The old average has no weight after a reset; blending it in would give 0.5 * 10 + 0.5 * 3 =
  // 6.5.
  EXPECT_EQ(stats.average(), 10);
}

TEST(RunningStatistics, SmallAlphaMovesSlowly) {
  RunningStatistics stats(0.01);
  stats.add(0);
  stats.add(100);
  // 0.01 * 100 + 0.99 * 0 = 1, while the plain mean weighs both samples alike and gives 50.
  EXPECT_DOUBLE_EQ(stats.average(), 1.0);
  EXPECT_DOUBLE_EQ(stats.mean(), 50.0);
}

}  // namespace
