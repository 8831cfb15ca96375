#pragma once

#include <cstdint>
#include <string>

struct TimeOfDay;

// A wall-clock stopwatch on the time of day. The elapsed and lap forms give -1
// while it is not running; a lap while not running starts it.
class Stopwatch {
 public:
  explicit Stopwatch(bool noStart = false);

  void start();
  void stop();

  double elapsedSeconds() const;
  double elapsedMilliseconds() const;
  double elapsedMicroseconds() const;
  double lapSeconds();
  double lapMilliseconds();
  double lapMicroseconds();

  // The current local time of day as "hh:mm:ss.mmm".
  static std::string timeOfDayString();
  // "Bench not initialized" (and a start) when not running; otherwise the
  // local time of day of now, which becomes the new start.
  std::string lapString();

 private:
  // Reads now and gives the microseconds from the start to it.
  int64_t elapsedSinceStart(TimeOfDay& now) const;
  double elapsed(double divisor) const;
  double lap(double divisor);
  void restartAt(const TimeOfDay& now);

  int64_t seconds = 0;
  int32_t microseconds = 0;
  bool running = false;
};
