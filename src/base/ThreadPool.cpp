#include "base/ThreadPool.h"

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "platform/ProcessorCount.h"
#include "platform/ThreadName.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

struct ThreadPool::State {
  std::mutex lock;
  std::condition_variable notEmpty;
  std::deque<Task> queue;
  std::vector<std::thread> workers;
  std::atomic<bool> stop{false};
  std::atomic<bool> closed{false};
};

namespace {

size_t resolveWorkerCount(const std::string& name, int workerCount) {
  if (workerCount < 0) {
    throw ErrorValue("ThreadPool '%s': worker count %d is negative", name.c_str(), workerCount);
  }
  if (workerCount > 0) return static_cast<size_t>(workerCount);
  return static_cast<size_t>(Platform::usableProcessorCount());
}

// A pool of one worker gives its thread the pool's own name; otherwise the
// worker index follows the name with at least two digits.
std::string workerName(const std::string& poolName, size_t index, size_t workerCount) {
  if (workerCount == 1) return poolName;
  char digits[24];
  std::snprintf(digits, sizeof digits, "%02zu", index);
  return poolName + digits;
}

}  // namespace

ThreadPool::ThreadPool(const std::string& name, int workerCount)
    : state(std::make_unique<State>()) {
  const size_t count = resolveWorkerCount(name, workerCount);
  state->workers.resize(count);
  for (size_t i = 0; i < count; ++i) {
    std::string threadName = workerName(name, i, count);
    try {
      state->workers[i] =
          std::thread([this, i, threadName] { runWorker(static_cast<int>(i), threadName); });
    } catch (...) {
      state->closed.store(true);
      stopAndJoin(i);
      throw;
    }
  }
}

ThreadPool::~ThreadPool() { shutdown(); }

int ThreadPool::workerCount() const { return static_cast<int>(state->workers.size()); }

void ThreadPool::post(Task task) {
  if (state->closed.load()) return;
  {
    std::lock_guard<std::mutex> guard(state->lock);
    // Checked again under the lock so that every accepted task stands in
    // front of the stop tasks of a shutdown that has just begun.
    if (state->closed.load()) return;
    state->queue.push_back(std::move(task));
  }
  state->notEmpty.notify_one();
}

void ThreadPool::shutdown() {
  if (state->closed.exchange(true)) return;
  stopAndJoin(state->workers.size());
}

ThreadPool::Task ThreadPool::popTask() {
  std::unique_lock<std::mutex> guard(state->lock);
  state->notEmpty.wait(guard, [this] { return !state->queue.empty(); });
  Task task = std::move(state->queue.front());
  state->queue.pop_front();
  return task;
}

void ThreadPool::runWorker(int index, const std::string& threadName) {
  Platform::setCurrentThreadName(threadName);
  while (!state->stop.load()) {
    try {
      Task task = popTask();
      task();
    } catch (...) {
      reportTaskError(threadName);
    }
  }
  if (exitHandler) exitHandler(index);
}

ErrorValue ThreadPool::currentExceptionError(const std::string& threadName) {
  try {
    throw;
  } catch (const ErrorValue& error) {
    return error;
  } catch (const std::exception& error) {
    return ErrorValue("'%s' in thread '%s'", error.what(), threadName.c_str());
  } catch (...) {
    return ErrorValue("Unknown exception in thread '%s'", threadName.c_str());
  }
}

void ThreadPool::reportTaskError(const std::string& threadName) {
  ErrorValue error = currentExceptionError(threadName);
  if (errorHandler) {
    errorHandler(error);
  } else {
    logError("%s", error.message.c_str());
  }
}

// Every task queued so far stands in front of the stop tasks, so it is taken
// and run before the first worker sees the stop flag.
void ThreadPool::stopAndJoin(size_t startedWorkers) {
  {
    std::lock_guard<std::mutex> guard(state->lock);
    for (size_t i = 0; i < startedWorkers; ++i) {
      state->queue.push_back([this] { state->stop.store(true); });
    }
  }
  state->notEmpty.notify_all();
  for (size_t i = 0; i < startedWorkers; ++i) {
    state->workers[i].join();
    state->workers[i] = std::thread();
  }
}
