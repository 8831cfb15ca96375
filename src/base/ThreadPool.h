#pragma once

#include <functional>
#include <memory>
#include <string>

class ErrorValue;

// A named set of worker threads running tasks from one blocking FIFO queue.
// Workers name themselves after the pool ("QBaker" for a one-worker pool,
// "ThreadPool00", "ThreadPool01", ... otherwise) so they can be told apart in
// debuggers and in /proc/<pid>/task/*/comm.
//
// shutdown and the destructor run every task posted before shutdown began,
// then join the workers; they must not be called from one of the pool's own
// workers. Posts made after shutdown began are dropped without running.
class ThreadPool {
 public:
  using Task = std::function<void()>;

  // workerCount 0 takes one worker per processor the creating thread may
  // run on (its affinity mask, at least one);
  // a negative count throws an ErrorValue. When a worker thread cannot be
  // started the workers already running are stopped and joined before the
  // thread library's error is rethrown.
  ThreadPool(const std::string& name, int workerCount);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(Task task);
  // As many as were started; the count does not change over the pool's life.
  int workerCount() const;
  void shutdown();

  // The ErrorValue a worker makes of the exception being handled: an
  // ErrorValue passes unchanged, a standard exception becomes
  // "'<what>' in thread '<name>'", anything else
  // "Unknown exception in thread '<name>'". Call only inside a catch block.
  static ErrorValue currentExceptionError(const std::string& threadName);

  // Receives the error of every failed task; without one the error goes to
  // the process log. Set both handlers before the first post: workers read
  // them without a lock.
  std::function<void(const ErrorValue&)> errorHandler;
  // Called by each worker with its index as the last step of its thread.
  std::function<void(int)> exitHandler;

 private:
  struct State;

  Task popTask();
  void runWorker(int index, const std::string& threadName);
  void reportTaskError(const std::string& threadName);
  void stopAndJoin(size_t startedWorkers);

  std::unique_ptr<State> state;
};
