/*
 * Reads the wall clock and the C library's local time zone data.
 */
#include "platform/TimeOfDay.h"

#include <mutex>
#include <time.h>

namespace Platform {

int64_t systemTimeMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void localTimeZone(int& minutesWest, int& daylightFlag) {
  static std::once_flag zoneRead;
  std::call_once(zoneRead, [] { tzset(); });
  // timezone holds seconds west of UTC, so UTC+1 has -3600 and gives -60.
  minutesWest = static_cast<int>(timezone / 60);
  // Nonzero when the zone has daylight saving rules, not when it is in force now.
  daylightFlag = daylight;
}

bool localCalendarTime(int64_t secondsSince1970, std::tm& out) {
  time_t value = static_cast<time_t>(secondsSince1970);
  return localtime_r(&value, &out) != nullptr;
}

}  // namespace Platform
