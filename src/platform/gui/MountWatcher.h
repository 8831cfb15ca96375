#pragma once

#include <functional>
#include <thread>

namespace Platform {

// Calls the function (on its own thread) whenever the mount table changes:
// drives and media being added or removed.
class MountWatcher {
 public:
  explicit MountWatcher(std::function<void()> changed);
  MountWatcher(const MountWatcher&) = delete;
  MountWatcher& operator=(const MountWatcher&) = delete;
  ~MountWatcher();

  // False when the mount table cannot be watched.
  bool isWatching() const { return mMounts >= 0; }

 private:
  void watch();

  std::function<void()> mChanged;
  int mMounts = -1;
  int mWakeRead = -1;
  int mWakeWrite = -1;
  std::thread mThread;
};

}  // namespace Platform
