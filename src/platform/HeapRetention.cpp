/*
 * Controls when glibc's malloc returns free memory to the system.
 */
#include "platform/HeapRetention.h"

#include <malloc.h>

#include <climits>

namespace Platform {

void retainFreedHeapMemory(std::size_t bytes) {
  // mallopt takes an int, so larger sizes are clamped.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes > INT_MAX ? INT_MAX : bytes));
}

void giveBackFreedHeapMemory() { malloc_trim(0); }

}  // namespace Platform
