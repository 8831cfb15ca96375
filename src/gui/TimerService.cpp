/*
 * Calls scheduled functions on one thread of its own. schedule and cancel change the table under
 * mMutex, and loop takes the earliest entry, waits until it is due and calls it with the lock
 * released. Callbacks run one after another, so a slow one delays those behind it.
 */
#include "gui/TimerService.h"

#include "platform/ThreadName.h"

namespace Gui {

TimerService& TimerService::instance() {
  static TimerService service;
  return service;
}

TimerService::TimerService() : mThread(&TimerService::loop, this) {}

TimerService::~TimerService() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mQuit = true;
  }
  mChanged.notify_all();
  mThread.join();
}

std::uint64_t TimerService::schedule(Clock::time_point due, std::function<void()> callback) {
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    id = mNextId++;
    mEntries[id] = Entry{due, std::move(callback)};
  }
  mChanged.notify_all();
  return id;
}

void TimerService::cancel(std::uint64_t id, bool waitForRunning) {
  std::unique_lock<std::mutex> lock(mMutex);
  mEntries.erase(id);
  // A callback that cancels its own timer runs on this thread and would wait for itself forever,
  // hence the check.
  if (waitForRunning && std::this_thread::get_id() != mThread.get_id()) {
    mFinished.wait(lock, [this, id] { return mRunningId != id; });
  }
}

void TimerService::loop() {
  Platform::setCurrentThreadName("TimerService");
  std::unique_lock<std::mutex> lock(mMutex);
  while (!mQuit) {
    auto next = mEntries.end();
    for (auto entry = mEntries.begin(); entry != mEntries.end(); ++entry) {
      if (next == mEntries.end() || entry->second.due < next->second.due) next = entry;
    }
    if (next == mEntries.end()) {
      mChanged.wait(lock);
      continue;
    }
    // A copy: while the wait has the lock released, the entry may be cancelled.
    const Clock::time_point due = next->second.due;
    if (Clock::now() < due) {
      // The search starts over after each wait, because an earlier entry may have arrived.
      mChanged.wait_until(lock, due);
      continue;
    }
    const std::uint64_t id = next->first;
    std::function<void()> callback = std::move(next->second.callback);
    mEntries.erase(next);
    // Set under the same lock as the erase, so cancel finds either the entry or its running id.
    mRunningId = id;
    lock.unlock();
    callback();
    lock.lock();
    mRunningId = 0;
    mFinished.notify_all();
  }
}

}  // namespace Gui
