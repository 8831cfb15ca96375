/*
 * Lets one instance win an exclusive file lock and later ones signal it over a Unix socket. In
 * acquire the winner binds the socket and starts a thread in serve, while a loser sends one byte
 * and gets false. The thread sleeps in poll on the socket and on a pipe, through which the
 * destructor ends it.
 */
#include "platform/gui/InstanceLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/ThreadName.h"

namespace Platform {

namespace {

std::string runtimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime ? runtime : "/tmp";
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero, which the memset has already put there.
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

void askToActivate(const std::string& socketPath) {
  sockaddr_un address;
  if (!socketAddress(socketPath, address)) return;
  const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0) return;
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    const char request = 'A';
    (void)!write(connection, &request, 1);
  }
  close(connection);
}

}  // namespace

InstanceLock::InstanceLock(const std::string& name, std::function<void()> activate)
    : mActivate(std::move(activate)) {
  // A slash would point into a subfolder: "a/b" becomes "a_b".
  std::string fileName = name;
  for (char& c : fileName) {
    if (c == '/') c = '_';
  }
  const std::string base = runtimeFolder() + "/" + fileName;
  mLockPath = base + ".lock";
  mSocketPath = base + ".socket";
}

// The thread uses the descriptors, so it is joined before they are closed. The socket file is
// removed while the lock is still held; later, it could already belong to the next instance.
InstanceLock::~InstanceLock() {
  if (mThread.joinable()) {
    const char stop = 1;
    (void)!write(mWakeWrite, &stop, 1);
    mThread.join();
  }
  if (mListener >= 0) unlink(mSocketPath.c_str());
  for (int descriptor : {mListener, mWakeRead, mWakeWrite, mLock}) {
    if (descriptor >= 0) close(descriptor);
  }
}

bool InstanceLock::acquire() {
  if (mLock >= 0) return true;
  const int lock = open(mLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return true;  // No lock can be taken: do not keep the program from starting.
  // LOCK_NB makes a taken lock fail at once instead of waiting. The kernel drops the lock when its
  // holder ends, even by a crash, so a leftover lock file does no harm.
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    askToActivate(mSocketPath);
    return false;
  }
  mLock = lock;
  sockaddr_un address;
  int wake[2];
  // From here on a failure costs only the activation by later instances: the lock is held and the
  // result stays true.
  if (!socketAddress(mSocketPath, address) || pipe2(wake, O_CLOEXEC) != 0) return true;
  mWakeRead = wake[0];
  mWakeWrite = wake[1];
  // The lock is ours, so a socket file left behind by a crashed run is stale.
  unlink(mSocketPath.c_str());
  mListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (mListener < 0) return true;
  if (bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(mListener, 4) != 0) {
    close(mListener);
    // Keeps the destructor from closing the descriptor again or unlinking the path.
    mListener = -1;
    return true;
  }
  mThread = std::thread(&InstanceLock::serve, this);
  return true;
}

void InstanceLock::serve() {
  setCurrentThreadName("InstanceLock");
  pollfd watched[2] = {{mListener, POLLIN, 0}, {mWakeRead, POLLIN, 0}};
  while (true) {
    if (poll(watched, 2, -1) < 0) continue;
    // The pipe is checked first, so a waiting connection cannot delay the end of the thread.
    if (watched[1].revents) return;
    const int connection = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    char request = 0;
    const bool asked = read(connection, &request, 1) == 1 && request == 'A';
    close(connection);
    if (asked && mActivate) mActivate();
  }
}

}  // namespace Platform
