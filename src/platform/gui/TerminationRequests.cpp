/*
 * Turns termination signals into a close message for the window. The constructor blocks the
 * signals and opens a signalfd and an eventfd, a watcher thread polls both, and the destructor
 * ends that thread through the eventfd before it restores the mask.
 */
#include "platform/gui/TerminationRequests.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/gui/EventPump.h"

namespace Platform {

namespace {

// Ends the process as the signal's default action does.
[[noreturn]] void endBySignal(int number) {
  // The signal is blocked in this thread, so raise() takes effect only after the unblocking.
  // Should it return, the exit status follows the shell's convention: 143 for SIGTERM (128 + 15).
  signal(number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
  _exit(128 + number);
}

}  // namespace

TerminationRequests::TerminationRequests() {
  sigemptyset(&mSignals);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&mSignals, number);
  // Must come before the thread starts, which inherits the mask; an unblocked signal would take
  // its default action instead of waiting for the signalfd.
  pthread_sigmask(SIG_BLOCK, &mSignals, &mPreviousMask);
  mSignalFd = signalfd(-1, &mSignals, SFD_CLOEXEC);
  mStopFd = eventfd(0, EFD_CLOEXEC);
  // Without a way to read them the signals keep their default action.
  if (mSignalFd < 0 || mStopFd < 0) {
    pthread_sigmask(SIG_SETMASK, &mPreviousMask, nullptr);
    return;
  }
  mWatcher = std::thread([this] { watch(); });
}

TerminationRequests::~TerminationRequests() {
  if (mWatcher.joinable()) {
    const uint64_t one = 1;
    // Retried until it succeeds, because join() would wait forever without the wake-up.
    while (write(mStopFd, &one, sizeof one) < 0) {
    }
    mWatcher.join();
    pthread_sigmask(SIG_SETMASK, &mPreviousMask, nullptr);
  }
  if (mSignalFd >= 0) close(mSignalFd);
  if (mStopFd >= 0) close(mStopFd);
}

void TerminationRequests::watch() {
  pollfd watched[2] = {{mSignalFd, POLLIN, 0}, {mStopFd, POLLIN, 0}};
  while (true) {
    if (poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents != 0) return;
    signalfd_siginfo info{};
    if (read(mSignalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    const int number = static_cast<int>(info.ssi_signo);
    // Read once, so that the test for 0 and the post see the same window even if setWindow() runs
    // in between. A failed post also ends the process, as no answer would follow.
    const std::uint32_t window = mWindowId;
    // Marked before the post, so that the window's answer cannot come first.
    if (mAsking.exchange(true) || window == 0 || !postWindowMessage(window, WindowMessage::Kind::Close, nullptr)) {
      endBySignal(number);
    }
  }
}

}  // namespace Platform
