#pragma once

#include <cstdint>
#include <ctime>

namespace Platform {

// Microseconds since 1970-01-01 UTC from the system's real-time clock.
int64_t systemTimeMicroseconds();

// The local time zone: minutes west of UTC and whether daylight saving is
// ever in use. The zone settings are read from the environment (TZ) on the
// first call.
void localTimeZone(int& minutesWest, int& daylight);

// The broken-down local time of a time value; false when it cannot be
// represented.
bool localCalendarTime(int64_t secondsSince1970, std::tm& out);

}  // namespace Platform
