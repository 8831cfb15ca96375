#pragma once

#include <cstdint>
#include <string>

// The calling thread's last system error as "Failed with error %d: %s".
std::string lastErrorText();

// Seconds and microseconds since 1970-01-01 UTC. Seconds are 64-bit so that
// dates after January 2038 stay right.
struct TimeOfDay {
  int64_t seconds = 0;
  int32_t microseconds = 0;
};

// The local zone: minutes west of UTC and the daylight-saving flag.
struct TimeZoneInfo {
  int minutesWest = 0;
  int daylight = 0;
};

// Fills either record when it is given; always returns 0.
int getTimeOfDay(TimeOfDay* time, TimeZoneInfo* zone);

// "YYYY.MM.DD hh:mm:ss" in local time.
std::string localTimeStamp(int64_t secondsSince1970);

// The current local time through strftime; empty for a null format or a
// result longer than 10000 bytes.
std::string localTimeString(const char* format);

// Nothing happens for n <= 0.
void sleepSeconds(int n);
void sleepMilliseconds(int n);

// Milliseconds since the program started (the start's own milliseconds are not
// subtracted, so it starts between 0 and 999). 64-bit, so it does not wrap
// after 24.8 days as a 32-bit count would.
int64_t millisecondsSinceStart();
