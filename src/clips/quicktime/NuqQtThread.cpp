/*
 * Runs a derived class's run on its own thread and lets stop wait for its end with a time limit,
 * which a plain join cannot do; body reports that end through done, under doneLock.
 */
#include "clips/quicktime/NuqQtThread.h"

#include <chrono>
#include <system_error>

namespace Nuq {

NuqQtThread::NuqQtThread() = default;

NuqQtThread::~NuqQtThread() {
  // A thread that outlived its stop time-out is left to end on its own.
  if (thread.joinable()) thread.detach();
}

void NuqQtThread::body() {
  run();
  std::lock_guard<std::mutex> hold(doneLock);
  done = true;
  doneChanged.notify_all();
}

int NuqQtThread::start() {
  // A thread whose run has ended stays joinable until stop joins it, so until then start does
  // nothing.
  if (thread.joinable()) return 0;
  stopFlag = false;
  {
    std::lock_guard<std::mutex> hold(doneLock);
    done = false;
  }
  try {
    thread = std::thread(&NuqQtThread::body, this);
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> hold(doneLock);
    done = true;
    return -1;
  }
  return 0;
}

int NuqQtThread::stop(unsigned milliseconds) {
  if (!thread.joinable()) return 0;
  try {
    // The flag comes before interrupt, so that a run woken by it sees the request. After a
    // time-out the thread stays joinable and stop can be called again.
    stopFlag = true;
    interrupt();
    std::unique_lock<std::mutex> hold(doneLock);
    if (milliseconds == 0)
      doneChanged.wait(hold, [this] { return done; });
    else if (!doneChanged.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return done; }))
      return kTimeout;
    hold.unlock();
    thread.join();
    return 0;
  } catch (...) {
    return -1;
  }
}

}  // namespace Nuq
