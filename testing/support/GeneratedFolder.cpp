#include "support/GeneratedFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

// Holds an exclusive lock on a file beside a generated folder while one
// process makes it: the processes ctest starts at once then wait for the
// first one's folder instead of each making its own copy. The lock goes with
// the process, whichever way it ends.
class MakerLock {
 public:
  explicit MakerLock(const fs::path& path) : mFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (mFd < 0) throw std::runtime_error("cannot open the lock " + path.string());
    while (::flock(mFd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(mFd);
        throw std::runtime_error("cannot lock " + path.string());
      }
    }
  }
  ~MakerLock() { ::close(mFd); }
  MakerLock(const MakerLock&) = delete;
  MakerLock& operator=(const MakerLock&) = delete;

 private:
  int mFd;
};

}  // namespace

std::string generatedFolder(const std::string& root, const std::string& key,
                            const std::function<bool(const std::string& folder)>& make) {
  fs::create_directories(root);
  char name[32];
  std::snprintf(name, sizeof(name), "set-%016zx", std::hash<std::string>{}(key));
  const fs::path final = fs::path(root) / name;
  if (fs::is_directory(final)) return final.string();
  const MakerLock lock(fs::path(root) / (std::string(name) + ".lock"));
  if (fs::is_directory(final)) return final.string();
  std::string pattern = (fs::path(root) / ".partial-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder under " + root);
  const fs::path partial = pattern;
  std::error_code error;
  bool made = false;
  try {
    made = make(partial.string());
  } catch (...) {
    fs::remove_all(partial, error);
    throw;
  }
  if (made) fs::rename(partial, final, error);
  fs::remove_all(partial, error);
  if (!made) throw std::runtime_error("the generator for " + final.string() + " failed");
  if (!fs::is_directory(final)) throw std::runtime_error("cannot keep generated files in " + final.string());
  return final.string();
}

}  // namespace TestSupport
