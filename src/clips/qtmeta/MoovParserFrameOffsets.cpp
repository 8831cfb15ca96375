/*
 * Works out where each video frame lies in the file by joining three tables: chunk offsets, sample
 * sizes and sample-to-chunk runs. placeFrames reads them in that order, expands the runs chunk by
 * chunk and adds up sizes within a chunk; getFrameOffsets turns the result into a map numbered
 * from 1. The number of frames is settled before the expansion, because the runs alone could claim
 * billions. With a listener on messageSignal, the tables are also written out as text on the way.
 */
#include "clips/qtmeta/BigEndian.h"
#include "clips/qtmeta/MoovParser.h"
#include "clips/qtmeta/QtAtomTypes.h"

#include <algorithm>
#include <sstream>

// A co64 table wins over an stco; a damaged co64 fails at once, with no second try at the stco.
// The count is checked against the content before the reserve, so a false count cannot ask for
// more memory than the moov's own size justifies.
bool MoovParser::readChunkOffsets(const MoovAtomInfo& stbl, std::vector<uint64_t>& offsets, bool& wide) const {
  MoovAtomInfo table{};
  wide = findChildAtom(stbl, QtAtom::kCo64, table);
  if (!wide && !findChildAtom(stbl, QtAtom::kStco, table)) return false;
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

// A constant size other than 0 applies to all samples, and the count behind it is not looked at.
// With a constant of 0 the list follows: 3 samples need 12 + 12 bytes of content.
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

// Frames without a valid place are left out but keep their number, so the keys can have gaps.
// offsets is not cleared, and emplace keeps an entry it already has.
bool MoovParser::getFrameOffsets(FrameOffsetMap& offsets) {
  FramePlaces places;
  if (!placeFrames(places)) return false;
  for (size_t n = 0; n < places.offsets.size(); ++n)
    if (places.valid[n]) offsets.emplace(static_cast<uint32_t>(n + 1), places.offsets[n]);
  return true;
}

// The tables are listed through messageSignal only while someone listens: a
// long movie's listing is far larger than its tables.
bool MoovParser::placeFrames(FramePlaces& places) const {
  MoovAtomInfo trak{}, stbl{}, stts{}, stsc{}, stsz{};
  if (!firstTrack(QtAtom::kVide, trak) || !descend(trak, {QtAtom::kMdia, QtAtom::kMinf, QtAtom::kStbl}, stbl)) return false;
  if (!findChildAtom(stbl, QtAtom::kStts, stts) || !findChildAtom(stbl, QtAtom::kStsc, stsc) || !findChildAtom(stbl, QtAtom::kStsz, stsz))
    return false;
  const bool listing = !messageSignal.empty();

  // Chunk offsets.
  std::vector<uint64_t> chunkOffsets;
  bool wide = false;
  if (!readChunkOffsets(stbl, chunkOffsets, wide)) return false;
  std::ostringstream text;
  if (listing) {
    text << "Chunk offset atom entries: " << chunkOffsets.size() << "\n"
         << (wide ? "\tUsing 64-bit file offsets" : "\tUsing 32-bit file offsets") << "\n";
    for (size_t i = 1; i <= chunkOffsets.size(); ++i) text << "\tChunk " << i << " offset " << chunkOffsets[i - 1] << "\n";
    messageSignal(1, text.str());
  }

  // Sample sizes.
  uint32_t& constant = places.constantSize;
  std::vector<uint32_t>& sizes = places.sizes;
  if (!readSampleSizes(stsz, constant, sizes)) return false;
  // Frames past the sample count cannot exist: the chunk runs are expanded no
  // further than it. A constant size lists no sizes, so its count is a claim
  // that only the file's bytes bound: no more frames than they hold.
  uint64_t sampleCount = sizes.size();
  // Without a readable time-to-sample table nothing tells how many samples share the constant
  // size, so no frame is placed; the result can still be true.
  if (constant != 0 && !readSampleLimit(stts, sampleCount)) sampleCount = 0;
  // With samples of 1,000,000 bytes and a file of 24,500,000 bytes, at most 24 frames are placed,
  // whatever the table claims. constant is not 0 here, so the division is defined.
  if (constant != 0) sampleCount = std::min({sampleCount, kMostConstantSizeFrames, mFileSize / constant});
  if (listing) {
    text.str("");
    if (constant != 0) {
      text << "Samples have same size: " << constant << "\n";
    } else {
      text << "Sample size table entries: " << sizes.size() << "\n";
      for (size_t i = 1; i <= sizes.size(); ++i) text << "\tSample " << i << " size " << sizes[i - 1] << "\n";
    }
    messageSignal(1, text.str());
  }

  // Sample-to-chunk runs and the frame index.
  uint32_t length = 0;
  const unsigned char* bytes = content(stsc, length);
  if (bytes == nullptr || length < 8 || readBigEndian32(bytes) != 0) return false;
  const uint32_t m = readBigEndian32(bytes + 4);
  if (length < 8 + 12ull * m) return false;
  // Sorted by first chunk, so each run ends where the next one begins whatever the order in the
  // file. Of two entries with the same first chunk the earlier stays.
  std::map<uint32_t, uint32_t> chunkRuns;
  text.str("");
  if (listing) text << "Sample-to-chunk atom entries: " << m << "\n\tFirst chunk / Samples / Sample DescID \n";
  for (uint32_t j = 0; j < m; ++j) {
    const unsigned char* entry = bytes + 8 + 12ull * j;
    if (listing)
      text << "\t" << readBigEndian32(entry) << "\t" << readBigEndian32(entry + 4) << "\t" << readBigEndian32(entry + 8)
           << "\n";
    chunkRuns.emplace(readBigEndian32(entry), readBigEndian32(entry + 4));
  }
  const uint64_t chunkCount = chunkOffsets.size();
  if (listing) text << "\nNumber of chunks: " << chunkCount << "\n";
  // Counts the frames first so that both lists are reserved once. Runs (1, 3) and (3, 2) over 4
  // chunks give 2 * 3 + 2 * 2 = 10 frames, or 9 when there are only 9 samples. placed never passes
  // sampleCount, so the subtraction cannot wrap.
  uint64_t placed = 0;
  for (auto run = chunkRuns.begin(); run != chunkRuns.end(); ++run) {
    const auto next = std::next(run);
    // The last run goes on to the last chunk. If it starts beyond that, end is not greater than
    // its first chunk and it adds nothing.
    const uint64_t end = next != chunkRuns.end() ? next->first : chunkCount + 1;
    placed += std::min<uint64_t>((end > run->first ? end - run->first : 0) * run->second, sampleCount - placed);
  }
  places.offsets.clear();
  places.offsets.reserve(placed);
  places.valid.clear();
  places.valid.reserve(placed);
  // A frame after the first of its chunk lies behind the frame before it.
  const auto sizeOf = [&](uint64_t frame) { return constant != 0 ? constant : sizes[frame - 1]; };
  std::ostringstream index, alignment;
  for (auto run = chunkRuns.begin(); run != chunkRuns.end(); ++run) {
    const auto next = std::next(run);
    const uint64_t end = next != chunkRuns.end() ? next->first : chunkCount + 1;
    if (listing && next != chunkRuns.end())
      text << "Starting chunk " << run->first << ", next stop " << end << "\n";
    else if (listing)
      text << "Final chunk " << run->first << "\n";
    // The test for a run of 0 samples matters: such a run places no frame, so the sample count
    // would never stop the loop and it would step through all the run's chunks for nothing.
    for (uint64_t c = run->first; c < end && places.offsets.size() < sampleCount && run->second != 0; ++c) {
      // Chunk numbers start at 1. Frames of a chunk 0 or of one past the offset table are still
      // added, marked not valid, so that later frames keep their numbers and sizes.
      const bool valid = c >= 1 && c <= chunkCount;
      for (uint32_t p = 1; p <= run->second && places.offsets.size() < sampleCount; ++p) {
        const uint64_t frame = places.offsets.size() + 1;
        // With a chunk at 1000 and frame sizes 100, 200 and 300, the offsets are 1000, 1100 and
        // 1300. back() has an element here, since a p above 1 follows a frame of the same chunk.
        const uint64_t offset =
            p == 1 ? (valid ? chunkOffsets[c - 1] : 0) : places.offsets.back() + sizeOf(frame - 1);
        places.offsets.push_back(offset);
        places.valid.push_back(valid);
        if (!listing) continue;
        index << "\tFrame " << frame << ", chunk " << c << " pos " << p << "\n";
        alignment << "\tFrame " << frame << " offset " << offset
                  << (valid ? "" : " invalid (exceeding the sample size table)") << "\n";
      }
    }
  }
  if (!listing) return true;
  text << "-- Frame Index Map --\n" << index.str();
  messageSignal(1, text.str());
  messageSignal(1, "-- Final Frame Alignment -- \n" + alignment.str());
  return true;
}
