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
  explicit MoovParser(std::vector<char> moovBytes);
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
  bool readStaticKeys(StaticKeyMap& keys);
  bool getFrameOffsets(FrameOffsetMap& offsets);

  boost::signals2::signal<void(unsigned int, const std::string&)> messageSignal;

 private:
  enum class Visit { Next, Succeed, Fail };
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

  std::vector<char> moovBytes;
};
