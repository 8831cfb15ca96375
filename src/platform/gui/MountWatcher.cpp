/*
 * Runs a thread that sleeps in poll on the mount table and on a pipe, and calls the given function
 * after a reported change. The constructor starts the thread only once both are open. The
 * destructor writes to the pipe, joins the thread and only then closes the descriptors, since the
 * thread polls them until it ends.
 */
#include "platform/gui/MountWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/ThreadName.h"

namespace Platform {

MountWatcher::MountWatcher(std::function<void()> changed) : mChanged(std::move(changed)) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) return;
  mWakeRead = wake[0];
  mWakeWrite = wake[1];
  mMounts = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
  if (mMounts >= 0) mThread = std::thread(&MountWatcher::watch, this);
}

MountWatcher::~MountWatcher() {
  if (mThread.joinable()) {
    const char stop = 1;
    (void)!::write(mWakeWrite, &stop, 1);
    mThread.join();
  }
  for (int descriptor : {mMounts, mWakeRead, mWakeWrite}) {
    if (descriptor >= 0) ::close(descriptor);
  }
}

void MountWatcher::watch() {
  setCurrentThreadName("MountWatcher");
  pollfd watched[2] = {{mMounts, POLLPRI, 0}, {mWakeRead, POLLIN, 0}};
  while (true) {
    if (poll(watched, 2, -1) < 0) continue;
    // Tested before the mount table, so a change that arrives together with the stop byte is no
    // longer reported.
    if (watched[1].revents) return;
    if (watched[0].revents & (POLLPRI | POLLERR)) {
      // The kernel reports a change until the table is read again.
      char buffer[4096];
      lseek(mMounts, 0, SEEK_SET);
      while (::read(mMounts, buffer, sizeof(buffer)) > 0) {
      }
      mChanged();
    }
  }
}

}  // namespace Platform
