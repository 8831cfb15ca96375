#pragma once

#include <memory>

#include "base/ErrorObject.h"
#include "fileio/MemBlockFileAccessor.h"

namespace Kova::Memory {
class MemAllocator;
}
namespace Tobel {
class DirectIoMemDescriptor;
}

// Holds the whole file in one memory buffer: open reads it (read and update
// modes), blocks of the buffer are handed out and released, and close writes
// every byte up to the end of the furthest released block back from offset
// 0 (write and update modes). Bytes no block covered are written as zeros.
class BufferedMemBlockFileAccessor : public MemBlockFileAccessor, public ErrorObject {
 public:
  BufferedMemBlockFileAccessor(FileSystem* fileSystem, Kova::Memory::MemAllocator& allocator);
  ~BufferedMemBlockFileAccessor() override;

  ErrorValue open(const std::string& path, int64_t size, bool autoGrow, int accessMode, int permissions) override;
  // A larger reservation starts a new, zeroed buffer.
  ErrorValue reserveBuffer(int64_t size) override;
  ErrorValue getBlock(uint8_t** block, int64_t offset, int64_t size) override;
  ErrorValue releaseBlock() override;
  // Writes back and closes the file, also after a failed write.
  ErrorValue close() override;

  int64_t getUsedSize() const { return usedSize; }

 private:
  ErrorValue makeBuffer(int64_t size);
  void handOut(uint8_t** block, int64_t offset, int64_t size);
  void clearBlock(uint8_t** block);

  std::unique_ptr<Kova::Memory::MemAllocator> allocator;
  std::unique_ptr<Tobel::DirectIoMemDescriptor> buffer;
  bool autoGrow = false;
  int64_t initialSize = 0;
  int64_t usedSize = 0;
  int64_t reservedSize = 0;
  int64_t blockSize = 0;
  int64_t blockOffset = 0;
  int accessMode = 0;
  std::string path;
  int permissions = 0;
  bool isOpen = false;
};
