/*
 * Runs the parts of one piece of work under the chosen threading model and folds their results
 * into one error. Each model goes through runPart, so an exception from a part becomes a result
 * and does not cross a thread boundary, and through mergeError for the total. The pool model
 * shares a status object between the calling thread and the jobs; the other two need no lock.
 */
#include "gpunodes/GenericParallelProcessorImpl.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "gpunodes/ParallelParts.h"

namespace sefra {

namespace {

// Shared by the pool jobs of one model-0 run; lives on the calling thread's
// stack until every job has reported.
struct JobStatus {
  std::mutex mutex;
  std::condition_variable finished;
  int pending = 0;
  ErrorValue firstError;
  std::vector<int> refused;

  void report(const ErrorValue& result) {
    std::lock_guard<std::mutex> lock(mutex);
    --pending;
    // Only the first pool error to arrive is kept: if parts 0 and 2 both fail in the pool, the one
    // reporting second is dropped, unlike in the other models, where mergeError folds in each one.
    if (result.isError && !firstError.isError) firstError = result;
    // Woken under the lock so the caller cannot return, and destroy the
    // status, before this notification is done.
    finished.notify_all();
  }

  void refuse(int part) {
    std::lock_guard<std::mutex> lock(mutex);
    --pending;
    refused.push_back(part);
    finished.notify_all();
  }
};

// One pool job. A pool that is stopping drops jobs unrun; the last copy's
// destructor then hands the part back to the calling thread.
struct PoolJob {
  PoolJob(ParallelParts& processor, int part, JobStatus& status) : processor(processor), part(part), status(status) {}
  PoolJob(const PoolJob&) = delete;
  PoolJob& operator=(const PoolJob&) = delete;
  ~PoolJob() {
    // Touches the status only for a job that never ran; after a report the calling thread may
    // already have destroyed it.
    if (!ran) status.refuse(part);
  }

  void run() {
    ran = true;
    status.report(GenericParallelProcessorImpl::runPart(processor, part));
  }

  ParallelParts& processor;
  int part;
  JobStatus& status;
  bool ran = false;
};

}  // namespace

GenericParallelProcessorImpl::~GenericParallelProcessorImpl() = default;

void GenericParallelProcessorImpl::mergeError(ErrorValue& total, const ErrorValue& part) {
  if (!part.isError) return;
  if (!total.isError) {
    total = part;
    return;
  }
  total.append("%s", part.message.c_str());
}

ErrorValue GenericParallelProcessorImpl::runPart(ParallelParts& processor, int part) {
  try {
    return processor.processPart(part);
  } catch (const ErrorValue& error) {
    return error;
  } catch (const std::exception& e) {
    return ErrorValue("Part %d failed: %s", part, e.what());
  } catch (...) {
    return ErrorValue("Part %d failed with an unknown exception", part);
  }
}

ErrorValue GenericParallelProcessorImpl::process(ParallelParts* processor) {
  // Tested first, so a count of 0 succeeds even without a processor or pool.
  if (numThreads == 0) return ErrorValue();
  if (numThreads < 0) return ErrorValue("internal error: invalid number of parts %d", numThreads);
  switch (threadingModel) {
    case ThreadPoolModel: return processActiveThreadPool(processor);
    case SequentialModel:
    case NativeThreadsModel:
      if (!processor) return ErrorValue("processActiveThreadPool: processor == NULL");
      return threadingModel == SequentialModel ? processSequential(*processor) : processNativeThreads(*processor);
    default: return ErrorValue("internal error: invalid threading mode %d", threadingModel);
  }
}

ErrorValue GenericParallelProcessorImpl::processSequential(ParallelParts& processor) {
  ErrorValue total;
  for (int part = 0; part < numThreads; ++part) mergeError(total, runPart(processor, part));
  return total;
}

ErrorValue GenericParallelProcessorImpl::processNativeThreads(ParallelParts& processor) {
  const int parts = numThreads;
  std::vector<ErrorValue> results(static_cast<size_t>(parts));
  std::vector<std::thread> threads;
  threads.reserve(results.size());
  ErrorValue startError;
  for (int part = 0; part < parts; ++part) {
    try {
      // Each thread writes only its own slot of a vector sized beforehand, so the results need no
      // lock.
      threads.emplace_back([&processor, &results, part] { results[part] = runPart(processor, part); });
    } catch (const std::system_error& e) {
      startError = ErrorValue("Could not start the thread of part %d: %s", part, e.what());
      break;
    }
  }
  // Needed even after a failed start, because destroying a joinable std::thread ends the program
  // and the running ones still write into results.
  for (std::thread& thread : threads) thread.join();
  // If part 2 of 4 cannot start, parts 0 and 1 have run but their results are dropped.
  if (startError.isError) return startError;
  ErrorValue total;
  for (const ErrorValue& result : results) mergeError(total, result);
  return total;
}

ErrorValue GenericParallelProcessorImpl::processActiveThreadPool(ParallelParts* processor) {
  if (!active) return ErrorValue("processActiveThreadPool internal error: Active has not been set");
  if (!processor) return ErrorValue("processActiveThreadPool: processor == NULL");
  const int last = numThreads - 1;
  JobStatus status;
  // With 4 parts, parts 0 to 2 are posted and 3 reports awaited, while part 3 runs here; with 1
  // part nothing is posted and the wait ends at once.
  status.pending = last;
  for (int part = 0; part < last; ++part) {
    auto job = std::make_shared<PoolJob>(*processor, part, status);
    active->post([job] { job->run(); });
  }
  ErrorValue total = runPart(*processor, last);
  ErrorValue fromPool;
  std::vector<int> refused;
  {
    std::unique_lock<std::mutex> lock(status.mutex);
    status.finished.wait(lock, [&status] { return status.pending == 0; });
    fromPool = status.firstError;
    refused = status.refused;
  }
  mergeError(total, fromPool);
  // Parts the pool dropped are run here one after another, once the lock is released, so a
  // stopping pool leaves no part undone.
  for (int part : refused) mergeError(total, runPart(*processor, part));
  return total;
}

}  // namespace sefra
