#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fileio/MemBlockFileAccessor.h"

// Builds a new file in memory and hands it to the disk only when the writer
// says the content is complete: close then replaces the target through a
// temporary file beside it, so a failed or abandoned write leaves no partial
// file and an existing file as it was.
class SafeMemBlockFileAccessor : public MemBlockFileAccessor {
 public:
  SafeMemBlockFileAccessor();
  ~SafeMemBlockFileAccessor() override;

  // Write access only; missing folders of the path are made.
  ErrorValue open(const std::string& path, int64_t size, bool autoGrow, int accessMode, int permissions) override;
  ErrorValue reserveBuffer(int64_t size) override;
  ErrorValue getBlock(uint8_t** block, int64_t offset, int64_t size) override;
  ErrorValue releaseBlock() override;
  // Writes the file when it was marked complete; otherwise drops the content.
  ErrorValue close() override;

  void setComplete(bool value) { complete = value; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // calloc: large zeroed buffers come straight from the kernel, without a
  // pass that clears them.
  std::unique_ptr<uint8_t, Free> buffer;
  int64_t bufferSize = 0;
  std::string path;
  int64_t usedSize = 0;
  int64_t blockOffset = 0;
  int64_t blockSize = 0;
  bool isOpen = false;
  bool complete = false;
};
