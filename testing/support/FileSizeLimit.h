#pragma once

#include <sys/resource.h>

namespace TestSupport {

// Makes every write past the given size of any file fail as on a full disk
// (EFBIG, with SIGXFSZ ignored) while it lives, so that tests can show what a
// writer does when the disk fills up without a small file system of their own.
// The limit is the process's: tests that use it must not write elsewhere
// meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit mOldLimit {};
  void (*mOldHandler)(int) = nullptr;
};

}  // namespace TestSupport
