/*
 * Turns the current time in whole seconds into local time text.
 */
#include "base/LogTimeStamp.h"

#include "base/TimeFunctions.h"

#include <ctime>

std::string logTimeStampNow() { return localTimeStamp(static_cast<int64_t>(std::time(nullptr))); }
