#pragma once

#include "clips/quicktime/NuqQtThread.h"

#include <cstdint>
#include <mutex>

namespace Nuq {

class NuqReadAheadSource;

// Reads the next frames of a movie, in the current direction and at the
// current speed, into the movie's free buffer slots.
class NuqQtReaderThread : public NuqQtThread {
 public:
  explicit NuqQtReaderThread(NuqReadAheadSource* movie);
  ~NuqQtReaderThread() override;

  // Re-steers the reads; the movie calls it under its own mutex.
  void steer(int32_t nextFrame, int32_t direction, int32_t speed);
  int32_t getNextFrame() const;
  int32_t getDirection() const;
  int32_t getSpeed() const;

 protected:
  void run() override;
  void interrupt() override;

 private:
  // Reads the slot's data from the block-aligned position below its offset:
  // 0, or the movie's error code (4 for data larger than the slot).
  int32_t readSlot(uint64_t alignment, uint64_t slotSize, uint64_t offset, uint32_t size, unsigned char* memory);

  NuqReadAheadSource* movie;
  int32_t nextFrame = 0;
  int32_t direction = 1;
  int32_t speed = 1;
  mutable std::mutex steerLock;
};

}  // namespace Nuq
