/*
 * Measures time with the platform's performance counter and converts counts to whole microseconds.
 * The frequency is read once, at construction. now uses a local count, so it does not disturb a
 * running measurement. A failed query is logged, and the caller gets no other sign of it.
 */
#include "base/HighPerfTimerPosix.h"

#include "base/LogFrontEnds.h"
#include "base/TimeFunctions.h"
#include "platform/PerformanceCounter.h"

namespace Kova {

namespace {

void reportFailure(const char* what) { logError("%s failed. '%s'", what, lastErrorText().c_str()); }

}  // namespace

HighPerfTimerPosix::HighPerfTimerPosix() {
  if (!Platform::queryPerformanceFrequency(frequency)) reportFailure("clock_getres");
}

void HighPerfTimerPosix::start() {
  if (!Platform::queryPerformanceCounter(startCount)) reportFailure("start(): clock_gettime");
}

uint64_t HighPerfTimerPosix::stop() {
  // Without a frequency counts cannot be converted, so the counter is not read.
  if (frequency == 0) return 0;
  if (!Platform::queryPerformanceCounter(stopCount)) reportFailure("stop(): clock_gettime");
  return toMicroseconds(stopCount - startCount, frequency);
}

uint64_t HighPerfTimerPosix::now() {
  if (frequency == 0) return 0;
  int64_t count = 0;
  if (!Platform::queryPerformanceCounter(count)) reportFailure("now(): clock_gettime");
  return toMicroseconds(count, frequency);
}

uint64_t HighPerfTimerPosix::toMicroseconds(int64_t counts, int64_t countsPerSecond) {
  // A negative difference would become a huge value in the unsigned result, so it gives 0.
  if (countsPerSecond <= 0 || counts <= 0) return 0;
  // Working in double avoids the 64-bit overflow that counts times 1000000 could cause; the cast
  // drops any fraction of a microsecond.
  return static_cast<uint64_t>(static_cast<double>(counts) / static_cast<double>(countsPerSecond) * 1e6);
}

}  // namespace Kova
