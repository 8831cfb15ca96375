#pragma once

#include <cstdint>

namespace Nuq {

// One large page-aligned frame buffer with 2 MiB of over-run room and 60 KiB
// of slack behind its usable end; the movie reader lays out its read-ahead
// slots in it.
class NuqRingBuffer {
 public:
  static constexpr uint64_t kOverrun = 2097152;
  static constexpr uint64_t kExtra = 0x20F000;

  explicit NuqRingBuffer(uint64_t size);
  virtual ~NuqRingBuffer();
  NuqRingBuffer(const NuqRingBuffer&) = delete;
  NuqRingBuffer& operator=(const NuqRingBuffer&) = delete;

  void allocate(uint64_t size);

  unsigned char* getMemory() const { return memory; }
  unsigned char* getEnd() const { return end; }
  uint64_t getDeviceAddress() const { return deviceAddress; }
  uint64_t getSize() const { return size; }
  uint64_t getValue() const { return value; }
  void setValue(uint64_t v) { value = v; }

 private:
  unsigned char* memory = nullptr;
  uint64_t size = 0;
  uint64_t deviceAddress = 0;
  unsigned char* end = nullptr;
  uint64_t value = 0;
};

}  // namespace Nuq
