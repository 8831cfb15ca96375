/*
 * Asks the running machine on every call; no result is kept here.
 */
#include "prores/ProResProcessor.h"

#include "platform/ProcessorCount.h"

int32_t proResActiveProcessorCount() { return int32_t(Platform::usableProcessorCount()); }

bool proResHasSse2() {
  // Needed before the queries when a static initialiser calls this.
  __builtin_cpu_init();
  return __builtin_cpu_supports("mmx") && __builtin_cpu_supports("sse") && __builtin_cpu_supports("sse2");
}

bool proResHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
