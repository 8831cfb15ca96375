/*
 * Converts the microsecond counts of the timer behind impl into seconds, milliseconds or
 * microseconds. Each public reading passes its unit's divisor to elapsed or lap, which do the
 * shared work.
 */
#include "base/HighPerfTimer.h"

#include "base/HighPerfTimerPosix.h"

namespace Kova {

namespace {
constexpr double kPerSecond = 1e6;
constexpr double kPerMillisecond = 1e3;
constexpr double kPerMicrosecond = 1.0;
}  // namespace

HighPerfTimer::HighPerfTimer() : impl(std::make_unique<HighPerfTimerPosix>()) {}

HighPerfTimer::~HighPerfTimer() = default;

void HighPerfTimer::start() {
  impl->start();
  started = true;
}

double HighPerfTimer::elapsed(double divisor) {
  if (!started) return -1;
  // stop leaves the start count alone, so repeated calls measure from the same start; 2500
  // microseconds with divisor 1e3 give 2.5.
  return static_cast<double>(impl->stop()) / divisor;
}

double HighPerfTimer::lap(double divisor) {
  if (!started) {
    start();
    return -1;
  }
  double result = static_cast<double>(impl->stop()) / divisor;
  // The counter is read again for the new start, so the short time since stop belongs to neither
  // lap.
  impl->start();
  return result;
}

double HighPerfTimer::elapsedSeconds() { return elapsed(kPerSecond); }
double HighPerfTimer::elapsedMilliseconds() { return elapsed(kPerMillisecond); }
double HighPerfTimer::elapsedMicroseconds() { return elapsed(kPerMicrosecond); }
double HighPerfTimer::lapSeconds() { return lap(kPerSecond); }
double HighPerfTimer::lapMilliseconds() { return lap(kPerMillisecond); }
double HighPerfTimer::lapMicroseconds() { return lap(kPerMicrosecond); }
uint64_t HighPerfTimer::now() { return impl->now(); }

}  // namespace Kova
