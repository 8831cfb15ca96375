#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Nuq {

// A worker thread with a stop flag; stop waits for run to end, at most a
// given time.
class NuqQtThread {
 public:
  static constexpr int kTimeout = 138;

  NuqQtThread();
  virtual ~NuqQtThread();
  NuqQtThread(const NuqQtThread&) = delete;
  NuqQtThread& operator=(const NuqQtThread&) = delete;

  // 0 (also when it runs already), -1 when the thread cannot be created.
  int start();
  // Sets the stop flag, interrupts, then waits: without limit for 0 ms, else
  // at most that long; 138 when the thread has not ended by then.
  int stop(unsigned milliseconds);
  bool stopRequested() const { return stopFlag; }

 protected:
  virtual void run() = 0;
  virtual void interrupt() = 0;

 private:
  void body();

  std::atomic<bool> stopFlag{false};
  std::thread thread;
  std::mutex doneLock;
  std::condition_variable doneChanged;
  bool done = true;
};

}  // namespace Nuq
