#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "fileio/FileAccessor.h"

namespace Kova::Memory {
class MemAllocator;
}
namespace Tobel {
class DirectIoMemDescriptor;
}

// Reads a whole file into one buffer in a single pass (the file is closed
// again at once) and serves seeks and reads from memory. With a limit on
// the bytes held, only the file's start is read at open and reads past it
// go to the file, which stays open until close. Files of 2 GiB or more are
// refused.
class SingleReadFileAccessor : public FileAccessor {
 public:
  static constexpr int64_t kMaxFileSize = (int64_t{1} << 31) - 1;

  SingleReadFileAccessor(FileSystem* fileSystem, Kova::Memory::MemAllocator& allocator);
  ~SingleReadFileAccessor() override;

  // Before open: at most bytes of the file's start are held in memory; 0
  // (the default) holds the whole file.
  void setHeldLimit(int64_t bytes) { heldLimit = bytes; }
  ErrorValue open(const char* name, int accessMode, int permissions);
  // Origins: 0 start, 1 current position, 2 end (position = size - offset).
  // A position outside 0..size is refused and the position kept.
  ErrorValue seek(int64_t offset, int origin);
  // offset -1 reads at the current position; nothing is copied unless all n
  // bytes lie in the file.
  ErrorValue read(void* buffer, int64_t offset, int64_t n);
  ErrorValue read(void* buffer, int64_t n);
  ErrorValue tryRead(void* buffer, int64_t offset, int64_t n, int64_t* count);
  ErrorValue tryRead(void* buffer, int64_t n, int64_t* count);
  int64_t getFileSize() const { return size; }
  int64_t getPosition() const { return position; }
  // The held bytes from the file's start, valid until close or the next open.
  const uint8_t* getData() const { return data; }
  int64_t getHeldSize() const { return held; }
  // n bytes at offset, from memory or the file, without moving the
  // position; callers on several threads may read at once.
  ErrorValue readAt(void* buffer, int64_t offset, int64_t n);
  // Frees the buffer and closes the file system's URL.
  ErrorValue close() override;

 private:
  std::unique_ptr<Kova::Memory::MemAllocator> allocator;
  std::unique_ptr<Tobel::DirectIoMemDescriptor> buffer;
  int64_t size = 0;
  int64_t heldLimit = 0;
  int64_t held = 0;
  // Set while the file stays open for reads past the held bytes.
  bool fileKept = false;
  std::mutex fileReads;
  uint8_t* data = nullptr;
  int64_t position = 0;
};
