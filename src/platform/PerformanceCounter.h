#pragma once

#include <cstdint>

namespace Platform {

// A monotonic high-resolution counter. Both return false (and leave errno set)
// when the clock cannot be read.
bool queryPerformanceFrequency(int64_t& countsPerSecond);
bool queryPerformanceCounter(int64_t& count);

}  // namespace Platform
