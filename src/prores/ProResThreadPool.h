#pragma once

// A decoder's fixed set of worker threads that decode the slice jobs of one
// frame at a time while the caller's thread waits.

#include <cstdint>

#include "prores/ProResDecoder.h"

struct ProResSliceJob;
struct ProResThreadPool;

// Null when a thread or a worker's scratch cannot be had. Returns only after
// every worker has started, run the start hook and gone idle.
ProResThreadPool* proResCreateThreadPool(int32_t count, const ProResStartHook* startHook);
void proResDestroyThreadPool(ProResThreadPool* pool);
// Returns when every job has been decoded.
void proResRunSliceJobs(ProResThreadPool* pool, ProResSliceJob* jobs, int32_t count);
// Grows every worker's scratch for the coming frame (workers are idle);
// false when memory is short.
bool proResReservePoolScratch(ProResThreadPool* pool, uint32_t rowPitch, uint32_t alphaPitch);
