#include "sefra/Timer.h"

#include <chrono>

namespace sefra {

namespace {

// Milliseconds of a steady clock, in seconds: the millisecond tick the timers
// count on, without the wrap of a 32-bit tick count.
double now() {
  const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<double>(ticks.count()) / 1000.0;
}

}  // namespace

Timer::Timer() { Timer::stop(); }

Timer::~Timer() { Timer::stop(); }

void Timer::start() {
  std::lock_guard<std::mutex> lock(mutex);
  running = true;
  startTime = now();
  lapTime = startTime;
}

void Timer::stop() {
  std::lock_guard<std::mutex> lock(mutex);
  running = false;
  startTime = 0;
  lapTime = 0;
}

double Timer::elapsed() {
  std::lock_guard<std::mutex> lock(mutex);
  return running ? now() - startTime : 0.0;
}

void Timer::setStartTime(double t) {
  std::lock_guard<std::mutex> lock(mutex);
  startTime = t;
  lapTime = t;
}

double Timer::lap() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!running) return 0.0;
  const double d = now() - lapTime;
  lapTime += d;
  return d;
}

double Timer::secondsSince(double t) { return now() - t; }

}  // namespace sefra
