#pragma once

#include <mutex>

namespace sefra {

// Wall-clock seconds for drawing code, on a steady millisecond clock. Every
// operation but secondsSince holds the timer's mutex, so a timer may be
// started, stopped and read from different threads.
class Timer {
 public:
  Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  virtual ~Timer();

  virtual void start();
  virtual void stop();
  // Seconds since start; 0 while stopped.
  virtual double elapsed();
  // Moves the origin of elapsed and lap to t (seconds on this clock).
  virtual void setStartTime(double t);
  // Seconds since the previous lap (or start); 0 while stopped.
  virtual double lap();
  static double secondsSince(double t);

 private:
  std::mutex mutex;
  bool running = false;
  double startTime = 0;
  double lapTime = 0;
};

}  // namespace sefra
