/*
 * Measures wall-clock intervals by keeping one start moment as seconds plus microseconds and
 * subtracting it from a fresh reading. The elapsed forms leave the start in place, while the lap
 * forms move it to the reading they just took. The public unit variants only choose a divisor for
 * the shared microsecond difference.
 */
#include "base/Stopwatch.h"

#include "base/StringFunctions.h"
#include "base/TimeFunctions.h"
#include "platform/TimeOfDay.h"

#include <ctime>

namespace {

constexpr double kPerSecond = 1e6;
constexpr double kPerMillisecond = 1e3;
constexpr double kPerMicrosecond = 1.0;

std::string timeOfDayText(const TimeOfDay& time) {
  std::tm local{};
  Platform::localCalendarTime(time.seconds, local);
  return formatString("%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                      time.microseconds / 1000);
}

}  // namespace

Stopwatch::Stopwatch(bool noStart) {
  if (!noStart) start();
}

void Stopwatch::start() {
  TimeOfDay now;
  getTimeOfDay(&now, nullptr);
  restartAt(now);
  running = true;
}

// The old start moment stays stored, but start overwrites it, so time does not add up across a
// stop and a start.
void Stopwatch::stop() { running = false; }

int64_t Stopwatch::elapsedSinceStart(TimeOfDay& now) const {
  getTimeOfDay(&now, nullptr);
  // The microsecond difference may be negative: from 10 s 900000 us to 12 s 100000 us is 2000000 -
  // 800000 = 1200000.
  return (now.seconds - seconds) * 1000000 + (now.microseconds - microseconds);
}

double Stopwatch::elapsed(double divisor) const {
  if (!running) return -1;
  TimeOfDay now;
  return static_cast<double>(elapsedSinceStart(now)) / divisor;
}

double Stopwatch::lap(double divisor) {
  if (!running) {
    start();
    return -1;
  }
  TimeOfDay now;
  double result = static_cast<double>(elapsedSinceStart(now)) / divisor;
  // Reuses the reading behind result; a second reading would lose the time between the two from
  // the laps.
  restartAt(now);
  return result;
}

void Stopwatch::restartAt(const TimeOfDay& now) {
  seconds = now.seconds;
  microseconds = now.microseconds;
}

double Stopwatch::elapsedSeconds() const { return elapsed(kPerSecond); }
double Stopwatch::elapsedMilliseconds() const { return elapsed(kPerMillisecond); }
double Stopwatch::elapsedMicroseconds() const { return elapsed(kPerMicrosecond); }
double Stopwatch::lapSeconds() { return lap(kPerSecond); }
double Stopwatch::lapMilliseconds() { return lap(kPerMillisecond); }
double Stopwatch::lapMicroseconds() { return lap(kPerMicrosecond); }

std::string Stopwatch::timeOfDayString() {
  TimeOfDay now;
  getTimeOfDay(&now, nullptr);
  return timeOfDayText(now);
}

std::string Stopwatch::lapString() {
  if (!running) {
    start();
    return "Bench not initialized";
  }
  TimeOfDay now;
  getTimeOfDay(&now, nullptr);
  restartAt(now);
  return timeOfDayText(now);
}
