#pragma once

#include <cstdint>
#include <memory>

namespace Kova {

class HighPerfTimerImpl;

// An interval timer on the performance counter. Every elapsed and lap form
// gives -1 until the timer was started; the first lap call only starts it.
class HighPerfTimer {
 public:
  HighPerfTimer();
  ~HighPerfTimer();
  HighPerfTimer(const HighPerfTimer&) = delete;
  HighPerfTimer& operator=(const HighPerfTimer&) = delete;

  void start();
  // Time since the start; the start stays.
  double elapsedSeconds();
  double elapsedMilliseconds();
  double elapsedMicroseconds();
  // Time since the previous lap (or start); the timer starts again.
  double lapSeconds();
  double lapMilliseconds();
  double lapMicroseconds();
  // The counter in whole microseconds.
  uint64_t now();

 private:
  double elapsed(double divisor);
  double lap(double divisor);

  bool started = false;
  std::unique_ptr<HighPerfTimerImpl> impl;
};

}  // namespace Kova
