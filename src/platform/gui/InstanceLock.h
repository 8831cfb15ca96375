#pragma once

#include <functional>
#include <string>
#include <thread>

namespace Platform {

// One running instance per name and user: the first instance holds a lock
// file in the user's runtime folder and listens on a socket beside it; a
// later instance finds the lock taken and asks the first one, through the
// socket, to bring its window forward.
class InstanceLock {
 public:
  // activate runs on the lock's own thread whenever a later instance asks.
  InstanceLock(const std::string& name, std::function<void()> activate);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  // True for the first instance. Otherwise the running instance is asked to
  // come forward and the result is false.
  bool acquire();

 private:
  void serve();

  std::string mLockPath;
  std::string mSocketPath;
  std::function<void()> mActivate;
  int mLock = -1;
  int mListener = -1;
  int mWakeRead = -1;
  int mWakeWrite = -1;
  std::thread mThread;
};

}  // namespace Platform
