#pragma once

#include "clips/quicktime/NuqMovieInfo.h"
#include "clips/quicktime/NuqQtMovie.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Nuq {

struct t_atom;

// Reads a camera QuickTime ProRes movie: ftyp "qt  ", the start timecodes at
// the head of mdat, and a moov (at most 10 MiB) whose first trak is the video
// track (id 1), then optionally the sound track (id 2), then the timecode
// track (id 3), with 64-bit chunk offsets. Frames are read straight from the
// file. Every failure is logged; the first one's code is kept.
class NuqQtPlaybackMovie : public NuqQtMovie {
 public:
  static constexpr uint64_t kMaxMoovSize = 10485760;

  // Error codes.
  enum : int32_t {
    kErrorFile = 1,
    kErrorNoIcpf = 2,
    kErrorMemory = 4,
    kErrorSize = 5,
    kErrorMoov = 6,
    kErrorOpen = 7,
  };

  NuqQtPlaybackMovie();
  explicit NuqQtPlaybackMovie(const std::string& path);
  ~NuqQtPlaybackMovie() override;

  uint32_t load(const std::string& path);
  void reset();

  NuqMovieInfo getInfo() const { return info; }
  uint32_t getFrameSize(uint32_t n);
  uint64_t getFrameOffset(uint32_t n);
  int readFrame(uint32_t n, void* destination);

  std::string sourceTimecodeInText() const;
  std::string aux1TimecodeInText() const;
  std::string aux2TimecodeInText() const;
  std::string sourceTimecodeOutText() const;
  std::string aux1TimecodeOutText() const;
  std::string aux2TimecodeOutText() const;

  int openFile();
  void closeFile();

  bool hasError() const { return errorFlag; }
  int32_t getErrorCode() const { return errorCode; }
  uint32_t getSamplesPerChunk() const { return samplesPerChunk; }
  const std::vector<uint32_t>& getSoundChunkSizes() const { return soundChunkSizes; }
  const std::vector<uint64_t>& getSoundChunkOffsets() const { return soundChunkOffsets; }
  uint32_t getAudioFramesPerChunk() const { return audioFramesPerChunk; }
  uint32_t getAudioCadence() const { return audioCadence; }
  uint32_t getAudioBytesPerFrame() const { return audioBytesPerFrame; }

 private:
  int fail(int32_t code);
  int checkHeader();
  int readMoov();
  int readTracks(const unsigned char* moov, uint64_t size);
  int readVideoTrack(const t_atom* trak);
  int readSoundTrack(const t_atom* trak);
  int readTimecodeTrack(const t_atom* trak);
  void setupSound();

  bool errorFlag = false;
  int32_t errorCode = 0;
  int fd = -1;
  std::string path;
  NuqMovieInfo info{};
  std::vector<uint32_t> frameSizes;
  std::vector<uint64_t> chunkOffsets;
  uint32_t samplesPerChunk = 0;
  std::vector<uint64_t> soundChunkOffsets;
  std::vector<uint32_t> soundChunkSizes;
  uint32_t audioFramesPerChunk = 0;
  uint32_t audioCadence = 1;
  uint32_t audioBytesPerFrame = 0;
};

}  // namespace Nuq
