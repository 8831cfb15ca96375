#pragma once

#include <signal.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace Platform {

// SIGTERM, SIGINT and SIGHUP as the window's close request: the first one
// reaches the window as its close message, so that unsaved changes are asked
// about as for the window's own close button; a second one while that
// question is open, or one before a window is named, ends the program at
// once, as the signal would have. Once the window has declined to close, the
// next signal asks again.
// Make it before any other thread starts: the three signals are blocked in
// the making thread and so in every thread started after it, and read on
// the object's own thread (the desktop helpers the program starts get
// an empty mask).
class TerminationRequests {
 public:
  TerminationRequests();
  TerminationRequests(const TerminationRequests&) = delete;
  TerminationRequests& operator=(const TerminationRequests&) = delete;
  // The signals are unblocked again in the making thread.
  ~TerminationRequests();

  // The window the first signal is posted to; 0 for none.
  void setWindow(std::uint32_t windowId) { mWindowId = windowId; }
  // The window stays open after the close question: the next signal is a
  // close request again. Any thread.
  void closeDeclined() { mAsking = false; }

 private:
  void watch();

  sigset_t mSignals;
  sigset_t mPreviousMask;
  int mSignalFd = -1;
  int mStopFd = -1;
  std::atomic<std::uint32_t> mWindowId{0};
  std::atomic<bool> mAsking{false};
  std::thread mWatcher;
};

}  // namespace Platform
