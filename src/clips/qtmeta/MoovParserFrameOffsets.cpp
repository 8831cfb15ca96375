#include "clips/qtmeta/BigEndian.h"
#include "clips/qtmeta/MoovParser.h"

#include <sstream>

namespace {

constexpr uint32_t kVide = 0x76696465;  // vide
constexpr uint32_t kStts = 0x73747473;  // stts
constexpr uint32_t kStsc = 0x73747363;  // stsc
constexpr uint32_t kStsz = 0x7374737A;  // stsz
constexpr uint32_t kCo64 = 0x636F3634;  // co64
constexpr uint32_t kStco = 0x7374636F;  // stco
constexpr uint32_t kMdia = 0x6D646961;  // mdia
constexpr uint32_t kMinf = 0x6D696E66;  // minf
constexpr uint32_t kStbl = 0x7374626C;  // stbl

struct FramePlace {
  uint32_t chunk;
  uint32_t position;
};

}  // namespace

bool MoovParser::readChunkOffsets(const MoovAtomInfo& stbl, std::vector<uint64_t>& offsets, bool& wide) const {
  MoovAtomInfo table{};
  wide = findChildAtom(stbl, kCo64, table);
  if (!wide && !findChildAtom(stbl, kStco, table)) return false;
  uint32_t length = 0;
  const unsigned char* bytes = content(table, length);
  if (bytes == nullptr || length < 8 || readBigEndian32(bytes) != 0) return false;
  const uint32_t n = readBigEndian32(bytes + 4);
  const uint32_t width = wide ? 8 : 4;
  if (length < 8 + static_cast<uint64_t>(width) * n) return false;
  offsets.clear();
  offsets.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const unsigned char* entry = bytes + 8 + static_cast<uint64_t>(width) * i;
    offsets.push_back(wide ? readBigEndian64(entry) : readBigEndian32(entry));
  }
  return true;
}

bool MoovParser::readSampleSizes(const MoovAtomInfo& stsz, uint32_t& constant, std::vector<uint32_t>& sizes) const {
  uint32_t length = 0;
  const unsigned char* bytes = content(stsz, length);
  if (bytes == nullptr || length < 8 || readBigEndian32(bytes) != 0) return false;
  constant = readBigEndian32(bytes + 4);
  sizes.clear();
  if (constant != 0) return true;
  if (length < 12) return false;
  const uint32_t count = readBigEndian32(bytes + 8);
  if (length < 12 + 4ull * count) return false;
  sizes.reserve(count);
  for (uint32_t i = 0; i < count; ++i) sizes.push_back(readBigEndian32(bytes + 12 + 4ull * i));
  return true;
}

bool MoovParser::getFrameOffsets(FrameOffsetMap& offsets) {
  MoovAtomInfo trak{}, stbl{}, stts{}, stsc{}, stsz{};
  if (!firstTrack(kVide, trak) || !descend(trak, {kMdia, kMinf, kStbl}, stbl)) return false;
  if (!findChildAtom(stbl, kStts, stts) || !findChildAtom(stbl, kStsc, stsc) || !findChildAtom(stbl, kStsz, stsz))
    return false;

  // Chunk offsets.
  std::vector<uint64_t> chunkTable;
  bool wide = false;
  if (!readChunkOffsets(stbl, chunkTable, wide)) return false;
  std::map<uint32_t, uint64_t> chunkOffsets;
  std::ostringstream text;
  text << "Chunk offset atom entries: " << chunkTable.size() << "\n"
       << (wide ? "\tUsing 64-bit file offsets" : "\tUsing 32-bit file offsets") << "\n";
  for (uint32_t i = 1; i <= chunkTable.size(); ++i) {
    text << "\tChunk " << i << " offset " << chunkTable[i - 1] << "\n";
    chunkOffsets.emplace(i, chunkTable[i - 1]);
  }
  messageSignal(1, text.str());

  // Sample sizes.
  uint32_t constant = 0;
  std::vector<uint32_t> sizeTable;
  if (!readSampleSizes(stsz, constant, sizeTable)) return false;
  std::map<uint32_t, uint32_t> sampleSizes;
  // Frames past the sample count cannot exist: the chunk runs are expanded no
  // further than it.
  uint64_t sampleCount = 0;
  text.str("");
  if (constant != 0) {
    sampleSizes.emplace(0, constant);
    text << "Samples have same size: " << constant << "\n";
    if (!readSampleLimit(stts, sampleCount)) sampleCount = 0;
  } else {
    sampleCount = sizeTable.size();
    text << "Sample size table entries: " << sizeTable.size() << "\n";
    for (uint32_t i = 1; i <= sizeTable.size(); ++i) {
      text << "\tSample " << i << " size " << sizeTable[i - 1] << "\n";
      sampleSizes.emplace(i, sizeTable[i - 1]);
    }
  }
  messageSignal(1, text.str());

  // Sample-to-chunk runs and the frame index.
  uint32_t length = 0;
  const unsigned char* bytes = content(stsc, length);
  if (bytes == nullptr || length < 8 || readBigEndian32(bytes) != 0) return false;
  const uint32_t m = readBigEndian32(bytes + 4);
  if (length < 8 + 12ull * m) return false;
  std::map<uint32_t, uint32_t> chunkRuns;
  text.str("");
  text << "Sample-to-chunk atom entries: " << m << "\n\tFirst chunk / Samples / Sample DescID \n";
  for (uint32_t j = 0; j < m; ++j) {
    const unsigned char* entry = bytes + 8 + 12ull * j;
    text << "\t" << readBigEndian32(entry) << "\t" << readBigEndian32(entry + 4) << "\t" << readBigEndian32(entry + 8)
         << "\n";
    chunkRuns.emplace(readBigEndian32(entry), readBigEndian32(entry + 4));
  }
  const uint64_t chunkCount = chunkOffsets.size();
  text << "\nNumber of chunks: " << chunkCount << "\n";
  std::map<uint32_t, FramePlace> frameIndex;
  uint64_t u = 1;
  for (auto run = chunkRuns.begin(); run != chunkRuns.end(); ++run) {
    const auto next = std::next(run);
    const uint64_t end = next != chunkRuns.end() ? next->first : chunkCount + 1;
    if (next != chunkRuns.end())
      text << "Starting chunk " << run->first << ", next stop " << end << "\n";
    else
      text << "Final chunk " << run->first << "\n";
    for (uint64_t c = run->first; c < end && u <= sampleCount && run->second != 0; ++c)
      for (uint32_t p = 1; p <= run->second && u <= sampleCount; ++p, ++u)
        frameIndex.emplace(static_cast<uint32_t>(u), FramePlace{static_cast<uint32_t>(c), p});
  }
  text << "-- Frame Index Map --\n";
  for (const auto& [frame, place] : frameIndex)
    text << "\tFrame " << frame << ", chunk " << place.chunk << " pos " << place.position << "\n";
  messageSignal(1, text.str());

  // Final alignment.
  text.str("");
  text << "-- Final Frame Alignment -- \n";
  for (const auto& [frame, place] : frameIndex) {
    const auto chunk = chunkOffsets.find(place.chunk);
    bool valid = chunk != chunkOffsets.end();
    uint64_t offset = valid ? chunk->second : 0;
    for (uint32_t k = place.position - 1; k >= 1 && place.position >= 2; --k) {
      if (constant != 0) {
        offset += constant;
        continue;
      }
      const uint64_t s = frame - static_cast<uint64_t>(k);
      const auto size = sampleSizes.find(static_cast<uint32_t>(s));
      if (s < sampleSizes.size() && size != sampleSizes.end())
        offset += size->second;
      else
        valid = false;
    }
    text << "\tFrame " << frame << " offset " << offset;
    if (valid)
      offsets.emplace(frame, offset);
    else
      text << " invalid (exceeding the sample size table)";
    text << "\n";
  }
  messageSignal(1, text.str());
  return true;
}
