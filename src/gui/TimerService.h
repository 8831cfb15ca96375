#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace Gui {

// One thread that runs due callbacks, shared by all timers of the process.
class TimerService {
 public:
  using Clock = std::chrono::steady_clock;

  static TimerService& instance();
  ~TimerService();

  // Runs the callback once at the due time on the service thread; the id
  // names the entry for cancel.
  std::uint64_t schedule(Clock::time_point due, std::function<void()> callback);
  // Drops a pending entry. With waitForRunning, also waits until a callback
  // of that entry that runs right now has finished (never from the service
  // thread itself).
  void cancel(std::uint64_t id, bool waitForRunning);

 private:
  TimerService();
  void loop();

  struct Entry {
    Clock::time_point due;
    std::function<void()> callback;
  };

  std::mutex mMutex;
  std::condition_variable mChanged;
  std::condition_variable mFinished;
  std::map<std::uint64_t, Entry> mEntries;
  std::uint64_t mNextId = 1;
  std::uint64_t mRunningId = 0;
  bool mQuit = false;
  std::thread mThread;
};

}  // namespace Gui
