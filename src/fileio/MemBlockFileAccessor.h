#pragma once

#include <cstdint>
#include <string>

#include "fileio/FileAccessor.h"

// A file built in memory and handed out as blocks, one at a time.
class MemBlockFileAccessor : public FileAccessor {
 public:
  using FileAccessor::FileAccessor;

  virtual ErrorValue open(const std::string& path, int64_t size, bool autoGrow, int accessMode,
                          int permissions) = 0;
  virtual ErrorValue reserveBuffer(int64_t size) = 0;
  virtual ErrorValue getBlock(uint8_t** block, int64_t offset, int64_t size) = 0;
  virtual ErrorValue releaseBlock() = 0;
};
