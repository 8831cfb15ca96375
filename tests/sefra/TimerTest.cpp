/*
 * Checks elapsed time, laps and interpolated values by starting a timer, shifting its start into
 * the past and reading the result at once. An Animator goes through the same helper as a plain
 * Timer, and tolerances absorb the time that passes between calls.
 */
#include <gtest/gtest.h>

#include "base/ErrorValue.h"
#include "sefra/Animator.h"
#include "sefra/Timer.h"

// Times are moved by setting the start back, never by waiting; the clock
// moves on by at most a few milliseconds between the calls of one check.
namespace {
constexpr double kSlack = 0.05;

// The order matters: start() resets the start to now and would undo an earlier shift.
void runningFor(sefra::Timer& timer, double seconds) {
  timer.start();
  timer.setStartTime(sefra::Timer::secondsSince(seconds));
}
}  // namespace

TEST(Timer, ElapsedAndLaps) {
  sefra::Timer timer;
  EXPECT_EQ(timer.elapsed(), 0.0);
  EXPECT_EQ(timer.lap(), 0.0);
  runningFor(timer, 2.0);
  EXPECT_NEAR(timer.elapsed(), 2.0, kSlack);
  EXPECT_NEAR(timer.lap(), 2.0, kSlack);
  EXPECT_NEAR(timer.lap(), 0.0, kSlack) << "a lap counts from the previous one";
  EXPECT_NEAR(timer.elapsed(), 2.0, kSlack);
  timer.start();
  EXPECT_NEAR(timer.elapsed(), 0.0, kSlack) << "starting again starts from now";
  timer.stop();
  EXPECT_EQ(timer.elapsed(), 0.0);
}

TEST(Animator, ValuesOverTime) {
  sefra::Animator fresh;
  EXPECT_EQ(fresh.getValue(), 0.0) << "no bounds yet: the upper bound 0";

  sefra::Animator zebra;
  EXPECT_FALSE(zebra.create(8, 0, 0.25, true).isError);
  EXPECT_EQ(zebra.getValue(), 0.0) << "stopped: the lower bound";
  struct Case {
    double seconds;
    bool loop;
    double value;
  };
  // Half of 0.25 s gives 4 of 8; looping wraps 0.375 s to 0.125 s, again 4, while 1.0 s without
  // looping holds at 8.
  const Case cases[] = {{0.125, true, 4.0}, {0.375, true, 4.0}, {1.0, false, 8.0}, {0.125, false, 4.0}};
  for (const Case& c : cases) {
    sefra::Animator animator;
    animator.create(0, 8, 0.25, c.loop);
    runningFor(animator, c.seconds);
    // The value climbs 8 / 0.25 = 32 a second, so 0.05 s of slack allows 1.6.
    EXPECT_NEAR(animator.getValue(), c.value, 8 * kSlack / 0.25) << c.seconds;
  }

  sefra::Animator once;
  once.create(2, 6, 10.0, false);
  once.start();
  once.setValue(3.0);
  EXPECT_NEAR(once.getValue(), 5.0, 0.05) << "continues from lower + v";
  once.setStartTime(sefra::Timer::secondsSince(10.0));
  EXPECT_EQ(once.getValue(), 6.0) << "exactly the upper bound once the duration is over";
}
