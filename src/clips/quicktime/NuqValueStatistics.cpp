/*
 * Collects values in a circular array and derives minimum, maximum and average over a window of
 * it. add only marks the window results stale; update recomputes them when a getter or report
 * needs them, or at once when a value exceeds the threshold. All-time extremes are kept separately
 * in add. A threshold of -1 means there is none.
 */
#include "clips/quicktime/NuqValueStatistics.h"

#include "base/LogFrontEnds.h"
#include "base/StringFunctions.h"

#include <algorithm>
#include <string>

// Only the name's pointer is kept, so the string must outlive this object.
NuqValueStatistics::NuqValueStatistics(const char* name, uint32_t capacity, double threshold)
    : name(name), capacity(capacity), values(capacity), threshold(threshold) {}

void NuqValueStatistics::add(double value) {
  if (capacity == 0) return;
  values[writeIndex] = value;
  valid = false;
  if (count == 0) allTimeMin = allTimeMax = value;
  allTimeMin = std::min(allTimeMin, value);
  allTimeMax = std::max(allTimeMax, value);
  ++writeIndex;
  ++count;
  if (writeIndex == capacity) {
    writeIndex = 0;
    wrapped = true;
  }
  if (threshold != -1 && value > threshold) {
    ++overThreshold;
    update();
  }
}

uint32_t NuqValueStatistics::windowStart() const { return wrapped ? writeIndex : 1; }

// With capacity 5, three adds leave the window at indices 1 and 2. After seven, writeIndex is 2
// and the window is 2, 3, 4, 0, while index 1 holds the newest value.
uint32_t NuqValueStatistics::windowLength() const {
  if (wrapped) return capacity - 1;
  return writeIndex > 0 ? writeIndex - 1 : 0;
}

double NuqValueStatistics::newest() const {
  if (count == 0 || capacity == 0) return 0;
  // Adding capacity first keeps the unsigned subtraction from wrapping below zero when writeIndex
  // is 0.
  return values[(writeIndex + capacity - 1) % capacity];
}

void NuqValueStatistics::update() {
  if (valid) return;
  windowMin = windowMax = average = 0;
  if (count == 0) return;
  const uint32_t length = windowLength();
  if (length > 0) {
    double sum = 0;
    windowMin = windowMax = windowValue(0);
    for (uint32_t k = 0; k < length; ++k) {
      const double v = windowValue(k);
      windowMin = std::min(windowMin, v);
      windowMax = std::max(windowMax, v);
      sum += v;
    }
    average = sum / length;
  }
  valid = true;
}

double NuqValueStatistics::windowMinimum() {
  update();
  return windowMin;
}

double NuqValueStatistics::windowMaximum() {
  update();
  return windowMax;
}

double NuqValueStatistics::windowAverage() {
  update();
  return average;
}

void NuqValueStatistics::report() {
  const uint32_t start = windowStart();
  const uint32_t length = windowLength();
  logMessage(" %s: logged %lld values, %i in memory (offset %i, count %i).", name, static_cast<long long>(count - 1),
             static_cast<int>(capacity), static_cast<int>(start), static_cast<int>(length));
  if (length == 0) return;
  std::string line;
  for (uint32_t k = 0; k < length; ++k) {
    const uint32_t index = (start + k) % capacity;
    if (threshold != -1) {
      if (values[index] > threshold) logMessage(" %s: %i %f", name, static_cast<int>(index), values[index]);
      continue;
    }
    // The line is flushed before value k is appended, so the first line holds nine values and
    // later full ones ten.
    if (k % 10 == 9) {
      logMessage(" %s: %s", name, line.c_str());
      line.clear();
    }
    line += formatString("%.2f; ", values[index]);
  }
  if (threshold == -1) logMessage(" %s: %s", name, line.c_str());
  // The fields are printed directly below, so they must be brought up to date first.
  update();
  logMessage(" %s: min %.2f max %.2f average %.2f (all-time min %.2f max %.2f), %lld sample(s) over threshold %f", name,
             windowMin, windowMax, average, allTimeMin, allTimeMax, static_cast<long long>(overThreshold), threshold);
}
