#include "prores/ProResThreadPool.h"

#include <cfenv>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "base/LogFrontEnds.h"
#include "prores/ProResSliceDecoder.h"
#include "prores/ProResSliceJob.h"

struct alignas(64) ProResThreadPool {
  int32_t threadCount = 0;
  int32_t idleTarget = 0;
  int32_t idleCount = 0;
  std::vector<std::thread> threads;
  std::vector<void*> contexts;
  std::mutex lock;
  std::condition_variable work;
  std::condition_variable done;
  bool busy = false;
  uint8_t* jobCursor = nullptr;
  uint8_t* jobEnd = nullptr;
  bool shutdown = false;
  bool startFailed = false;
  const ProResStartHook* startHook = nullptr;
  ProResPoolWork routines{};
};

namespace {

void workerMain(ProResThreadPool* pool, int32_t index) {
  void* context = pool->routines.createContext();
  std::unique_lock<std::mutex> hold(pool->lock);
  pool->contexts[size_t(index)] = context;
  if (pool->startHook != nullptr && *pool->startHook != nullptr) (*pool->startHook)();
  // A new thread inherits the opening thread's rounding mode; the float
  // writers rely on the default one.
  std::fesetround(FE_TONEAREST);
  if (context == nullptr) pool->startFailed = true;
  while (!pool->shutdown) {
    while (pool->jobCursor != pool->jobEnd) {
      uint8_t* job = pool->jobCursor;
      pool->jobCursor += pool->routines.jobBytes;
      hold.unlock();
      if (context != nullptr) pool->routines.runJob(context, job);
      hold.lock();
    }
    ++pool->idleCount;
    if (pool->idleCount == pool->idleTarget && pool->busy) {
      pool->busy = false;
      pool->done.notify_all();
    }
    pool->work.wait(hold);
    --pool->idleCount;
  }
  pool->contexts[size_t(index)] = nullptr;
  hold.unlock();
  pool->routines.releaseContext(context);
}

void joinAll(ProResThreadPool* pool) {
  for (std::thread& thread : pool->threads)
    if (thread.joinable()) thread.join();
}

}  // namespace

ProResThreadPool* proResCreateWorkerPool(int32_t count, const ProResStartHook* startHook, const ProResPoolWork& work) {
  if (count < 1 || work.jobBytes == 0) return nullptr;
  auto* pool = new (std::nothrow) ProResThreadPool;
  if (pool == nullptr) return nullptr;
  try {
    pool->threads.reserve(size_t(count));
    pool->contexts.assign(size_t(count), nullptr);
  } catch (const std::bad_alloc&) {
    delete pool;
    return nullptr;
  }
  pool->threadCount = pool->idleTarget = count;
  pool->startHook = startHook;
  pool->routines = work;
  std::unique_lock<std::mutex> hold(pool->lock);
  for (int32_t i = 0; i < count; ++i) {
    try {
      pool->threads.emplace_back(workerMain, pool, i);
    } catch (const std::system_error& error) {
      logError("ProRes: could not start worker %d: %s", i, error.what());
      pool->threadCount = pool->idleTarget = i;
      hold.unlock();
      proResDestroyThreadPool(pool);
      return nullptr;
    }
  }
  pool->startFailed = false;
  pool->busy = true;
  pool->done.wait(hold, [pool] { return !pool->busy; });
  const bool failed = pool->startFailed;
  hold.unlock();
  if (failed) {
    proResDestroyThreadPool(pool);
    return nullptr;
  }
  return pool;
}

void proResDestroyThreadPool(ProResThreadPool* pool) {
  if (pool == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(pool->lock);
    pool->shutdown = true;
    pool->work.notify_all();
  }
  joinAll(pool);
  delete pool;
}

void proResRunPoolJobs(ProResThreadPool* pool, void* jobs, int32_t count) {
  std::unique_lock<std::mutex> hold(pool->lock);
  pool->jobCursor = static_cast<uint8_t*>(jobs);
  pool->jobEnd = pool->jobCursor + size_t(count) * pool->routines.jobBytes;
  pool->busy = true;
  pool->work.notify_all();
  pool->done.wait(hold, [pool] { return !pool->busy; });
}

bool proResVisitWorkerContexts(ProResThreadPool* pool, bool (*visit)(void* context, const void* argument),
                               const void* argument) {
  std::lock_guard<std::mutex> hold(pool->lock);
  for (void* context : pool->contexts)
    if (context == nullptr || !visit(context, argument)) return false;
  return true;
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
