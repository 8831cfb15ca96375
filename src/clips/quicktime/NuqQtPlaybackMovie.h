#pragma once

#include "clips/quicktime/NuqMovieInfo.h"
#include "clips/quicktime/NuqQtMovie.h"
#include "clips/quicktime/NuqReadAheadSource.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QuicktimeUtil;
struct QtVideoTrack;
struct QtTimecodeTrack;

namespace Nuq {

class NuqQtReaderThread;

// Reads a QuickTime ProRes movie: ftyp "qt  " and a moov (at most 10 MiB)
// with a video track, a timecode track whose sample holds the start
// timecodes, and optionally a sound track, with 32- or 64-bit chunk offsets.
// The file is opened once: the movie's metadata reader holds it and its moov,
// and frames are read straight from it. Every failure is logged; the first
// one's code is kept.
//
// With a frame buffer attached, a read-ahead thread (play, stop) fills ten
// video and ten audio slots, and a device-side thread takes frames, audio
// and timecode by device address through the sample getters.
class NuqQtPlaybackMovie : public NuqQtMovie, public NuqReadAheadSource {
 public:
  NuqQtPlaybackMovie();
  explicit NuqQtPlaybackMovie(const std::string& path);
  ~NuqQtPlaybackMovie() override;

  uint32_t load(const std::string& path);
  // The reader of the loaded movie's keys and timecodes, over the same open
  // file and moov; throws when no movie is loaded.
  QuicktimeUtil& metadataReader();
  void reset();

  NuqMovieInfo getInfo() const { return info; }
  uint32_t getFrameSize(uint32_t n) override;
  uint64_t getFrameOffset(uint32_t n) override;
  int readFrame(uint32_t n, void* destination);

  std::string sourceTimecodeInText() const;
  std::string aux1TimecodeInText() const;
  std::string aux2TimecodeInText() const;
  std::string sourceTimecodeOutText() const;
  std::string aux1TimecodeOutText() const;
  std::string aux2TimecodeOutText() const;

  void closeFile();

  int play();
  int stop(unsigned milliseconds);
  NuqQtReaderThread* getReaderThread() const { return readerThread.get(); }

  int getVideoSample(uint32_t frame, uint32_t& size, uint64_t& address);
  int getAudioSample(uint32_t frame, uint32_t& size, uint64_t& address);
  int getMuteSample(uint32_t& size, uint64_t& address);
  int getTimecodeSample(uint32_t frame, uint32_t& size, uint64_t& address);
  // Copies of the slot holding the frame; false when none does.
  bool videoSlotForFrame(uint32_t frame, NuqSlot& slot);
  bool audioSlotForFrame(uint32_t frame, NuqSlot& slot);
  uint64_t videoSlotDeviceAddress(int i) const override {
    return i >= 0 && i < kSlots ? videoSlots[i].deviceAddress : 0;
  }
  unsigned char* videoSlotMemory(int i) const override { return i >= 0 && i < kSlots ? videoSlots[i].memory : nullptr; }
  uint64_t audioSlotDeviceAddress(int i) const override {
    return i >= 0 && i < kSlots ? audioSlots[i].deviceAddress : 0;
  }
  unsigned char* audioSlotMemory(int i) const override { return i >= 0 && i < kSlots ? audioSlots[i].memory : nullptr; }
  // The host address of a device address in the frame buffer.
  unsigned char* hostAddress(uint64_t deviceAddress) const;
  uint32_t getAudioSize(uint32_t frame, bool lastInChunk) override;
  uint64_t getAudioOffset(uint32_t frame) override;

  bool hasError() const { return errorFlag; }
  int32_t getErrorCode() const { return errorCode; }
  // What refused the last load first; empty after a load that succeeded.
  const std::string& getFailureReason() const { return failureReason; }
  const std::vector<uint32_t>& getSoundChunkSizes() const { return soundChunkSizes; }
  const std::vector<uint64_t>& getSoundChunkOffsets() const { return soundChunkOffsets; }
  uint32_t getAudioFramesPerChunk() const { return audioFramesPerChunk; }
  uint32_t getAudioCadence() const { return audioCadence; }
  uint32_t getAudioBytesPerFrame() const { return audioBytesPerFrame; }

 private:
  // What the read-ahead thread asks.
  int fileDescriptor() const override { return fd; }
  uint32_t frameCount() const override { return info.frameCount; }
  int waitForFreeSlot(const NuqQtThread& asking) override;
  bool storeSlots(int index, const NuqSlot& video, const NuqSlot& audio) override;
  int fail(int32_t code) override;
  void wakeWaiters(bool readerEnded) override;

  void layoutSlots();
  int acquireBufferedFrame(uint32_t frame, bool consume);
  int samplePreconditions(uint32_t frame, bool boundsCheck);
  int cadenceCheck(uint32_t a, uint32_t b) const;
  static uint32_t cadenceBytes(uint32_t frame) { return frame % 5 == 4 ? 9600 : 9612; }

  int checkHeader();
  int readTracks();
  int readVideoTrack(QtVideoTrack& video);
  int readTimecodeTrack(const QtTimecodeTrack& timecode);
  void setupSound();

  std::atomic<bool> errorFlag{false};
  std::atomic<int32_t> errorCode{0};
  std::string failureReason;
  std::unique_ptr<QuicktimeUtil> source;
  // The descriptor of source's file, -1 while none is open.
  int fd = -1;
  std::string path;
  NuqMovieInfo info{};
  std::vector<uint32_t> frameSizes;
  std::vector<uint64_t> frameOffsets;
  std::vector<uint64_t> soundChunkOffsets;
  std::vector<uint32_t> soundChunkSizes;
  uint32_t audioFramesPerChunk = 0;
  uint32_t audioCadence = 1;
  uint32_t audioBytesPerFrame = 0;

  std::unique_ptr<NuqQtReaderThread> readerThread;
  std::atomic<uint32_t> audioSampleCounter{0};
  std::atomic<uint32_t> silenceCounter{0};
  NuqSlot videoSlots[kSlots]{};
  NuqSlot audioSlots[kSlots]{};
  uint64_t silenceAddress = 0;
  NuqSlot timecodeSlot{};
  int32_t currentRequested = -1;
  int32_t previousRequested = -1;
  int32_t lastStored = -1;
  // Counts wake-ups, so that a re-steering request notices one.
  uint64_t wakeGeneration = 0;
  bool readerEnded = true;
  std::mutex movieMutex;
  std::condition_variable slotFreed;
  std::condition_variable frameStored;
};

}  // namespace Nuq
