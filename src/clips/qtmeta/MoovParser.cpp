/*
 * Finds atoms in a moov held in memory and reads a movie's frame count, picture size, codec, field
 * info and timecode start from them. A query usually goes from walkTracks, which picks tracks by
 * handler subtype, through descend to one table atom, then to content, which checks that atom
 * against the bytes before giving a pointer. The table readers then hold their entry count against
 * the content's length before they touch an entry. The queries here change no member, so they can
 * be called in any order.
 */
#include "clips/qtmeta/MoovParser.h"

#include "clips/qtmeta/BigEndian.h"

#include <algorithm>
#include <cstring>

namespace {

// The reference to five chars takes only four-character literals, whose closing zero is the fifth;
// a shorter or longer literal does not compile.
constexpr uint32_t code(const char (&text)[5]) { return Kova::fourCharCode(text); }

}  // namespace

MoovParser::MoovParser(std::vector<char> moovBytes, uint64_t fileSize)
    : moovBytes(std::move(moovBytes)), mFileSize(fileSize) {}

MoovParser::~MoovParser() = default;

// Refusing a size below the header's own keeps the walkers moving: they step by info.size, so a
// size of 0 would hold them on one atom for ever. Only the header must lie within the bytes here;
// content checks the rest.
bool MoovParser::readAtomHeader(uint32_t position, MoovAtomInfo& info) const {
  const uint64_t available = moovBytes.size();
  if (static_cast<uint64_t>(position) + 8 > available) return false;
  const char* at = moovBytes.data() + position;
  info.position = position;
  info.size = readBigEndian32(at);
  info.type = readBigEndian32(at + 4);
  info.headerSize = 8;
  if (info.size == 1) {
    if (static_cast<uint64_t>(position) + 16 > available) return false;
    info.headerSize = 16;
    info.size = readBigEndian32(at + 12);
  }
  return info.size >= info.headerSize;
}

// Steps over siblings by their sizes, without entering them. A damaged header ends the search as
// though the type were absent. child is the scratch header for each step, so after false it can
// hold some other sibling.
bool MoovParser::findChildAtom(const MoovAtomInfo& parent, uint32_t type, MoovAtomInfo& child) const {
  for (uint64_t o = parent.headerSize; o < parent.size;) {
    const uint64_t at = parent.position + o;
    if (at > UINT32_MAX || !readAtomHeader(static_cast<uint32_t>(at), child)) return false;
    if (child.type == type) return true;
    o += child.size;
  }
  return false;
}

const unsigned char* MoovParser::content(const MoovAtomInfo& atom, uint32_t& length) const {
  if (static_cast<uint64_t>(atom.position) + atom.size > moovBytes.size()) return nullptr;
  // Cannot go below zero, since readAtomHeader refuses a size smaller than the header.
  length = atom.size - atom.headerSize;
  return reinterpret_cast<const unsigned char*>(moovBytes.data()) + atom.position + atom.headerSize;
}

// Visits the tracks of one handler subtype in file order until the visitor returns Succeed or
// Fail; running out of tracks is false too. A trak without a readable mdia/hdlr ends the walk even
// when it stands before the wanted one.
template <typename Visitor>
bool MoovParser::walkTracks(uint32_t subtype, Visitor&& visit) const {
  MoovAtomInfo moov{};
  if (!readAtomHeader(0, moov)) return false;
  for (uint64_t o = moov.headerSize; o < moov.size;) {
    MoovAtomInfo child{};
    if (o > UINT32_MAX || !readAtomHeader(static_cast<uint32_t>(o), child)) return false;
    // Must come before the continue statements, which would otherwise read the same child again.
    o += child.size;
    if (child.type != code("trak")) continue;
    MoovAtomInfo hdlr{};
    if (!descend(child, {code("mdia"), code("hdlr")}, hdlr)) return false;
    uint32_t length = 0;
    const unsigned char* bytes = content(hdlr, length);
    if (bytes == nullptr || length < 12 || readBigEndian32(bytes) != 0) return false;
    if (readBigEndian32(bytes + 8) != subtype) continue;
    switch (visit(child)) {
      case Visit::Succeed:
        return true;
      case Visit::Fail:
        return false;
      case Visit::Next:
        break;
    }
  }
  return false;
}

bool MoovParser::firstTrack(uint32_t subtype, MoovAtomInfo& trak) const {
  return walkTracks(subtype, [&](const MoovAtomInfo& found) {
    trak = found;
    return Visit::Succeed;
  });
}

// atom is a copy that serves as the cursor; out is written only once the whole path is found.
bool MoovParser::descend(MoovAtomInfo atom, std::initializer_list<uint32_t> path, MoovAtomInfo& out) const {
  for (uint32_t type : path) {
    MoovAtomInfo child{};
    if (!findChildAtom(atom, type, child)) return false;
    atom = child;
  }
  out = atom;
  return true;
}

bool MoovParser::firstTrackTable(uint32_t subtype, uint32_t table, MoovAtomInfo& out) const {
  MoovAtomInfo trak{};
  return firstTrack(subtype, trak) && descend(trak, {code("mdia"), code("minf"), code("stbl"), table}, out);
}

bool MoovParser::getVideoFrameCount(uint64_t& frames) const {
  MoovAtomInfo stts{};
  return firstTrackTable(code("vide"), code("stts"), stts) && readSampleLimit(stts, frames);
}

// Sums the counts of the stts entries, each a count and a duration of four bytes. The entries (3,
// 1001) and (2, 1000) need 8 + 16 bytes of content and give 5.
bool MoovParser::readSampleLimit(const MoovAtomInfo& stts, uint64_t& total) const {
  uint32_t length = 0;
  const unsigned char* bytes = content(stts, length);
  if (bytes == nullptr || length < 8 || readBigEndian32(bytes) != 0) return false;
  const uint32_t n = readBigEndian32(bytes + 4);
  // 8ull makes the product 64 bits wide; in 32 bits a huge n could wrap to a small length and
  // pass.
  if (length < 8 + 8ull * n) return false;
  total = 0;
  for (uint32_t k = 0; k < n; ++k) total += readBigEndian32(bytes + 8 + 8ull * k);
  return true;
}

bool MoovParser::getVideoDimensions(uint32_t& width, uint32_t& height) const {
  MoovAtomInfo trak{};
  MoovAtomInfo tkhd{};
  if (!firstTrack(code("vide"), trak) || !findChildAtom(trak, code("tkhd"), tkhd)) return false;
  uint32_t length = 0;
  const unsigned char* bytes = content(tkhd, length);
  if (bytes == nullptr || length < 82) return false;
  // Both values are 16.16 fixed point and only the whole part is read: 07 80 00 00 gives 1920.
  width = readBigEndian16(bytes + 76);
  height = readBigEndian16(bytes + 80);
  return true;
}

// copy starts behind the entry's size word, at the FourCC, so an offset into it is four less than
// the offset into the entry. The callers judge count themselves.
bool MoovParser::sampleDescription(const MoovAtomInfo& trak, uint32_t& count, std::vector<unsigned char>& copy) const {
  MoovAtomInfo stsd{};
  if (!descend(trak, {code("mdia"), code("minf"), code("stbl"), code("stsd")}, stsd)) return false;
  uint32_t length = 0;
  const unsigned char* bytes = content(stsd, length);
  if (bytes == nullptr || length < 8 || readBigEndian32(bytes) != 0) return false;
  count = readBigEndian32(bytes + 4);
  if (length < 8 + 8ull * count) return false;
  copy.clear();
  if (length >= 12) {
    const uint32_t s = readBigEndian32(bytes + 8);
    copy.assign(bytes + 12, bytes + 12 + std::min<uint64_t>(s, length - 12));
  }
  return true;
}

bool MoovParser::getVideoCodecInfo(VideoCodecInfo& codec) const {
  return walkTracks(code("vide"), [&](const MoovAtomInfo& trak) {
    uint32_t count = 0;
    std::vector<unsigned char> copy;
    if (!sampleDescription(trak, count, copy)) return Visit::Fail;
    if (count != 1) return Visit::Next;
    codec.first.assign(copy.begin(), copy.begin() + std::min<size_t>(4, copy.size()));
    codec.second.clear();
    // Byte 46 holds the length of the compressor name that follows it: a length of 5 takes bytes
    // 47 to 51. A length past the end of the copy is cut there.
    if (copy.size() >= 47) {
      const size_t end = std::min<size_t>(47 + copy[46], copy.size());
      codec.second.assign(copy.begin() + 47, copy.begin() + end);
    }
    return Visit::Succeed;
  });
}

bool MoovParser::readFieldInfo(unsigned char fields[2]) const {
  return walkTracks(code("vide"), [&](const MoovAtomInfo& trak) {
    uint32_t count = 0;
    std::vector<unsigned char> copy;
    if (!sampleDescription(trak, count, copy)) return Visit::Fail;
    if (count != 1) return Visit::Next;
    static const unsigned char kFiel[] = {'f', 'i', 'e', 'l'};
    auto at = std::search(copy.begin(), copy.end(), kFiel, kFiel + 4);
    if (at == copy.end() || copy.end() - at < 6) return Visit::Next;
    fields[0] = at[4];
    fields[1] = at[5];
    return Visit::Succeed;
  });
}

// description is filled before the chunk offsets are read, so it can hold data although the result
// is false; readTimecodeTrack uses this to tell the two failures apart.
bool MoovParser::timecodeTables(std::vector<unsigned char>& description, std::vector<uint64_t>& chunks) const {
  MoovAtomInfo trak{}, stbl{};
  uint32_t count = 0;
  bool wide = false;
  if (!firstTrack(code("tmcd"), trak) || !sampleDescription(trak, count, description)) return false;
  if (count != 1) description.clear();
  return descend(trak, {code("mdia"), code("minf"), code("stbl")}, stbl) && readChunkOffsets(stbl, chunks, wide);
}

bool MoovParser::readTimecodeFramesPerSecond(int& fps) const {
  std::vector<unsigned char> copy;
  std::vector<uint64_t> chunks;
  // After the FourCC: reserved bytes, data reference, reserved, flags, time
  // scale, frame duration, then the frame count.
  constexpr size_t kFrameCountAt = 28;
  if (!timecodeTables(copy, chunks) || copy.size() <= kFrameCountAt || std::memcmp(copy.data(), "tmcd", 4) != 0 ||
      copy[kFrameCountAt] == 0)
    return false;
  fps = copy[kFrameCountAt];
  return true;
}

bool MoovParser::findTimecodeSample(uint32_t& offset, bool& dropFrame) const {
  std::vector<unsigned char> copy;
  std::vector<uint64_t> chunks;
  if (!timecodeTables(copy, chunks)) return false;
  // Byte 19 is the low byte of the flags, whose lowest bit marks drop frame. It is looked at
  // before the chunk checks, so dropFrame can become true even when the result is false.
  if (copy.size() >= 20 && std::memcmp(copy.data(), "tmcd", 4) == 0 && (copy[19] & 1) != 0) dropFrame = true;
  if (chunks.empty()) {
    messageSignal(4, "Misssing timecode offset entry.\n");
    return false;
  }
  // offset has 32 bits: a sample beyond 4 GiB is refused rather than given a truncated offset.
  if (chunks.front() > UINT32_MAX) return false;
  offset = static_cast<uint32_t>(chunks.front());
  messageSignal(1, "Timecode offset (mdat) at " + std::to_string(offset) + "\n");
  return true;
}
