#pragma once

#include <cstddef>
#include <cstdint>

namespace TestSupport {

// A writable buffer with inaccessible pages right before and right after it,
// so that any write (or read) outside it faults at once. With tailAligned the
// buffer's last byte is the last byte before the back guard page; otherwise
// the buffer starts at a page boundary after the front guard page, offset by
// startOffset bytes. The bytes start as fill.
class GuardedBuffer {
 public:
  GuardedBuffer(size_t bytes, bool tailAligned, size_t startOffset = 0, uint8_t fill = 0xA5);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() const { return start; }
  size_t size() const { return length; }

 private:
  uint8_t* mapping = nullptr;
  size_t mappingBytes = 0;
  uint8_t* start = nullptr;
  size_t length = 0;
};

}  // namespace TestSupport
