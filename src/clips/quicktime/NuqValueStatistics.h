#pragma once

#include <cstdint>
#include <vector>

// Running statistics over the last values added: a window of the newest
// ones (see windowStart) and all-time extremes, with an optional threshold.
class NuqValueStatistics {
 public:
  NuqValueStatistics(const char* name, uint32_t capacity, double threshold);

  void add(double value);
  void report();

  double windowMinimum();
  double windowMaximum();
  double windowAverage();
  double allTimeMinimum() const { return allTimeMin; }
  double allTimeMaximum() const { return allTimeMax; }
  int64_t addedCount() const { return count; }
  int64_t overThresholdCount() const { return overThreshold; }
  const char* getName() const { return name; }
  // The newest value, or 0 before the first.
  double newest() const;

  // Until the array has wrapped, the window starts at index 1 and so leaves
  // the first value out; afterwards it starts at the write index and leaves
  // the newest value out.
  uint32_t windowStart() const;
  uint32_t windowLength() const;

 private:
  void update();
  double windowValue(uint32_t k) const { return values[(windowStart() + k) % capacity]; }

  const char* name;
  uint32_t capacity;
  std::vector<double> values;
  bool wrapped = false;
  uint32_t writeIndex = 0;
  int64_t count = 0;
  bool valid = false;
  double windowMin = 0;
  double windowMax = 0;
  double allTimeMin = 0;
  double allTimeMax = 0;
  double average = 0;
  double threshold;
  int64_t overThreshold = 0;
};
