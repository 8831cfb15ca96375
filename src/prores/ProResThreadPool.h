#pragma once

// A fixed set of worker threads that run the row jobs of one picture at a
// time while the caller's thread waits. The decoder and the encoder each own
// one; they differ only in their job records and per-worker contexts.

#include <cstddef>
#include <cstdint>

#include "prores/ProResStartHook.h"

struct ProResSliceJob;
struct ProResThreadPool;

// What a pool's workers do: each makes its own context when it starts (null
// fails the pool's creation), runs claimed jobs on it and releases it when it ends.
struct ProResPoolWork {
  void* (*createContext)();
  void (*releaseContext)(void* context);
  void (*runJob)(void* context, void* job);
  size_t jobBytes;
};

// Null when a thread or a worker's context cannot be had. Returns only after
// every worker has started, run the start hook and gone idle.
ProResThreadPool* proResCreateWorkerPool(int32_t count, const ProResStartHook* startHook, const ProResPoolWork& work);
void proResDestroyThreadPool(ProResThreadPool* pool);
// Each worker's routine, started with the pool as its argument; returns 0
// once the pool is shut down.
uint64_t proResWorkerMain(void* pool);
// Returns when every one of the count jobs from jobs on has been run.
void proResRunPoolJobs(ProResThreadPool* pool, void* jobs, int32_t count);
// Calls visit on every worker's context while the workers are idle; false as
// soon as one visit is.
bool proResVisitWorkerContexts(ProResThreadPool* pool, bool (*visit)(void* context, const void* argument),
                               const void* argument);

// The decoder's pool: slice jobs decoded on decoding contexts.
ProResThreadPool* proResCreateThreadPool(int32_t count, const ProResStartHook* startHook);
void proResRunSliceJobs(ProResThreadPool* pool, ProResSliceJob* jobs, int32_t count);
// Grows every worker's scratch for the coming frame (workers are idle);
// false when memory is short.
bool proResReservePoolScratch(ProResThreadPool* pool, uint32_t rowPitch, uint32_t alphaPitch);
