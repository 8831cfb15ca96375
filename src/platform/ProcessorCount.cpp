#include "platform/ProcessorCount.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace Platform {

int usableProcessorCount() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  // A mask wider than cpu_set_t (over 1024 processors) cannot be read this
  // way: the machine's count stands in for it.
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  }
  return std::max(1, CPU_COUNT(&mask));
}

}  // namespace Platform
