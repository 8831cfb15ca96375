/*
 * Lowers the process's soft file size limit for an object's lifetime, then puts the old limit and
 * signal handler back.
 */
#include "support/FileSizeLimit.h"

#include <csignal>
#include <stdexcept>

namespace TestSupport {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  if (getrlimit(RLIMIT_FSIZE, &mOldLimit) != 0) throw std::runtime_error("getrlimit(RLIMIT_FSIZE) failed");
  mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = mOldLimit;
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    // No destructor runs after a throwing constructor, so the handler is restored here.
    std::signal(SIGXFSZ, mOldHandler);
    throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
  }
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &mOldLimit);
  std::signal(SIGXFSZ, mOldHandler);
}

}  // namespace TestSupport
