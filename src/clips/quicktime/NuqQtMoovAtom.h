#pragma once

#include "clips/quicktime/NuqAtom.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class BlockBuffer;
class NuqVolumeTimer;

namespace Nuq {

struct t_atom_mallocs;

// Writes camera QuickTime movies: the header atoms at the start and, from the
// frame sizes and chunk offsets its owner reports while recording, the moov
// after the media. Layout: 64-bit or 32-bit chunk offsets, video track 1,
// sound track 2, timecode tracks from 3, the timecode words at mdat's data.
class NuqQtMoovAtom {
 public:
  struct Settings {
    std::string codec = "apch";
    bool eightBit = false;
    int32_t soundMode = 0;  // 2: the movie has sound
    uint32_t rateNumerator = 24000;
    uint32_t rateDenominator = 1001;
    bool largeOffsets = true;
    uint32_t reserveKiB = 0;
    uint32_t samplesPerChunk = 1;
    uint32_t chunksPerGroup = 1;
    t_atom_mallocs* counter = nullptr;
    uint32_t frameLimit = 0;
    std::string timecodeName;
    std::array<int64_t, 3> timecodeStart{-1, -1, -1};  // -1: the track is absent
    uint32_t width = 1920;
    uint32_t height = 1080;
    const unsigned char* avcC = nullptr;
    uint32_t avcCLength = 0;
  };

  explicit NuqQtMoovAtom(const Settings& settings);
  ~NuqQtMoovAtom();
  NuqQtMoovAtom(const NuqQtMoovAtom&) = delete;
  NuqQtMoovAtom& operator=(const NuqQtMoovAtom&) = delete;

  // The owner pads each frame to whole 4096-byte units, at least one and at
  // most 65535 of them; 0, or -1 (logged, nothing recorded) for any other size.
  [[nodiscard]] int addVideoFrame(uint32_t bytes);
  void addVideoChunkOffset(uint64_t offset);
  void addSoundSampleSize(uint16_t bytes);
  void addSoundChunkOffset(uint64_t offset);
  void setSoundSamplesPerChunk(uint32_t n) { soundSamplesPerChunk = n; }
  void endPreRecord() { limitFixed = 0; }
  // Takes the record; an owned payload then belongs to the writer.
  void setExtraAtom(const t_atom& atom);

  uint32_t droppedChunkGroups() const;
  uint32_t retainedFrameCount() const;
  uint32_t moovSize() const { return lastMoovSize; }
  uint32_t timecodeDataAddress() const { return timecodeAddress; }

  // 0 on success, -1 on failure (logged).
  int writeHeaderFile(const std::string& path);
  int writeMoovToPath(const std::string& path, uint64_t position, bool reserveOnly);
  int writeMoov(int fd, uint64_t position, bool reserveOnly);
  int writeTimecodes(int fd, int64_t source, int64_t aux1, int64_t aux2);

  void dumpVideoChunkTable();
  void dumpSoundChunkTable();

  // The atoms of one track; unused ones stay empty.
  struct Track {
    t_atom trak, tkhd, tapt, edts, mdia, mdhd, mdiaHdlr, minf, mediaHeader, minfHdlr, dinf, stbl, stsd, stts, stsc,
        stsz, stco, udta;
  };

 private:
  void createAtomStructure();
  void setCodec();
  void freeAtomStructure();
  void buildTrackTemplate(Track& track, uint32_t trackId, uint32_t kind, uint32_t now);
  void buildTimecodeTrack(Track& track, int index, uint32_t now);

  int buildMoov(bool reserveOnly);
  bool hasSoundTrack() const;
  std::vector<const t_atom*> moovChildren() const;
  bool buildVideoTables();
  bool buildSoundTables();
  bool buildChunkOffsets(t_atom& stco, BlockBuffer& offsets, uint32_t skipped, uint32_t count);
  void patchDurations(Track& track, uint32_t timeScale, uint64_t mediaDuration, uint64_t trackDuration);
  uint32_t serializeTrack(Track& track, bool withTapt, bool withUdta);
  void serializeContainer(t_atom& container, std::initializer_list<const t_atom*> children);
  int writeBuffer(int fd, uint64_t position, bool reserveOnly, const unsigned char* moovBytes);
  int encloseMedia(int fd, uint64_t position);

  Settings settings;
  std::unique_ptr<BlockBuffer> videoFrameSizes, videoChunkOffsets, soundSampleSizes, soundChunkOffsets;
  uint32_t soundSamplesPerChunk = 1;
  std::unique_ptr<NuqVolumeTimer> flattenTimer, writeTimer;
  uint8_t roundedFramesPerSecond = 0;
  uint32_t timecodeAddress = 0;
  uint32_t lastMoovSize = 0;
  uint32_t frameLimit = 0;
  uint8_t limitFixed = 0;
  uint32_t retainedSamples = 0;

  t_atom ftyp{}, wide{}, mdat{}, moov{}, mvhd{}, moovUdta{}, extra{};
  Track video{}, sound{};
  std::array<Track, 3> timecodes{};
  std::array<unsigned char, 12> timecodeBuffer{};
};

}  // namespace Nuq
