#pragma once

#include <cstdint>

namespace Kova {

// A source of high-resolution time for HighPerfTimer.
class HighPerfTimerImpl {
 public:
  virtual ~HighPerfTimerImpl() = default;
  // Records the current counter value as the start.
  virtual void start() = 0;
  // Records the current counter value as the stop; whole microseconds from
  // start to stop.
  virtual uint64_t stop() = 0;
  // The current counter value in whole microseconds.
  virtual uint64_t now() = 0;
};

}  // namespace Kova
