#pragma once

#include "clips/quicktime/NuqValueStatistics.h"

#include <cstdint>
#include <optional>

// A lap timer: Start and Stop alternate, each lap is added in whole
// milliseconds to the statistics of the last laps.
class NuqVolumeTimer {
 public:
  NuqVolumeTimer(const char* name, uint32_t capacity);

  void start();
  void stop();
  void lapReport();

  NuqValueStatistics statistics;

 private:
  std::optional<int64_t> startMicroseconds;
};
