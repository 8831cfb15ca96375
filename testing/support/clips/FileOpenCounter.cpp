#include "support/clips/FileOpenCounter.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex watchedMutex;
std::string watched;
std::atomic<int> opens{0};

void note(const char* path) {
  if (!path) return;
  std::lock_guard<std::mutex> lock(watchedMutex);
  if (!watched.empty() && watched == path) ++opens;
}

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The mode follows the flags only when the call may create the file.
int forwardOpen(int (*real)(const char*, int, ...), const char* path, int flags, va_list args) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) mode = va_arg(args, mode_t);
  note(path);
  return real(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  va_list args;
  va_start(args, flags);
  const int result = forwardOpen(real, path, flags, args);
  va_end(args);
  return result;
}

int open64(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open64");
  va_list args;
  va_start(args, flags);
  const int result = forwardOpen(real, path, flags, args);
  va_end(args);
  return result;
}

FILE* fopen(const char* path, const char* mode) {
  static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
  note(path);
  return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
  note(path);
  return real(path, mode);
}

// Every open of the process passes through here, so its closes do too: a
// race checker that ignores a library's own calls would otherwise see that
// library's opens (made through this file) but not its closes, and report a
// race on the next file given the same descriptor.
int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  return real(fd);
}

}  // extern "C"

namespace ClipTests {

FileOpenCounter::FileOpenCounter(const std::string& path) {
  std::lock_guard<std::mutex> lock(watchedMutex);
  watched = path;
  opens = 0;
}

FileOpenCounter::~FileOpenCounter() {
  std::lock_guard<std::mutex> lock(watchedMutex);
  watched.clear();
}

int FileOpenCounter::count() const { return opens; }

}  // namespace ClipTests
