/*
 * Reads a movie's frames ahead of use, video and audio together, into slots the movie hands out.
 * Each pass of run waits for a free slot, takes the next frame number, reads both parts through
 * readSlot and hands them over with storeSlots. steerLock guards position, direction and speed,
 * which steer may change while run is going on. A failed read or store is reported to the movie
 * and ends the loop.
 */
#include "clips/quicktime/NuqQtReaderThread.h"

#include "base/LogFrontEnds.h"
#include "clips/quicktime/NuqAtom.h"
#include "clips/quicktime/NuqReadAheadSource.h"

namespace Nuq {

NuqQtReaderThread::NuqQtReaderThread(NuqReadAheadSource* movie) : movie(movie) {}

// The stop has to happen here: run and interrupt use this class's members, which are gone once the
// base destructor runs.
NuqQtReaderThread::~NuqQtReaderThread() { stop(0); }

void NuqQtReaderThread::steer(int32_t frame, int32_t newDirection, int32_t newSpeed) {
  std::lock_guard<std::mutex> hold(steerLock);
  nextFrame = frame;
  direction = newDirection;
  speed = newSpeed;
}

int32_t NuqQtReaderThread::getNextFrame() const {
  std::lock_guard<std::mutex> hold(steerLock);
  return nextFrame;
}

int32_t NuqQtReaderThread::getDirection() const {
  std::lock_guard<std::mutex> hold(steerLock);
  return direction;
}

int32_t NuqQtReaderThread::getSpeed() const {
  std::lock_guard<std::mutex> hold(steerLock);
  return speed;
}

// stop sets its flag before calling this, so a run blocked in waitForFreeSlot can wake and find
// the flag set.
void NuqQtReaderThread::interrupt() { movie->wakeWaiters(false); }

int32_t NuqQtReaderThread::readSlot(uint64_t alignment, uint64_t slotSize, uint64_t offset, uint32_t size,
                                    unsigned char* memory) {
  // With an alignment of 524288, offset 1000000 leaves remainder 475712: the read starts at 524288
  // and the frame begins 475712 bytes into the slot.
  const uint64_t remainder = offset % alignment;
  // The getters address the data at the offset's remainder in the slot.
  if (remainder + size > slotSize) {
    logError("%u bytes at offset %llu do not fit a slot of %llu bytes", size, static_cast<unsigned long long>(offset),
             static_cast<unsigned long long>(slotSize));
    return NuqReadAheadSource::kErrorMemory;
  }
  if (readAt(movie->fileDescriptor(), offset - remainder, memory, remainder + size) != 0)
    return NuqReadAheadSource::kErrorFile;
  return 0;
}

void NuqQtReaderThread::run() {
  logMessage("Starting reader thread...");
  steer(0, 1, 1);
  const uint32_t frameCount = movie->frameCount();
  while (!stopRequested()) {
    const int slot = movie->waitForFreeSlot(*this);
    if (slot < 0) {
      logDebug("buffer inactive");
      break;
    }
    NuqSlot video{};
    NuqSlot audio{};
    {
      // One lock spans both descriptions and the advance, so a steer falls wholly before or after
      // them; it is released before the slow file reads.
      std::lock_guard<std::mutex> hold(steerLock);
      logDebug("read frame number %d to buffer %d", nextFrame, slot);
      const auto frame = static_cast<uint32_t>(nextFrame);
      video = NuqSlot{0, frame, movie->getFrameSize(frame), movie->videoSlotDeviceAddress(slot),
                      movie->videoSlotMemory(slot), movie->getFrameOffset(frame)};
      audio = NuqSlot{0, frame, movie->getAudioSize(frame, true), movie->audioSlotDeviceAddress(slot),
                      movie->audioSlotMemory(slot), movie->getAudioOffset(frame)};
      nextFrame += direction * speed;
      // The unsigned comparison catches both ends: frame 1 at direction -1 and speed 2 gives -1,
      // which becomes 4294967295 and restarts at 0.
      if (static_cast<uint32_t>(nextFrame) > frameCount - 1) nextFrame = 0;
    }
    int32_t failure = readSlot(NuqReadAheadSource::kVideoAlignment, NuqReadAheadSource::kVideoSlotSize,
                               video.fileOffset, video.size, video.memory);
    if (failure != 0) {
      logError("Reading video-frame %i failed: %i", static_cast<int>(video.frame), -1);
      movie->fail(failure);
      break;
    }
    video.valid = 1;
    // A frame without audio still stores its audio slot, with valid left at 0.
    if (audio.size != 0) {
      failure = readSlot(NuqReadAheadSource::kAudioAlignment, NuqReadAheadSource::kAudioSlotSize, audio.fileOffset,
                         audio.size, audio.memory);
      if (failure != 0) {
        logError("Reading audio-frame %i failed: %i", static_cast<int>(audio.frame), -1);
        movie->fail(failure);
        break;
      }
      audio.valid = 1;
    }
    if (!movie->storeSlots(slot, video, audio)) {
      logError("error saving data to buffer");
      movie->fail(NuqReadAheadSource::kErrorMemory);
      break;
    }
  }
  if (stopRequested()) logMessage("Reader thread stopped.");
  // Every way out of the loop comes through here, so waiters learn that no more frames will
  // follow.
  movie->wakeWaiters(true);
}

}  // namespace Nuq
