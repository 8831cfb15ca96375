/*
 * Implements file access over one POSIX descriptor, opened either for reading or for writing. The
 * stored mode decides which operations are allowed, and a call that does not fit it throws
 * ErrorValue. Reading, writing and seeking share the descriptor's single file position. A closed
 * object can be opened again.
 */
#include "fileio/DiskFileAccessorPosix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/ErrorValue.h"

namespace KovaFileIO {

DiskFileAccessorPosix::DiskFileAccessorPosix(const std::string& newPath, unsigned newMode) { open(newPath, newMode); }

DiskFileAccessorPosix::~DiskFileAccessorPosix() {
  // close() throws when no file is open, and an exception leaving a destructor would end the
  // program.
  if (descriptor < 0) return;
  try {
    close();
  } catch (const ErrorValue&) {
    // Nothing more can be done for a descriptor that will not close.
  }
}

void DiskFileAccessorPosix::open(const std::string& newPath, unsigned newMode) {
  if (descriptor >= 0) throw ErrorValue("Could not open file '%s', file already open", newPath.c_str());
  const bool reading = newMode & kRead;
  const bool writing = newMode & kWrite;
  // The two flags are equal when both or neither are set, so this one test refuses both cases.
  if (reading == writing) throw ErrorValue("unsupported mode %u in DiskFileAccessorPosix", newMode);
  int flags = O_CLOEXEC;
  if (reading) {
    flags |= O_RDONLY;
  } else {
    flags |= O_WRONLY | O_CREAT;
    // With O_APPEND the system moves to the end of the file before each write, so an earlier
    // seekForWrite() does not decide where the data lands.
    if (newMode & kAppend) flags |= O_APPEND;
    if (newMode & kTruncate) flags |= O_TRUNC;
  }
  const int opened = ::open(newPath.c_str(), flags, 0600);
  if (opened < 0) {
    descriptor = -1;
    throw ErrorValue("Could not open file '%s'. Error Code: %d", newPath.c_str(), errno);
  }
  // The members change only after a successful open, so path and mode are never those of a file
  // that failed to open.
  descriptor = opened;
  path = newPath;
  mode = static_cast<uint16_t>(newMode);
}

void DiskFileAccessorPosix::close() {
  if (descriptor < 0) throw ErrorValue("Could not close file: file not open");
  ::close(descriptor);
  descriptor = -1;
  path.clear();
}

void DiskFileAccessorPosix::read(void* buffer, uint64_t size) {
  if (descriptor < 0) throw ErrorValue("Could not read from file: no file open");
  if (!(mode & kRead)) throw ErrorValue("Could not read from file: file is open in write only");
  // Cleared first, so a failed read does not leave the count of an earlier one.
  lastReadCount = 0;
  ssize_t count;
  // A read interrupted by a signal before any data arrived is repeated. A short count is no error
  // here: the caller finds it in lastReadCount, which is 0 at the end of the file.
  do {
    count = ::read(descriptor, buffer, size);
  } while (count < 0 && errno == EINTR);
  if (count < 0) throw ErrorValue("DiskFileAccessorPosix: Error %d reading file '%s'.", errno, path.c_str());
  lastReadCount = static_cast<uint64_t>(count);
}

void DiskFileAccessorPosix::seek(int64_t offset, int origin) {
  // An origin other than 1 or 2 counts from the start.
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  const off_t position = ::lseek(descriptor, static_cast<off_t>(offset), whence);
  // A failed move is an error from any origin; from the start it must land exactly.
  if (position < 0 || (origin == 0 && position != offset)) throw ErrorValue("Could not seek in file '%s'.", path.c_str());
}

void DiskFileAccessorPosix::seekForRead(int64_t offset, int origin) {
  if (descriptor < 0) throw ErrorValue("Could not seek in file: no file open");
  if (!(mode & kRead)) throw ErrorValue("Could not seek in file: file is open in write only");
  seek(offset, origin);
}

void DiskFileAccessorPosix::seekForWrite(int64_t offset, int origin) {
  if (descriptor < 0) throw ErrorValue("Could not seek in file: no file open");
  if (!(mode & kWrite)) throw ErrorValue("Could not seek in file: file is open in read only");
  seek(offset, origin);
}

int64_t DiskFileAccessorPosix::tell() const {
  if (descriptor < 0) return 0;
  return static_cast<int64_t>(::lseek(descriptor, 0, SEEK_CUR));
}

void DiskFileAccessorPosix::write(const void* buffer, uint64_t size) {
  if (descriptor < 0) throw ErrorValue("Could not write to file: no file open");
  if (!(mode & kWrite)) throw ErrorValue("Could not write to file: file is open in read only");
  const char* next = static_cast<const char*>(buffer);
  // The system may accept only part of the data: if 600 of 1000 bytes are taken, the next round
  // writes the remaining 400 from byte 600 on.
  while (size > 0) {
    const ssize_t count = ::write(descriptor, next, size);
    if (count < 0 && errno == EINTR) continue;
    // Zero is treated as a failure too, since repeating a write that makes no progress could loop
    // forever.
    if (count <= 0) throw ErrorValue("Could not write to file '%s'. errno %d", path.c_str(), errno);
    next += count;
    size -= static_cast<uint64_t>(count);
  }
}

}  // namespace KovaFileIO
