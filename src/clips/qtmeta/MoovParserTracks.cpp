/*
 * Builds the playback tables for the first video, timecode and sound track, and gives a reason in
 * words when one cannot be built. Each reader finds its track and checks the tables before it
 * hands them over; for video, the frame count of the time-to-sample table must be met by the sizes
 * and places that placeFrames found. A reader can fail after it has filled some fields of track,
 * so the contents count only when the result is true.
 */
#include "clips/qtmeta/BigEndian.h"
#include "clips/qtmeta/MoovParser.h"
#include "clips/qtmeta/QtAtomTypes.h"

#include <cstring>

namespace {

// Sample description bytes after the entry's size word: the visual entry's
// picture size, the timecode entry's rate and frames a second.
constexpr size_t kVisualWidth = 28;
constexpr size_t kVisualEnd = 32;
// The visual entry's own fields end here; atoms that extend it follow.
constexpr size_t kVisualExtensions = 82;
// A colr atom: header, colour parameter type, primaries, transfer function,
// then the matrix.
constexpr size_t kColrType = 8;
constexpr size_t kColrMatrix = 16;
constexpr size_t kTimecodeScale = 20;
constexpr size_t kTimecodeFrameDuration = 24;
// The same byte as kFrameCountAt in readTimecodeFramesPerSecond; the two must agree.
constexpr size_t kTimecodeFrames = 28;
// Bytes of one sound sample frame in a camera movie.
constexpr uint32_t kSoundFrameBytes = 6;

// The matrix of the description's colr atom; 0 without one. Extension atoms
// that run past the description end the search.
int32_t colourMatrix(const std::vector<unsigned char>& description) {
  for (size_t at = kVisualExtensions; at + 8 <= description.size();) {
    const unsigned char* extension = description.data() + at;
    const uint32_t size = readBigEndian32(extension);
    // A size under 8 would not carry the loop past the header, and the subtraction cannot wrap
    // because at + 8 is within the description.
    if (size < 8 || size > description.size() - at) return 0;
    // The matrix takes two bytes at 16, so the atom needs 18. A colr of another type is stepped
    // over and the search goes on.
    if (readBigEndian32(extension + 4) == QtAtom::kColr && size >= kColrMatrix + 2) {
      const uint32_t type = readBigEndian32(extension + kColrType);
      if (type == QtAtom::kNclc || type == QtAtom::kNclx) return readBigEndian16(extension + kColrMatrix);
    }
    at += size;
  }
  return 0;
}

}  // namespace

bool MoovParser::readVideoTrack(QtVideoTrack& track, std::string& reason) const {
  MoovAtomInfo trak{};
  if (!firstTrack(QtAtom::kVide, trak)) {
    reason = "the movie has no video track";
    return false;
  }
  uint32_t count = 0;
  std::vector<unsigned char> description;
  // Several descriptions are accepted and the first is used, unlike getVideoCodecInfo, which moves
  // on to the next video track.
  if (!sampleDescription(trak, count, description) || count == 0 || description.size() < kVisualEnd) {
    reason = "the video track's sample description is missing or damaged";
    return false;
  }
  track.codec.assign(description.begin(), description.begin() + 4);
  track.width = readBigEndian16(description.data() + kVisualWidth);
  track.height = readBigEndian16(description.data() + kVisualWidth + 2);
  track.matrixCoefficients = colourMatrix(description);

  uint64_t frameCount = 0;
  FramePlaces places;
  if (!getVideoFrameCount(frameCount) || !placeFrames(places)) {
    reason = "the video track's sample tables are missing or damaged";
    return false;
  }
  // placeFrames never places more than this many frames of constant size, so a larger count is
  // bound to fail; testing it here gives the clearer reason.
  if (places.constantSize != 0 && frameCount > kMostConstantSizeFrames) {
    reason = "the video track claims " + std::to_string(frameCount) + " frames, more than any movie holds";
    return false;
  }
  // Every frame the time-to-sample table counts needs a size and a place.
  const uint64_t sized = places.constantSize != 0 ? frameCount : places.sizes.size();
  // Frames are numbered from 0 in the reason: with 5 frames counted and 4 placed it names frame 4
  // of 5. The loop stops at the first gap, so a huge frameCount costs no more steps than there are
  // placed frames.
  for (uint64_t n = 0; n < frameCount; ++n) {
    if (n >= places.offsets.size() || !places.valid[n] || n >= sized) {
      reason = "frame " + std::to_string(n) + " of " + std::to_string(frameCount) +
               " has no place in the video track's sample tables";
      return false;
    }
  }
  // The loop has shown that at least frameCount entries exist, so this only cuts off extra ones;
  // the sizes are cut alike to keep both lists the same length.
  places.offsets.resize(frameCount);
  track.frameOffsets = std::move(places.offsets);
  if (places.constantSize != 0)
    track.frameSizes.assign(frameCount, places.constantSize);
  else
    track.frameSizes = std::move(places.sizes);
  track.frameSizes.resize(frameCount);
  return true;
}

bool MoovParser::readTimecodeTrack(QtTimecodeTrack& track, std::string& reason) const {
  MoovAtomInfo trak{};
  if (!firstTrack(QtAtom::kTmcd, trak)) {
    reason = "the movie has no timecode track";
    return false;
  }
  std::vector<unsigned char> description;
  std::vector<uint64_t> chunks;
  // The result is kept for later so that a bad description is reported ahead of missing offsets.
  const bool tables = timecodeTables(description, chunks);
  if (description.size() <= kTimecodeFrames || std::memcmp(description.data(), "tmcd", 4) != 0) {
    reason = "the timecode track's sample description is missing or damaged";
    return false;
  }
  if (!tables || chunks.empty()) {
    reason = "the timecode track has no sample offset";
    return false;
  }
  // Rate and count are passed on as stored, zero included. A scale of 24000 with a duration of
  // 1001 is about 23.976 frames a second, counted as 24.
  track.timeScale = readBigEndian32(description.data() + kTimecodeScale);
  track.frameDuration = readBigEndian32(description.data() + kTimecodeFrameDuration);
  track.framesPerSecond = description[kTimecodeFrames];
  track.sampleOffset = chunks.front();
  return true;
}

// Also false when a damaged trak ends the walk before a sound track is reached.
bool MoovParser::hasSoundTrack() const {
  MoovAtomInfo trak{};
  return firstTrack(QtAtom::kSoun, trak);
}

bool MoovParser::readSoundTrack(QtSoundTrack& track, std::string& reason) const {
  MoovAtomInfo trak{}, stbl{}, stsc{};
  // Set in advance for all the failures below and cleared at the end.
  reason = "the sound track's sample tables are missing or damaged";
  if (!firstTrack(QtAtom::kSoun, trak) || !descend(trak, {QtAtom::kMdia, QtAtom::kMinf, QtAtom::kStbl}, stbl) || !findChildAtom(stbl, QtAtom::kStsc, stsc))
    return false;
  bool wide = false;
  if (!readChunkOffsets(stbl, track.chunkOffsets, wide)) return false;
  uint32_t length = 0;
  const unsigned char* bytes = content(stsc, length);
  if (bytes == nullptr || length < 8 || readBigEndian32(bytes) != 0) return false;
  const uint32_t runs = readBigEndian32(bytes + 4);
  if (runs == 0 || length < 8 + 12ull * runs) return false;
  // Every chunk has an offset entry: a run reaching past them is damaged.
  track.chunkSizes.clear();
  // Each run but the last covers the chunks up to the next run's first. With runs (1, 2000) and
  // (5, 1500), chunks 1 to 4 get 12000 bytes each, and the last run adds a single 9000. With 10
  // chunks that makes 5 sizes for 10 offsets, so the lists can differ in length.
  for (uint32_t j = 0; j + 1 < runs; ++j) {
    const unsigned char* entry = bytes + 8 + 12ull * j;
    const uint32_t first = readBigEndian32(entry);
    const uint32_t next = readBigEndian32(entry + 12);
    for (uint64_t c = first; c < next; ++c) {
      // Stops a damaged first chunk number from growing the list by billions of entries.
      if (track.chunkSizes.size() >= track.chunkOffsets.size()) return false;
      track.chunkSizes.push_back(readBigEndian32(entry + 4) * kSoundFrameBytes);
    }
  }
  track.chunkSizes.push_back(readBigEndian32(bytes + 8 + 12ull * (runs - 1) + 4) * kSoundFrameBytes);
  reason.clear();
  return true;
}
