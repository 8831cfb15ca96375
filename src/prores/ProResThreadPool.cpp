/*
 * Runs arrays of equally sized jobs on a fixed set of threads, each with its own context.
 * proResCreateWorkerPool starts the threads and waits until all have gone idle once;
 * proResRunPoolJobs then publishes a byte range, wakes the workers and blocks until the range is
 * used up and all are idle again. Workers claim jobs by moving a shared cursor under the lock and
 * run them outside it. The functions at the end bind this generic pool to the slice decoder.
 */
#include "prores/ProResThreadPool.h"

#include <cfenv>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/LogFrontEnds.h"
#include "prores/ProResSliceDecoder.h"
#include "prores/ProResSliceJob.h"
#include "prores/ProResThreading.h"

struct alignas(64) ProResThreadPool {
  int32_t threadCount = 0;
  // The idle count at which the pool is at rest; lowered with threadCount when a thread fails to
  // start.
  int32_t idleTarget = 0;
  int32_t idleCount = 0;
  ProResThread* threads = nullptr;
  // One per worker, in the order the workers started; null until then.
  std::vector<void*> contexts;
  int32_t startedWorkers = 0;
  ProResMutex lock{};
  ProResCondition work{};
  ProResCondition done{};
  // Set by the thread that starts a run, cleared by the last worker to go idle.
  bool busy = false;
  uint8_t* jobCursor = nullptr;
  uint8_t* jobEnd = nullptr;
  bool shutdown = false;
  bool startFailed = false;
  const ProResStartHook* startHook = nullptr;
  ProResPoolWork routines{};
};

namespace {

// The caller holds the lock; returns with it held and busy cleared.
void waitUntilIdle(ProResThreadPool* pool) {
  while (pool->busy) proResCondWait(&pool->done, &pool->lock);
}

// Initialises the lock and both conditions, or none of them.
bool initSynchronisation(ProResThreadPool* pool) {
  if (proResMutexInit(&pool->lock) != kProResThreadOk) return false;
  if (proResCondInit(&pool->work) != kProResThreadOk) {
    proResMutexDestroy(&pool->lock);
    return false;
  }
  if (proResCondInit(&pool->done) != kProResThreadOk) {
    proResCondDestroy(&pool->work);
    proResMutexDestroy(&pool->lock);
    return false;
  }
  return true;
}

void destroySynchronisation(ProResThreadPool* pool) {
  proResCondDestroy(&pool->done);
  proResCondDestroy(&pool->work);
  proResMutexDestroy(&pool->lock);
}

void freePool(ProResThreadPool* pool) {
  std::free(pool->threads);
  delete pool;
}

}  // namespace

uint64_t proResWorkerMain(void* argument) {
  auto* pool = static_cast<ProResThreadPool*>(argument);
  // Made before the lock is taken, so workers can build their contexts in parallel.
  void* context = pool->routines.createContext();
  proResMutexLock(&pool->lock);
  const size_t slot = size_t(pool->startedWorkers++);
  pool->contexts[slot] = context;
  // Called under the lock, so hooks run one at a time. The pointer is read before the worker first
  // goes idle, hence its target need not outlive proResCreateWorkerPool.
  if (pool->startHook != nullptr && *pool->startHook != nullptr) (*pool->startHook)();
  // A new thread inherits the opening thread's rounding mode; the float
  // writers rely on the default one.
  std::fesetround(FE_TONEAREST);
  if (context == nullptr) pool->startFailed = true;
  while (!pool->shutdown) {
    while (pool->jobCursor != pool->jobEnd) {
      uint8_t* job = pool->jobCursor;
      pool->jobCursor += pool->routines.jobBytes;
      proResMutexUnlock(&pool->lock);
      if (context != nullptr) pool->routines.runJob(context, job);
      proResMutexLock(&pool->lock);
    }
    ++pool->idleCount;
    // A worker running a job is not counted, so a full count means that the range is empty and no
    // job is unfinished. With 4 workers, 3 idle and 1 still decoding, the count is 3 and busy
    // stays set.
    if (pool->idleCount == pool->idleTarget && pool->busy) {
      pool->busy = false;
      proResCondSignal(&pool->done);
    }
    proResCondWait(&pool->work, &pool->lock);
    --pool->idleCount;
  }
  // Cleared before the release so that a visitor cannot be handed a freed context.
  pool->contexts[slot] = nullptr;
  proResMutexUnlock(&pool->lock);
  pool->routines.releaseContext(context);
  return 0;
}

ProResThreadPool* proResCreateWorkerPool(int32_t count, const ProResStartHook* startHook, const ProResPoolWork& work) {
  if (count < 1 || work.jobBytes == 0) return nullptr;
  auto* pool = new (std::nothrow) ProResThreadPool;
  if (pool == nullptr) return nullptr;
  if (!initSynchronisation(pool)) {
    delete pool;
    return nullptr;
  }
  pool->threadCount = pool->idleTarget = count;
  pool->startHook = startHook;
  pool->routines = work;
  pool->threads = static_cast<ProResThread*>(std::calloc(size_t(count), sizeof(ProResThread)));
  try {
    // Sized before any thread starts: the workers store into their slots without growing the
    // vector.
    pool->contexts.assign(size_t(count), nullptr);
  } catch (const std::bad_alloc&) {
    std::free(pool->threads);
    pool->threads = nullptr;
  }
  if (pool->threads == nullptr) {
    destroySynchronisation(pool);
    freePool(pool);
    return nullptr;
  }
  // Held until the wait below, so no worker gets past its first lock before idleTarget,
  // startFailed and busy are set.
  proResMutexLock(&pool->lock);
  for (int32_t i = 0; i < count; ++i) {
    if (proResStartThread(&pool->threads[i], proResWorkerMain, pool) != kProResThreadOk) {
      logError("ProRes: could not start worker %d", i);
      // Only the i threads already started may be joined by proResDestroyThreadPool, which takes
      // the lock itself and so needs it released.
      pool->threadCount = pool->idleTarget = i;
      proResMutexUnlock(&pool->lock);
      proResDestroyThreadPool(pool);
      return nullptr;
    }
  }
  pool->startFailed = false;
  // Start-up counts as a run without jobs: the last worker to go idle ends it.
  pool->busy = true;
  waitUntilIdle(pool);
  const bool failed = pool->startFailed;
  proResMutexUnlock(&pool->lock);
  if (failed) {
    proResDestroyThreadPool(pool);
    return nullptr;
  }
  return pool;
}

void proResDestroyThreadPool(ProResThreadPool* pool) {
  if (pool == nullptr) return;
  proResMutexLock(&pool->lock);
  pool->shutdown = true;
  proResCondBroadcast(&pool->work);
  proResMutexUnlock(&pool->lock);
  // The lock and conditions may be destroyed only after the last worker has left them.
  for (int32_t i = 0; i < pool->threadCount; ++i) proResJoinThread(&pool->threads[i], nullptr);
  destroySynchronisation(pool);
  freePool(pool);
}

// The job array only has to live until the call returns. Runs must not overlap, as a second call
// would replace the cursor of the first. A count of 0 also returns: a woken worker finds no job,
// goes idle again and clears busy.
void proResRunPoolJobs(ProResThreadPool* pool, void* jobs, int32_t count) {
  proResMutexLock(&pool->lock);
  pool->jobCursor = static_cast<uint8_t*>(jobs);
  pool->jobEnd = pool->jobCursor + size_t(count) * pool->routines.jobBytes;
  pool->busy = true;
  proResCondBroadcast(&pool->work);
  waitUntilIdle(pool);
  proResMutexUnlock(&pool->lock);
}

bool proResVisitWorkerContexts(ProResThreadPool* pool, bool (*visit)(void* context, const void* argument),
                               const void* argument) {
  // Workers run jobs without the lock, so it does not keep a visit and a running job apart; visits
  // belong between runs.
  proResMutexLock(&pool->lock);
  bool visited = true;
  for (void* context : pool->contexts)
    if (context == nullptr || !visit(context, argument)) {
      visited = false;
      break;
    }
  proResMutexUnlock(&pool->lock);
  return visited;
}

namespace {

struct ScratchPitches {
  uint32_t row;
  uint32_t alpha;
};

const ProResPoolWork kDecoderWork{
    [] { return static_cast<void*>(proResCreateWorkerContext()); },
    [](void* context) { proResReleaseWorkerContext(static_cast<ProResWorkerContext*>(context)); },
    [](void* context, void* job) {
      proResDecodeSlice(static_cast<ProResWorkerContext*>(context), static_cast<ProResSliceJob*>(job));
    },
    sizeof(ProResSliceJob)};

}  // namespace

ProResThreadPool* proResCreateThreadPool(int32_t count, const ProResStartHook* startHook) {
  return proResCreateWorkerPool(count, startHook, kDecoderWork);
}

void proResRunSliceJobs(ProResThreadPool* pool, ProResSliceJob* jobs, int32_t count) {
  proResRunPoolJobs(pool, jobs, count);
}

// Has to precede the slice jobs, which use the buffers without checking their capacity.
bool proResReservePoolScratch(ProResThreadPool* pool, uint32_t rowPitch, uint32_t alphaPitch) {
  const ScratchPitches pitches{rowPitch, alphaPitch};
  return proResVisitWorkerContexts(
      pool,
      [](void* context, const void* argument) {
        const auto* p = static_cast<const ScratchPitches*>(argument);
        return proResReserveWorkerScratch(static_cast<ProResWorkerContext*>(context), p->row, p->alpha);
      },
      &pitches);
}
