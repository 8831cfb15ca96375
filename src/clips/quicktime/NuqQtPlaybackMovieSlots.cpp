/*
 * Plays the loaded movie through ten paired video and audio slots in the attached buffer. The
 * reader thread gets an index from waitForFreeSlot() and publishes it with storeSlots();
 * getVideoSample() takes a frame and frees an older one, which gives the reader room again.
 * getAudioSample() looks only at slots already filled, so it follows getVideoSample() for the same
 * frame. movieMutex guards the slots and the request state. The calls run setFrameBuffer(),
 * reset(), load(), play(), because reset() lays out the slots but also clears the info that load()
 * fills.
 */
#include "base/LogFrontEnds.h"
#include "clips/qtmeta/BigEndian.h"
#include "clips/quicktime/NuqQtPlaybackMovie.h"
#include "clips/quicktime/NuqQtReaderThread.h"
#include "clips/quicktime/NuqRingBuffer.h"
#include "clips/quicktime/NuqTimecodeText.h"

#include <algorithm>
#include <cstring>

namespace Nuq {

namespace {

// Two decimal digits per byte, first field on top: 10, 59, 58, 23 gives 0x10595823. Fields must be
// below 100.
uint32_t bcd(const uint8_t fields[4]) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word = (word << 8) | static_cast<uint32_t>((fields[i] / 10) << 4 | (fields[i] % 10));
  return word;
}

}  // namespace

void NuqQtPlaybackMovie::reset() {
  // Destroyed before movieMutex is taken, because the reader takes that mutex too and could
  // otherwise be blocked while ending.
  readerThread.reset();
  errorFlag = false;
  errorCode = 0;
  audioSampleCounter = 0;
  silenceCounter = 0;
  std::lock_guard<std::mutex> hold(movieMutex);
  currentRequested = previousRequested = lastStored = -1;
  info = NuqMovieInfo{};
  for (int i = 0; i < kSlots; ++i) videoSlots[i] = audioSlots[i] = NuqSlot{};
  timecodeSlot = NuqSlot{};
  if (frameBuffer) layoutSlots();
}

// Runs under movieMutex, held by reset(). The timecode area comes first, then the video slots, the
// audio slots and one silent slot. A failure sets the error flag that reset() has just cleared.
void NuqQtPlaybackMovie::layoutSlots() {
  if (frameBuffer->getMemory() == nullptr) {
    logError("Framebuffer was not allocated");
    fail(kErrorMemory);
    return;
  }
  // The layout needs a little over 160 MiB: 162 MiB buffers and larger hold it.
  if (frameBuffer->getSize() < 0xA000000 || frameBuffer->getSize() < kLayoutSize) {
    logError("we don't have %d MB Buffer", frameBuffer->getSize() < 0xA000000 ? 160 : 162);
    fail(kErrorMemory);
    return;
  }
  const uint64_t d = frameBuffer->getDeviceAddress();
  timecodeSlot = NuqSlot{0, 0, 0, d, hostAddress(d), 0};
  for (int i = 0; i < kSlots; ++i) {
    const uint64_t video = d + kTimecodeArea + i * kVideoSlotSize;
    const uint64_t audio = d + kTimecodeArea + kSlots * kVideoSlotSize + i * kAudioSlotSize;
    videoSlots[i] = NuqSlot{0, 0, 0, video, hostAddress(video), 0};
    audioSlots[i] = NuqSlot{0, 0, 0, audio, hostAddress(audio), 0};
  }
  silenceAddress = d + kTimecodeArea + kSlots * kVideoSlotSize + kSlots * kAudioSlotSize;
  // Zeroed once and then handed out by address for mute samples, so nothing else may be written
  // there.
  std::memset(hostAddress(silenceAddress), 0, kAudioSlotSize);
}

// Both addresses share one offset: 4096 bytes past the device base is 4096 past getMemory().
// deviceAddress must lie within the buffer.
unsigned char* NuqQtPlaybackMovie::hostAddress(uint64_t deviceAddress) const {
  if (!frameBuffer) return nullptr;
  return frameBuffer->getMemory() + (deviceAddress - frameBuffer->getDeviceAddress());
}

int NuqQtPlaybackMovie::play() {
  // The reader needs the slots of an attached frame buffer.
  if (videoSlots[0].memory == nullptr) {
    logError("Framebuffer was not allocated");
    return fail(kErrorMemory);
  }
  std::unique_ptr<NuqQtReaderThread> old;
  {
    std::lock_guard<std::mutex> hold(movieMutex);
    lastStored = -1;
    // Moved out under the lock but destroyed outside it: the old reader needs the mutex in
    // waitForFreeSlot() to see that it is no longer the current one and get -1.
    old = std::move(readerThread);
  }
  old.reset();
  auto thread = std::make_unique<NuqQtReaderThread>(this);
  {
    std::lock_guard<std::mutex> hold(movieMutex);
    readerThread = std::move(thread);
    readerEnded = false;
  }
  return readerThread->start();
}

int NuqQtPlaybackMovie::stop(unsigned milliseconds) {
  if (readerThread && readerThread->stop(milliseconds) == NuqQtThread::kTimeout) {
    logDebug("NuqQtPlaybackMovie::stop: mReaderThread->stop timeout");
    return NuqQtThread::kTimeout;
  }
  return 0;
}

// Returns a free index, or -1 once the asking reader is replaced or told to stop. The index is not
// reserved: the slot stays invalid until storeSlots(), so only one reader may fill the slots.
int NuqQtPlaybackMovie::waitForFreeSlot(const NuqQtThread& asking) {
  std::unique_lock<std::mutex> hold(movieMutex);
  for (;;) {
    if (readerThread.get() != &asking || asking.stopRequested()) return -1;
    for (int i = 0; i < kSlots; ++i)
      if (!videoSlots[i].valid) return i;
    slotFreed.wait(hold);
  }
}

// Both slots are published under one lock, so a frame found in the video slots has its audio at
// the same index. A slot still marked valid is refused, since the device may be reading it.
bool NuqQtPlaybackMovie::storeSlots(int index, const NuqSlot& video, const NuqSlot& audio) {
  std::lock_guard<std::mutex> hold(movieMutex);
  if (index < 0 || index >= kSlots || videoSlots[index].valid) {
    logError("can not store at %d", index);
    return false;
  }
  videoSlots[index] = video;
  audioSlots[index] = audio;
  lastStored = static_cast<int32_t>(video.frame);
  logDebug("saved frame %d to buffer %d", lastStored, index);
  frameStored.notify_all();
  return true;
}

// The new generation ends a wait in acquireBufferedFrame() even if its frame never came.
// Forgetting the current request makes the next miss keep the reader's own direction and speed.
void NuqQtPlaybackMovie::wakeWaiters(bool ended) {
  std::lock_guard<std::mutex> hold(movieMutex);
  currentRequested = -1;
  lastStored = -1;
  ++wakeGeneration;
  if (ended) readerEnded = true;
  frameStored.notify_all();
  slotFreed.notify_all();
}

// Returns the index of the slot holding frame, or -1 after fail(). Video requests consume: they
// move the request pair on and may wait for the reader. Audio requests do neither and fail if the
// frame is missing.
int NuqQtPlaybackMovie::acquireBufferedFrame(uint32_t frame, bool consume) {
  std::unique_lock<std::mutex> hold(movieMutex);
  const int32_t old = currentRequested;
  auto findSlot = [this](int32_t wanted) {
    for (int i = 0; i < kSlots; ++i)
      if (videoSlots[i].valid && static_cast<int32_t>(videoSlots[i].frame) == wanted) return i;
    return -1;
  };
  if (consume) {
    // Freeing lags two requests: asking for 10, 11, 12 frees 10 on the third call, while 11 stays
    // for a device that may still read it. A frame asked for twice in a row is not freed while it
    // is also the current one.
    if (previousRequested != -1 && previousRequested != currentRequested) {
      int freed = 0;
      for (int i = 0; i < kSlots && freed < 2; ++i)
        if (videoSlots[i].valid && static_cast<int32_t>(videoSlots[i].frame) == previousRequested) {
          // Freed as a pair, since waitForFreeSlot() tests the video flag alone.
          videoSlots[i].valid = audioSlots[i].valid = 0;
          ++freed;
        }
      if (freed == 0) {
        logError("double invalidate: frame %d is not buffered, but it should", previousRequested);
        return fail(kErrorMemory);
      }
    }
    previousRequested = currentRequested;
    currentRequested = static_cast<int32_t>(frame);
  }
  int slot = findSlot(static_cast<int32_t>(frame));
  if (slot >= 0) {
    if (consume) slotFreed.notify_all();
    return slot;
  }
  if (!consume) {
    logError("Frame is not buffered, invalid request");
    return fail(kErrorMemory);
  }
  // The reader is out of step: keep only the slot of the frame the device
  // may still be reading, and send the reader to the requested frame.
  const int kept = findSlot(old);
  for (int i = 0; i < kSlots; ++i) {
    if (i == kept || !videoSlots[i].valid) continue;
    logDebug("clear, but %d", old);
    videoSlots[i].valid = audioSlots[i].valid = 0;
  }
  timecodeSlot.valid = 0;
  previousRequested = old;
  lastStored = -1;
  if (old != -1 && readerThread) {
    const auto wanted = static_cast<int32_t>(frame);
    // The jump gives the new course: from 100 to 96 is direction -1 at speed 4.
    const int32_t direction = wanted > old ? 1 : -1;
    const int32_t speed = wanted > old ? wanted - old : old - wanted;
    readerThread->steer(wanted, direction, speed);
    logDebug("correct read thread to dir %d speed %d at frame %d", direction, speed, wanted);
  } else if (readerThread) {
    readerThread->steer(static_cast<int32_t>(frame), readerThread->getDirection(), readerThread->getSpeed());
  }
  slotFreed.notify_all();
  // Waits until the frame is in a slot: the reader may store further frames
  // before this thread wakes, so the last stored frame alone could miss it.
  const uint64_t generation = wakeGeneration;
  // readerEnded is tested as well, since an ended reader stores nothing more and the wait would
  // not return.
  frameStored.wait(hold, [&] {
    return findSlot(static_cast<int32_t>(frame)) >= 0 || wakeGeneration != generation || readerEnded;
  });
  slot = findSlot(static_cast<int32_t>(frame));
  if (slot < 0) {
    logError("Sample %d not found", static_cast<int>(frame));
    return fail(kErrorMemory);
  }
  return slot;
}

// Gate of the sample getters. An earlier error or an ended reader only refuses the call, while a
// frame out of range sets the lasting error. The mutex is released before returning, because
// acquireBufferedFrame() locks it itself.
int NuqQtPlaybackMovie::samplePreconditions(uint32_t frame, bool boundsCheck) {
  if (errorFlag) {
    logWarning("Error during Qt Playback detected");
    return -1;
  }
  bool running = false;
  {
    std::lock_guard<std::mutex> hold(movieMutex);
    running = readerThread && !readerEnded;
  }
  if (!running) {
    logMessage("Reader Thread quit. No More Frames");
    return -1;
  }
  if (boundsCheck && frame >= info.frameCount) {
    logError("Frame index out of bounds %i", static_cast<int>(frame));
    return fail(kErrorSize);
  }
  return 0;
}

int NuqQtPlaybackMovie::getVideoSample(uint32_t frame, uint32_t& size, uint64_t& address) {
  address = 0;
  logDebug("Get video sample %d", static_cast<int>(frame));
  if (samplePreconditions(frame, true) != 0) return -1;
  const int index = acquireBufferedFrame(frame, true);
  if (index < 0) {
    logError("could not get Frame from Read Buffer");
    return -1;
  }
  NuqSlot slot{};
  {
    std::lock_guard<std::mutex> hold(movieMutex);
    slot = videoSlots[index];
  }
  if (!slot.valid) {
    logError("Invalid Frame from Read Buffer");
    return fail(kErrorMemory);
  }
  size = slot.size;
  // The frame starts this far into the slot, not at its base.
  const uint64_t alignment = slot.fileOffset % kVideoAlignment;
  address = slot.deviceAddress + alignment;
  logDebug("pys. addr. %llu, alignment %llu ", static_cast<unsigned long long>(address),
           static_cast<unsigned long long>(alignment));
  // A ProRes frame carries 'icpf' in bytes 4 to 7, so a frame under 8 bytes is refused before the
  // comparison. DNxHD frames skip the test.
  if (!info.dnxhd && (size < 8 || std::memcmp(slot.memory + alignment + 4, "icpf", 4) != 0)) {
    logError("missing 'icpf' from QuicktimeFrame");
    address = 0;
    return fail(kErrorNoIcpf);
  }
  return 0;
}

// Compares places in the five-frame size cycle: 7 and 12 both give 2 and pass, 7 and 13 differ and
// return -19.
int NuqQtPlaybackMovie::cadenceCheck(uint32_t a, uint32_t b) const {
  if (info.rateCode != 3) return 0;
  return a % audioCadence == b % audioCadence ? 0 : -19;
}

int NuqQtPlaybackMovie::getAudioSample(uint32_t frame, uint32_t& size, uint64_t& address) {
  address = 0;
  if (samplePreconditions(frame, true) != 0) return -1;
  const int index = acquireBufferedFrame(frame, false);
  if (index < 0) {
    logError("could not get Frame from Read Buffer");
    return -1;
  }
  NuqSlot slot{};
  {
    std::lock_guard<std::mutex> hold(movieMutex);
    slot = audioSlots[index];
  }
  if (!slot.valid) {
    logError("Invalid Frame from Read Buffer");
    return fail(kErrorMemory);
  }
  if (slot.fileOffset % 4 != 0) {
    logError("Audio Dma Offset not 4 byte aligned");
    return fail(kErrorMemory);
  }
  const uint32_t silence = silenceCounter;
  // A run of mute samples is filled up to a whole chunk before file audio returns: with 10 frames
  // per chunk and 3 mute samples sent, the next 7 calls give silence too.
  if (silence != 0 && audioFramesPerChunk != 0 && silence % audioFramesPerChunk != 0) {
    const uint32_t counter = audioSampleCounter;
    size = getAudioSize(counter, false);
    logDebug("SAMPLE: sending mute sample (%d) due to chunk alignment. size %d", static_cast<int>(silence),
             static_cast<int>(size));
    ++silenceCounter;
    const int result = cadenceCheck(counter, frame);
    ++audioSampleCounter;
    address = silenceAddress;
    return result;
  }
  silenceCounter = 0;
  logDebug("SAMPLE: file %d  total %d size %d", static_cast<int>(frame), static_cast<int>(audioSampleCounter.load()),
           static_cast<int>(slot.size));
  ++audioSampleCounter;
  address = slot.deviceAddress + slot.fileOffset % kAudioAlignment;
  size = slot.size;
  return 0;
}

// Moves both counters on, which keeps the size cycle and the chunk filling of getAudioSample() in
// step.
int NuqQtPlaybackMovie::getMuteSample(uint32_t& size, uint64_t& address) {
  address = 0;
  if (samplePreconditions(0, false) != 0) return -1;
  size = audioBytesPerFrame;
  if (audioBytesPerFrame == 0 || audioFramesPerChunk == 0)
    size = 0;
  else if (info.rateCode == 3)
    size = cadenceBytes(audioSampleCounter);
  logDebug("SAMPLE: Counter %d size %d", static_cast<int>(audioSampleCounter.load()), static_cast<int>(size));
  address = silenceAddress;
  ++silenceCounter;
  ++audioSampleCounter;
  return 0;
}

// Needs no buffered frame: the timecode is computed from the start value, so 86400 and frame 48
// give 86448. One slot serves all calls, so each call overwrites the record before it.
int NuqQtPlaybackMovie::getTimecodeSample(uint32_t frame, uint32_t& size, uint64_t& address) {
  address = 0;
  if (samplePreconditions(frame, true) != 0) return -1;
  uint8_t fields[4];
  timecodeFields(info.sourceIn + frame, info.rateCode, fields);
  const uint32_t word = bcd(fields);
  const uint32_t record[8] = {frame, word, 0, word, word, word, static_cast<uint32_t>(info.frameRate1000), 0};
  std::lock_guard<std::mutex> hold(movieMutex);
  timecodeSlot.fileOffset = 0;
  timecodeSlot.size = 32;
  timecodeSlot.valid = 1;
  timecodeSlot.frame = frame;
  std::memcpy(timecodeSlot.memory, record, sizeof record);
  size = 256;
  address = timecodeSlot.deviceAddress;
  return 0;
}

// Neither waits nor changes the requests. The copy's memory pointer still leads into the shared
// slot, which may be refilled once it is freed.
bool NuqQtPlaybackMovie::videoSlotForFrame(uint32_t frame, NuqSlot& slot) {
  std::lock_guard<std::mutex> hold(movieMutex);
  for (const NuqSlot& s : videoSlots)
    if (s.valid && s.frame == frame) {
      slot = s;
      return true;
    }
  return false;
}

bool NuqQtPlaybackMovie::audioSlotForFrame(uint32_t frame, NuqSlot& slot) {
  std::lock_guard<std::mutex> hold(movieMutex);
  for (const NuqSlot& s : audioSlots)
    if (s.valid && s.frame == frame) {
      slot = s;
      return true;
    }
  return false;
}

uint32_t NuqQtPlaybackMovie::getAudioSize(uint32_t frame, bool lastInChunk) {
  if (audioBytesPerFrame == 0 || audioFramesPerChunk == 0) return 0;
  if (info.rateCode != 3) return audioBytesPerFrame;
  // The last frame of a chunk takes what the others leave: with 10 frames and 96100 bytes, frames
  // 0 to 8 use 86496 and frame 9 gets 9604 instead of 9600.
  if (lastInChunk && frame % audioFramesPerChunk == audioFramesPerChunk - 1 && !soundChunkSizes.empty()) {
    const size_t chunk = std::min<size_t>(frame / audioFramesPerChunk, soundChunkSizes.size() - 1);
    uint32_t size = soundChunkSizes[chunk];
    for (uint32_t earlier = frame - frame % audioFramesPerChunk; earlier < frame; ++earlier)
      size -= cadenceBytes(earlier);
    return size;
  }
  return cadenceBytes(frame);
}

// Starts from the chunk's own offset, as chunks need not adjoin, and adds the frames before: with
// 10 per chunk, frame 23 lies in chunk 2 after frames 20 to 22. Returns 0 without sound or out of
// range.
uint64_t NuqQtPlaybackMovie::getAudioOffset(uint32_t frame) {
  if (frame >= info.frameCount) {
    logError("Frame index out of bounds %i", static_cast<int>(frame));
    return 0;
  }
  if (audioBytesPerFrame == 0 || audioFramesPerChunk == 0) return 0;
  const uint32_t chunk = frame / audioFramesPerChunk;
  if (chunk >= soundChunkOffsets.size()) {
    logError("Chunk out of bounds %i", static_cast<int>(chunk));
    return 0;
  }
  uint64_t offset = soundChunkOffsets[chunk];
  for (uint32_t earlier = frame - frame % audioFramesPerChunk; earlier < frame; ++earlier)
    offset += getAudioSize(earlier, true);
  return offset;
}

}  // namespace Nuq
