#pragma once

#include <cstdint>

namespace Nuq {

class NuqQtThread;

// One read-ahead slot of the frame buffer.
struct NuqSlot {
  uint8_t valid;
  uint32_t frame;
  uint32_t size;
  uint64_t deviceAddress;
  unsigned char* memory;
  uint64_t fileOffset;
};

// What the read-ahead thread asks of the movie it reads ahead in: where
// each frame lies in the file, a free slot to read it into, and where to
// report what it read. The movie owns the thread; the thread knows the
// movie through this side alone.
class NuqReadAheadSource {
 public:
  static constexpr int kSlots = 10;
  static constexpr uint64_t kTimecodeArea = 16384;
  static constexpr uint64_t kVideoSlotSize = 16 << 20;
  static constexpr uint64_t kAudioSlotSize = 128 << 10;
  static constexpr uint64_t kVideoAlignment = 524288;
  static constexpr uint64_t kAudioAlignment = 2048;
  static constexpr uint64_t kLayoutSize = kTimecodeArea + kSlots * kVideoSlotSize + (kSlots + 1) * kAudioSlotSize;

  // Error codes.
  enum : int32_t {
    kErrorFile = 1,
    kErrorNoIcpf = 2,
    kErrorMemory = 4,
    kErrorSize = 5,
    kErrorMoov = 6,
    kErrorOpen = 7,
  };

  virtual ~NuqReadAheadSource() = default;

  // The descriptor of the movie's open file; -1 while none is open.
  virtual int fileDescriptor() const = 0;
  virtual uint32_t frameCount() const = 0;
  virtual uint32_t getFrameSize(uint32_t n) = 0;
  virtual uint64_t getFrameOffset(uint32_t n) = 0;
  virtual uint32_t getAudioSize(uint32_t frame, bool lastInChunk) = 0;
  virtual uint64_t getAudioOffset(uint32_t frame) = 0;
  virtual uint64_t videoSlotDeviceAddress(int i) const = 0;
  virtual unsigned char* videoSlotMemory(int i) const = 0;
  virtual uint64_t audioSlotDeviceAddress(int i) const = 0;
  virtual unsigned char* audioSlotMemory(int i) const = 0;
  // A free slot's index once there is one; -1 when asking is no longer the
  // movie's reader or has been told to stop.
  virtual int waitForFreeSlot(const NuqQtThread& asking) = 0;
  // False when the slot is out of range or still holds an unread frame.
  virtual bool storeSlots(int index, const NuqSlot& video, const NuqSlot& audio) = 0;
  // Keeps the first failure's code; -1.
  virtual int fail(int32_t code) = 0;
  // Wakes whoever waits for a frame or a slot; readerEnded when the reader
  // has stopped reading.
  virtual void wakeWaiters(bool readerEnded) = 0;

 protected:
  NuqReadAheadSource() = default;
  NuqReadAheadSource(const NuqReadAheadSource&) = default;
  NuqReadAheadSource& operator=(const NuqReadAheadSource&) = default;
};

}  // namespace Nuq
