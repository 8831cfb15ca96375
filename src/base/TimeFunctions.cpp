/*
 * Builds the program's time values, local time strings and pauses on the platform's clock and
 * calendar. Clock readings pass through getTimeOfDay, which splits one microsecond count.
 * startTime keeps the reading that elapsed time is measured from.
 */
#include "base/TimeFunctions.h"

#include "base/StringFunctions.h"
#include "platform/SystemError.h"
#include "platform/TimeOfDay.h"

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr size_t kTimeStringBufferSize = 10000;

TimeOfDay now() {
  TimeOfDay time;
  getTimeOfDay(&time, nullptr);
  return time;
}

const TimeOfDay startTime = now();

}  // namespace

std::string lastErrorText() {
  // Read first, because calls made while formatting could replace the error code.
  int error = Platform::lastSystemError();
  return formatString("Failed with error %d: %s", error, Platform::systemErrorMessage(error).c_str());
}

int getTimeOfDay(TimeOfDay* time, TimeZoneInfo* zone) {
  if (time != nullptr) {
    int64_t micro = Platform::systemTimeMicroseconds();
    time->seconds = micro / kMicrosecondsPerSecond;
    // The remainder stays below 1000000, so it fits 32 bits: 1234567 gives 1 second and 234567
    // microseconds.
    time->microseconds = static_cast<int32_t>(micro % kMicrosecondsPerSecond);
  }
  if (zone != nullptr) Platform::localTimeZone(zone->minutesWest, zone->daylight);
  return 0;
}

std::string localTimeStamp(int64_t secondsSince1970) {
  std::tm local{};
  if (!Platform::localCalendarTime(secondsSince1970, local)) return {};
  return formatString("%4d.%02d.%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::string localTimeString(const char* format) {
  if (format == nullptr) return {};
  std::tm local{};
  if (!Platform::localCalendarTime(now().seconds, local)) return {};
  std::vector<char> buffer(kTimeStringBufferSize);
  // strftime returns 0 when the text and its NUL do not fit; the buffer is then unspecified, so
  // the length decides the result.
  size_t length = std::strftime(buffer.data(), buffer.size(), format, &local);
  return std::string(buffer.data(), length);
}

void sleepSeconds(int n) {
  if (n > 0) std::this_thread::sleep_for(std::chrono::seconds(n));
}

void sleepMilliseconds(int n) {
  if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(n));
}

int64_t millisecondsSinceStart() {
  TimeOfDay current = now();
  // Started at 10.9 s and called at 12.1 s, this gives 2 * 1000 + 100 = 2100.
  return (current.seconds - startTime.seconds) * 1000 + current.microseconds / 1000;
}
