#pragma once

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Key name -> value text of a movie's static metadata.
using StaticKeyMap = std::map<std::string, std::string>;
// Frame number (from 1) -> file offset of the frame's first byte.
using FrameOffsetMap = std::map<uint32_t, uint64_t>;
// Codec FourCC text and compressor name.
using VideoCodecInfo = std::pair<std::string, std::string>;

// What a player needs of the first video track: the sample description's
// codec, picture size and colour matrix, and the size and file offset of
// every frame.
struct QtVideoTrack {
  std::string codec;
  uint32_t width = 0;
  uint32_t height = 0;
  // The colr atom's matrix coefficients code (1 BT.709, 6 BT.601, 9
  // BT.2020, ...); 0 when the description has no colr atom of type nclc or
  // nclx.
  int32_t matrixCoefficients = 0;
  std::vector<uint32_t> frameSizes;
  std::vector<uint64_t> frameOffsets;
};

// The first timecode track: its rate, the frames a second it counts and the
// file offset of its sample.
struct QtTimecodeTrack {
  uint32_t timeScale = 0;
  uint32_t frameDuration = 0;
  uint8_t framesPerSecond = 0;
  uint64_t sampleOffset = 0;
};

// The first sound track: each chunk's file offset and byte size (6 bytes a
// sample frame); the last run of the sample-to-chunk table is listed once.
struct QtSoundTrack {
  std::vector<uint64_t> chunkOffsets;
  std::vector<uint32_t> chunkSizes;
};

struct MoovAtomInfo {
  uint32_t position;
  uint32_t size;
  uint32_t type;
  uint32_t headerSize;
};

// Answers questions about a QuickTime movie from the bytes of its moov atom
// alone. Queries never throw and never read outside the bytes: damaged data
// makes them return false. Messages go out through messageSignal, level 1
// for information and table dumps, 4 for damaged data.
class MoovParser {
 public:
  // fileSize: the bytes of the whole file the moov came from; the frames'
  // bytes lie in it, so they bound how many frames the tables can place.
  MoovParser(std::vector<char> moovBytes, uint64_t fileSize);
  virtual ~MoovParser();
  MoovParser(const MoovParser&) = delete;
  MoovParser& operator=(const MoovParser&) = delete;

  bool readAtomHeader(uint32_t position, MoovAtomInfo& info) const;
  bool findChildAtom(const MoovAtomInfo& parent, uint32_t type, MoovAtomInfo& child) const;

  bool getVideoFrameCount(uint64_t& frames) const;
  bool getVideoDimensions(uint32_t& width, uint32_t& height) const;
  bool getVideoCodecInfo(VideoCodecInfo& codec) const;
  bool readFieldInfo(unsigned char fields[2]) const;
  // The drop-frame flag is only ever set to true; the caller clears it.
  bool findTimecodeSample(uint32_t& offset, bool& dropFrame) const;
  // The frames a second the timecode track counts (its sample description's
  // frame count); false when the movie has no such track or the count is 0.
  bool readTimecodeFramesPerSecond(int& fps) const;
  bool readStaticKeys(StaticKeyMap& keys);
  bool getFrameOffsets(FrameOffsetMap& offsets);
  // The playback tables; false with the reason when a table is missing or
  // damaged, or a frame has no place in them.
  bool readVideoTrack(QtVideoTrack& track, std::string& reason) const;
  bool readTimecodeTrack(QtTimecodeTrack& track, std::string& reason) const;
  bool hasSoundTrack() const;
  bool readSoundTrack(QtSoundTrack& track, std::string& reason) const;

  boost::signals2::signal<void(unsigned int, const std::string&)> messageSignal;

  // A constant sample size lists no sizes, so the moov bounds none of the
  // frames it claims: beside the file's bytes, more than this (12 hours at 24
  // frames a second) is no real count.
  static constexpr uint64_t kMostConstantSizeFrames = uint64_t{1} << 20;

 private:
  enum class Visit { Next, Succeed, Fail };
  // Where the video track's frames lie: frame n + 1's file offset at n, not
  // valid when its chunk has no offset; and the frames' sizes, one constant
  // size or (when that is 0) one per sample.
  struct FramePlaces {
    std::vector<uint64_t> offsets;
    std::vector<bool> valid;
    uint32_t constantSize = 0;
    std::vector<uint32_t> sizes;
  };
  // As far as the sample count and the chunk runs go.
  bool placeFrames(FramePlaces& places) const;
  template <typename Visitor>
  bool walkTracks(uint32_t subtype, Visitor&& visit) const;
  bool firstTrack(uint32_t subtype, MoovAtomInfo& trak) const;
  bool descend(MoovAtomInfo atom, std::initializer_list<uint32_t> path, MoovAtomInfo& out) const;
  bool firstTrackTable(uint32_t subtype, uint32_t table, MoovAtomInfo& out) const;
  // The atom's content, or null when the atom runs past the bytes.
  const unsigned char* content(const MoovAtomInfo& atom, uint32_t& length) const;
  // The description copy of the first sample description; false when the
  // stsd fails its checks.
  bool sampleDescription(const MoovAtomInfo& trak, uint32_t& count, std::vector<unsigned char>& copy) const;
  bool readMetaKeys(const MoovAtomInfo& meta, StaticKeyMap& keys, std::map<uint32_t, std::string>& names,
                    std::string& dump);
  bool readSampleLimit(const MoovAtomInfo& stts, uint64_t& total) const;
  // The first timecode track's sample description (empty unless it is the
  // only one) and its chunk offsets; false when either table is damaged.
  bool timecodeTables(std::vector<unsigned char>& description, std::vector<uint64_t>& chunks) const;
  // The stbl's co64 entries, else its stco entries; wide tells which.
  bool readChunkOffsets(const MoovAtomInfo& stbl, std::vector<uint64_t>& offsets, bool& wide) const;
  // The stsz's sizes: one constant size (the list empty) or one per sample.
  bool readSampleSizes(const MoovAtomInfo& stsz, uint32_t& constant, std::vector<uint32_t>& sizes) const;

  std::vector<char> moovBytes;
  uint64_t mFileSize;
};
