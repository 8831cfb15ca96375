/*
 * Measures laps between start and stop on the wall clock and leaves their evaluation to
 * NuqValueStatistics, with no threshold set.
 */
#include "clips/quicktime/NuqVolumeTimer.h"

#include "base/LogFrontEnds.h"

#include <ctime>

namespace {

int64_t wallClockMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

NuqVolumeTimer::NuqVolumeTimer(const char* name, uint32_t capacity) : statistics(name, capacity, -1) {}

void NuqVolumeTimer::start() {
  // A second start keeps the running lap's beginning.
  if (startMicroseconds) {
    logWarning("%s: order problem, starting too often!", statistics.getName());
    return;
  }
  startMicroseconds = wallClockMicroseconds();
}

void NuqVolumeTimer::stop() {
  if (!startMicroseconds) {
    logError("NuqVolumeTimer: order problem, ending too often!");
    return;
  }
  // The integer division drops the fraction: 12750 microseconds are added as 12 ms.
  statistics.add(static_cast<double>((wallClockMicroseconds() - *startMicroseconds) / 1000));
  startMicroseconds.reset();
}

// The last lap can lie outside the minimum, maximum and average printed with it, since the window
// omits the newest value once the array has wrapped.
void NuqVolumeTimer::lapReport() {
  logDebug("+++ %s: last lap (%lld): %.3f ms, min %.3f ms, max %.3f ms, average %.3f ms +++", statistics.getName(),
           static_cast<long long>(statistics.addedCount() - 1), statistics.newest(), statistics.windowMinimum(),
           statistics.windowMaximum(), statistics.windowAverage());
}
