#pragma once

#include "base/HighPerfTimerImpl.h"

namespace Kova {

// HighPerfTimerImpl on the system's monotonic performance counter. Read
// failures are written to standard error and the timer keeps the values it
// has; without a frequency every measurement is 0.
class HighPerfTimerPosix : public HighPerfTimerImpl {
 public:
  HighPerfTimerPosix();

  void start() override;
  uint64_t stop() override;
  uint64_t now() override;

  // counts / countsPerSecond in whole microseconds (0 without a frequency).
  static uint64_t toMicroseconds(int64_t counts, int64_t countsPerSecond);

 private:
  int64_t frequency = 0;
  int64_t startCount = 0;
  int64_t stopCount = 0;
};

}  // namespace Kova
