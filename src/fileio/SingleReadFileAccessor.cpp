/*
 * Loads a file, or its first part, into memory at open and answers reads from there. open decides
 * how many bytes to hold, reads them and keeps the file open only if more bytes follow. read and
 * tryRead work at the shared position and end in readAt, which copies from the buffer or goes to
 * the file under a lock. After a successful open, held is at most size, and seek keeps the
 * position within 0..size.
 */
#include "fileio/SingleReadFileAccessor.h"

#include <cstring>

#include "base/ErrorValue.h"
#include "fileio/DirectIoMemDescriptor.h"
#include "fileio/FileSystem.h"
#include "tobel/MemAllocator.h"

SingleReadFileAccessor::SingleReadFileAccessor(FileSystem* fileSystem, Kova::Memory::MemAllocator& allocator)
    : FileAccessor(fileSystem), allocator(allocator.clone()) {}

SingleReadFileAccessor::~SingleReadFileAccessor() { close(); }

ErrorValue SingleReadFileAccessor::open(const char* name, int accessMode, int permissions) {
  if (fileSystem == nullptr) return ErrorValue("No FileSystem.");
  if (fileKept) fileSystem->fileClose();
  fileKept = false;
  ErrorValue result = fileSystem->fileOpen(name, accessMode, permissions);
  if (result.isError) return result;
  int64_t fileSize = 0;
  result = fileSystem->fileGetFileSize(name == nullptr ? std::string() : std::string(name), &fileSize);
  if (!result.isError && fileSize > kMaxFileSize)
    result = ErrorValue("File '%s' has %lld bytes; files of 2 GiB or more cannot be read.", name,
                        static_cast<long long>(fileSize));
  if (!result.isError) {
    try {
      data = nullptr;
      size = 0;
      held = 0;
      position = 0;
      // With a limit of 100, a file of 250 bytes has 100 held and one of 80 is held whole.
      const int64_t toHold = heldLimit > 0 && fileSize > heldLimit ? heldLimit : fileSize;
      // A buffer large enough for this file is used again.
      if (!buffer || buffer->capacity() < static_cast<uint64_t>(toHold)) {
        buffer.reset();
        if (!allocator) throw ErrorValue("Could not allocate memory for file buffer (internal mem desc is NULL).");
        buffer = std::make_unique<Tobel::DirectIoMemDescriptor>(static_cast<uint64_t>(toHold), *allocator, false);
      }
      data = buffer->data();
      size = fileSize;
      held = toHold;
      result = fileSystem->fileRead(data, 0, held);
    } catch (const ErrorValue& error) {
      result = error;
    }
  }
  // A failure in any step above also leads to the file being closed here.
  fileKept = !result.isError && held < size;
  if (!fileKept) fileSystem->fileClose();
  return result;
}

ErrorValue SingleReadFileAccessor::seek(int64_t offset, int origin) {
  int64_t target = position;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = position + offset; break;
    // The offset counts back from the end, so a negative one lands past it and is refused below.
    case 2: target = size - offset; break;
    default: return ErrorValue();
  }
  if (target < 0 || target > size) return ErrorValue("Illegal seek offset.");
  position = target;
  return ErrorValue();
}

ErrorValue SingleReadFileAccessor::read(void* target, int64_t offset, int64_t n) {
  if (offset != -1) {
    // This seek stays in effect even when the read after it fails.
    ErrorValue sought = seek(offset, 0);
    if (sought.isError) return sought;
  }
  const ErrorValue result = readAt(target, position, n);
  if (!result.isError) position += n;
  return result;
}

ErrorValue SingleReadFileAccessor::readAt(void* target, int64_t offset, int64_t n) {
  // Subtracting from size avoids the overflow that offset + n could cause.
  if (offset < 0 || n < 0 || offset > size || n > size - offset) return ErrorValue("Read over end of file.");
  if (n == 0) return ErrorValue();
  // A read that crosses the held end goes to the file whole: with 100 bytes held, 20 bytes at 90
  // are not split. Past the held end the right side is negative.
  if (n <= held - offset) {
    std::memcpy(target, data + offset, static_cast<size_t>(n));
    return ErrorValue();
  }
  // Copies from memory need no lock. open and close do not take this one, so they must not overlap
  // a read.
  std::lock_guard<std::mutex> lock(fileReads);
  if (!fileKept) return ErrorValue("Read over end of file.");
  return fileSystem->fileRead(target, offset, n);
}

ErrorValue SingleReadFileAccessor::tryRead(void* target, int64_t offset, int64_t n, int64_t* count) {
  ErrorValue result = read(target, offset, n);
  if (result.isError) return result.set("SingleReadFileAccessor::tryRead failed.");
  if (count != nullptr) *count = n;
  return result;
}

ErrorValue SingleReadFileAccessor::read(void* target, int64_t n) { return read(target, -1, n); }

ErrorValue SingleReadFileAccessor::tryRead(void* target, int64_t n, int64_t* count) {
  return tryRead(target, -1, n, count);
}

ErrorValue SingleReadFileAccessor::close() {
  if (fileKept && fileSystem != nullptr) fileSystem->fileClose();
  fileKept = false;
  buffer.reset();
  size = 0;
  held = 0;
  data = nullptr;
  position = 0;
  return fileSystem == nullptr ? ErrorValue() : fileSystem->closeUrl();
}
