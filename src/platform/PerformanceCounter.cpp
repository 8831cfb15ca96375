/*
 * Reads CLOCK_MONOTONIC as one nanosecond count, so the difference of two counts divided by the
 * frequency gives seconds.
 */
#include "platform/PerformanceCounter.h"

#include <time.h>

namespace Platform {

namespace {
constexpr int64_t kNanosecondsPerSecond = 1000000000;
}

bool queryPerformanceFrequency(int64_t& countsPerSecond) {
  timespec resolution{};
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) {
    countsPerSecond = 0;
    return false;
  }
  // The counter counts nanoseconds whatever the clock's true resolution.
  countsPerSecond = kNanosecondsPerSecond;
  return true;
}

bool queryPerformanceCounter(int64_t& count) {
  timespec now{};
  // On failure count keeps its old value, whereas the frequency query sets its result to 0.
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
  count = static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
  return true;
}

}  // namespace Platform
