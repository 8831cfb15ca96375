/*
 * Collects frame sizes and chunk offsets while a QuickTime movie is recorded and turns them into
 * the movie's moov atom. The add methods append big-endian entries to four tables. Later writeMoov
 * has buildMoov patch durations into the prepared atoms, fill the sample tables and serialize
 * containers from the inside out; writeBuffer then stores the bytes and encloseMedia stretches
 * mdat over the media. With a frame limit, whole chunk groups drop off the front, and the video
 * and sound tables drop the same number of groups to stay aligned. The steps after writeHeaderFile
 * count on the atom positions it uses.
 */
#include "clips/quicktime/NuqQtMoovAtom.h"

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/SafeFileWriter.h"
#include "clips/qtmeta/BigEndian.h"
#include "clips/quicktime/BlockBuffer.h"
#include "clips/quicktime/NuqAtomRecord.h"
#include "clips/quicktime/NuqVolumeTimer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace Nuq {

namespace {

constexpr uint32_t tableBlockBytes = 524288;
// Video frame sizes are stored as counts of this unit, so a 16-bit entry reaches 65535 * 4096 =
// 268431360 bytes and the product still fits in 32 bits.
constexpr uint32_t frameSizeUnit = 4096;
// One sound sample is a pair of 24-bit values, 2 * 3 bytes, and must agree with the channel count
// and frame size in soundDescription.
constexpr uint32_t soundBytesPerSample = 6;

// The tables hold big-endian bytes, so these readers must mirror append16 and append64. The
// callers keep index below entries().
uint16_t entry16(const BlockBuffer& table, uint32_t index) { return readBigEndian16(table.entryAddress(index)); }
uint64_t entry64(const BlockBuffer& table, uint32_t index) { return readBigEndian64(table.entryAddress(index)); }

void append16(BlockBuffer& table, uint16_t value) {
  unsigned char bytes[2];
  writeBigEndian16(bytes, value);
  table.append(bytes);
}

void append64(BlockBuffer& table, uint64_t value) {
  unsigned char bytes[8];
  writeBigEndian64(bytes, value);
  table.append(bytes);
}

// Asks for five more blocks once fewer than two remain beyond the full ones: with 3 blocks of
// which 2 are full, 3 < 4 holds and reserve(8) follows.
void growForRecording(BlockBuffer& table) {
  if (table.blocks() < table.fullBlocks() + 2) table.reserve(table.blocks() + 5);
}

// A run applies from firstChunk, counted from 1, up to the next run's first chunk, so neighbouring
// chunks of equal length share one run.
struct ChunkRun {
  uint32_t firstChunk;
  uint32_t samples;
};

// The payload is a zero version word, the entry count and 12 bytes per run, so two runs take 8 +
// 24 = 32 bytes. An empty list still gives a well-formed table with a count of 0.
void writeSampleToChunk(t_atom& stsc, const std::vector<ChunkRun>& runs, t_atom_mallocs* counter) {
  allocAtomData(stsc, 8 + 12 * static_cast<uint32_t>(runs.size()), counter);
  if (stsc.owned == 0) return;
  writeBigEndian32(stsc.payload, 0);
  writeBigEndian32(stsc.payload + 4, static_cast<uint32_t>(runs.size()));
  unsigned char* entry = stsc.payload + 8;
  for (const ChunkRun& run : runs) {
    writeBigEndian32(entry, run.firstChunk);
    writeBigEndian32(entry + 4, run.samples);
    // This is the sample description index; the stsd templates each carry a single description,
    // number 1.
    writeBigEndian32(entry + 8, 1);
    entry += 12;
  }
}

// Overwrites one big-endian word in place and keeps only the low 32 bits of value. An atom without
// an owned payload, or one too short for the offset, is left alone silently, so the offsets must
// match the templates that laid out the payload.
void patch32(t_atom& atom, size_t offset, uint64_t value) {
  if (atom.owned != 0 && atomPayloadSize(atom) >= offset + 4)
    writeBigEndian32(atom.payload + offset, static_cast<uint32_t>(value));
}

}  // namespace

// Zero settings are replaced before the atoms are built, because the templates and the later
// divisions read them. A nonzero frame limit starts out fixed and stays so until endPreRecord.
NuqQtMoovAtom::NuqQtMoovAtom(const Settings& given)
    : settings(given),
      videoFrameSizes(std::make_unique<BlockBuffer>(2, tableBlockBytes)),
      videoChunkOffsets(std::make_unique<BlockBuffer>(8, tableBlockBytes)),
      soundSampleSizes(std::make_unique<BlockBuffer>(2, tableBlockBytes)),
      soundChunkOffsets(std::make_unique<BlockBuffer>(8, tableBlockBytes)),
      flattenTimer(std::make_unique<NuqVolumeTimer>("NuqQtMoovAtom::flatten moov", 100)),
      writeTimer(std::make_unique<NuqVolumeTimer>("NuqQtMoovAtom::write moov", 100)),
      frameLimit(given.frameLimit),
      limitFixed(given.frameLimit != 0 ? 1 : 0) {
  for (BlockBuffer* table :
       {videoFrameSizes.get(), videoChunkOffsets.get(), soundSampleSizes.get(), soundChunkOffsets.get()})
    table->reserve(3);
  // A missing counter is only logged; construction goes on, and the uses of the counter in this
  // class check for null or pass it along.
  if (settings.counter == nullptr) logError("malloc reference counter is null!");
  // Both values become divisors in droppedChunkGroups and multiply each other there, so neither
  // may stay 0.
  if (settings.samplesPerChunk == 0) settings.samplesPerChunk = 1;
  if (settings.chunksPerGroup == 0) settings.chunksPerGroup = 1;
  if (settings.rateNumerator == 0 || settings.rateDenominator == 0) {
    settings.rateNumerator = 24000;
    settings.rateDenominator = 1001;
  }
  // Rounds a fractional rate up to the whole number that timecode counting needs: 24000/1001 is
  // about 23.976 and gives 24, while exactly 25 stays 25.
  const float rate = static_cast<float>(settings.rateNumerator) / static_cast<float>(settings.rateDenominator);
  const auto whole = static_cast<uint32_t>(rate);
  roundedFramesPerSecond = static_cast<uint8_t>(whole + (static_cast<float>(whole) != rate ? 1 : 0));
  // The order matters: setCodec edits the video stsd that createAtomStructure allocates.
  createAtomStructure();
  setCodec();
  for (BlockBuffer* table :
       {videoFrameSizes.get(), videoChunkOffsets.get(), soundSampleSizes.get(), soundChunkOffsets.get()})
    growForRecording(*table);
}

// The atoms are freed before the live count is logged, so what the count still shows belongs to
// other users of the counter or was not released. The counter must outlive this object.
NuqQtMoovAtom::~NuqQtMoovAtom() {
  freeAtomStructure();
  if (settings.counter != nullptr)
    logDebug("reference count for atom structs (___t_atom_mallocs) %ld", static_cast<long>(settings.counter->live));
  flattenTimer->lapReport();
  writeTimer->lapReport();
}

int NuqQtMoovAtom::addVideoFrame(uint32_t bytes) {
  // The table holds whole units: any other size would make every reader cut
  // the frame short or take the next one's bytes, and a frame of none would
  // be a sample no reader can decode.
  if (bytes == 0 || bytes % frameSizeUnit != 0 || bytes / frameSizeUnit > UINT16_MAX) {
    logError("video frame of %lu bytes is not a whole number of %lu-byte units (at least 1, at most %lu)",
             static_cast<unsigned long>(bytes), static_cast<unsigned long>(frameSizeUnit),
             static_cast<unsigned long>(UINT16_MAX));
    return -1;
  }
  // The size is stored in units: a frame of 1048576 bytes becomes 256.
  append16(*videoFrameSizes, static_cast<uint16_t>(bytes / frameSizeUnit));
  // After endPreRecord the limit grows with each frame beyond it, which freezes the number of
  // dropped frames. With limit 4 and 10 frames the excess is 6; the 11th frame raises the limit to
  // 5 and the excess stays 6.
  if (frameLimit != 0 && limitFixed == 0 && frameLimit < videoFrameSizes->entries()) ++frameLimit;
  return 0;
}

// Offsets are file positions and are stored in full here; whether they fit a 32-bit table is
// checked only when the moov is built.
void NuqQtMoovAtom::addVideoChunkOffset(uint64_t offset) { append64(*videoChunkOffsets, offset); }
// buildSoundTables skips as many of these entries as video frames were dropped, so one entry is
// expected for each video frame.
void NuqQtMoovAtom::addSoundSampleSize(uint16_t bytes) { append16(*soundSampleSizes, bytes); }
// One sound chunk is expected per video chunk group, since dropping a group removes exactly one of
// these offsets.
void NuqQtMoovAtom::addSoundChunkOffset(uint64_t offset) { append64(*soundChunkOffsets, offset); }

void NuqQtMoovAtom::setExtraAtom(const t_atom& atom) {
  // The old payload is released before the new record is taken over, so the argument must not
  // carry the payload already held here.
  if (extra.owned != 0) freeAtomData(extra, settings.counter);
  extra = atom;
}

// Counts the leading groups to leave out. The added 1 means the frames kept always end up below
// the limit: with 20 frames, a limit of 8 and 4 frames per group, 12 / 4 + 1 = 4 groups go and 4
// frames remain. A limit of 0 means no limit.
uint32_t NuqQtMoovAtom::droppedChunkGroups() const {
  const uint32_t frames = videoFrameSizes->entries();
  if (frameLimit == 0 || frameLimit >= frames) return 0;
  return (frames - frameLimit) / (settings.samplesPerChunk * settings.chunksPerGroup) + 1;
}

// Whole groups may exceed what was recorded, hence the clamp: 5 frames, a limit of 4 and groups of
// 8 drop 8 frames and keep 0.
uint32_t NuqQtMoovAtom::retainedFrameCount() const {
  const uint32_t dropped = droppedChunkGroups() * settings.samplesPerChunk * settings.chunksPerGroup;
  const uint32_t frames = videoFrameSizes->entries();
  return frames > dropped ? frames - dropped : 0;
}

// Copies count offsets, starting after the skipped ones, into an stco or co64 payload. The entry
// width follows largeOffsets, the same setting that chose the atom type in buildTrackTemplate, so
// the two must change together.
bool NuqQtMoovAtom::buildChunkOffsets(t_atom& stco, BlockBuffer& offsets, uint32_t skipped, uint32_t count) {
  const bool large = settings.largeOffsets;
  const uint32_t entryBytes = large ? 8 : 4;
  // The 32-bit form is checked in full before allocating, so an offset that does not fit fails the
  // build without touching the existing table.
  for (uint32_t i = 0; i < count && !large; ++i) {
    const uint64_t offset = entry64(offsets, skipped + i);
    if (offset > 0xFFFFFFFFu) {
      // A cut offset would point the player at the wrong bytes.
      logError("chunk offset %llu does not fit a 32-bit stco", static_cast<unsigned long long>(offset));
      return false;
    }
  }
  allocAtomData(stco, 8 + entryBytes * count, settings.counter);
  if (stco.owned == 0) return false;
  writeBigEndian32(stco.payload, 0);
  writeBigEndian32(stco.payload + 4, count);
  unsigned char* entry = stco.payload + 8;
  for (uint32_t i = 0; i < count; ++i, entry += entryBytes) {
    const uint64_t offset = entry64(offsets, skipped + i);
    if (large) {
      writeBigEndian64(entry, offset);
    } else {
      writeBigEndian32(entry, static_cast<uint32_t>(offset));
    }
  }
  return true;
}

// Builds stsc, stsz and the chunk offsets for the frames that remain after the dropped groups.
// False means a failed allocation or an offset that does not fit, and buildMoov then gives up.
bool NuqQtMoovAtom::buildVideoTables() {
  const uint32_t groups = droppedChunkGroups();
  const uint32_t droppedChunks = groups * settings.chunksPerGroup;
  const uint32_t chunkCount = videoChunkOffsets->entries();
  // With no chunk left, the tables keep what the template or the previous build put there.
  if (chunkCount <= droppedChunks) return true;
  const uint32_t chunks = chunkCount - droppedChunks;
  const uint32_t skippedSamples = droppedChunks * settings.samplesPerChunk;
  const uint32_t frames = videoFrameSizes->entries();
  const uint32_t samples = frames > skippedSamples ? frames - skippedSamples : 0;
  // Only the last chunk may be short. For example, 10 samples in 3 chunks of 4 leave a rest of 2
  // and give the runs {1, 4} and {3, 2}; a single chunk of 3 samples gives just {1, 3}.
  const uint32_t rest = samples % settings.samplesPerChunk;
  std::vector<ChunkRun> runs;
  // A single short chunk needs one run only; two runs on chunk 1 would contradict each other.
  if (!(chunks == 1 && rest != 0)) runs.push_back({1, settings.samplesPerChunk});
  if (rest != 0) runs.push_back({chunks, rest});
  writeSampleToChunk(video.stsc, runs, settings.counter);
  if (samples != 0) {
    allocAtomData(video.stsz, 12 + 4 * samples, settings.counter);
    if (video.stsz.owned == 0) return false;
    writeBigEndian32(video.stsz.payload, 0);
    // A common sample size of 0 tells readers that a size for each sample follows.
    writeBigEndian32(video.stsz.payload + 4, 0);
    writeBigEndian32(video.stsz.payload + 8, samples);
    unsigned char* entry = video.stsz.payload + 12;
    for (uint32_t i = 0; i < samples; ++i, entry += 4)
      writeBigEndian32(entry, entry16(*videoFrameSizes, skippedSamples + i) * frameSizeUnit);
    retainedSamples = samples;
  }
  return buildChunkOffsets(video.stco, *videoChunkOffsets, droppedChunks, chunks);
}

// Builds the sound tables in units of 6-byte samples, while the recorded entries are byte counts.
// Dropping one chunk group removes one sound chunk and one size entry for each video frame in it.
bool NuqQtMoovAtom::buildSoundTables() {
  const uint32_t groups = droppedChunkGroups();
  const uint32_t droppedSamples = groups * settings.samplesPerChunk * settings.chunksPerGroup;
  const uint32_t offsetCount = soundChunkOffsets->entries();
  const uint32_t sizeCount = soundSampleSizes->entries();
  // Fewer entries than the window drops leaves nothing to keep.
  const uint32_t chunks = offsetCount > groups ? offsetCount - groups : 0;
  const uint32_t sizes = sizeCount > droppedSamples ? sizeCount - droppedSamples : 0;
  std::vector<ChunkRun> runs;
  uint64_t totalSamples = 0;
  uint32_t previous = 0;
  uint32_t next = droppedSamples;
  for (uint32_t j = 1; j <= chunks; ++j) {
    uint32_t bytes = 0;
    // Sums the size entries that make up chunk j and stops at the end of the table, so the last
    // chunk may be shorter.
    for (uint32_t s = 0; s < soundSamplesPerChunk && next < sizeCount; ++s) bytes += entry16(*soundSampleSizes, next++);
    // A run starts only where the chunk length changes. Chunks of 12012 bytes hold 2002 samples;
    // if the last one has 6006 bytes, it opens a second run with 1001.
    if (bytes != 0 && bytes != previous) runs.push_back({j, bytes / soundBytesPerSample});
    previous = bytes;
    totalSamples += bytes / soundBytesPerSample;
  }
  writeSampleToChunk(sound.stsc, runs, settings.counter);
  // One stts entry covers the whole track: totalSamples samples, each lasting one tick of the
  // 48000 time scale.
  patch32(sound.stts, 8, totalSamples);
  patch32(sound.stts, 12, 1);
  if (chunks == 0) return true;
  if (sizes != 0) {
    allocAtomData(sound.stsz, 12, settings.counter);
    patch32(sound.stsz, 0, 0);
    // A nonzero common size means that no per-sample list follows, so 12 bytes are enough however
    // long the sound is.
    patch32(sound.stsz, 4, 1);
    patch32(sound.stsz, 8, totalSamples);
  }
  return buildChunkOffsets(sound.stco, *soundChunkOffsets, groups, chunks);
}

// The tkhd and edit list durations count in the movie's time scale, the mdhd duration in the
// track's own, which is why two durations are passed. The offsets match trackHeader, editList and
// mediaHeader.
void NuqQtMoovAtom::patchDurations(Track& track, uint32_t timeScale, uint64_t mediaDuration, uint64_t trackDuration) {
  patch32(track.tkhd, 20, trackDuration);
  patch32(track.edts, 16, trackDuration);
  patch32(track.mdhd, 12, timeScale);
  patch32(track.mdhd, 16, mediaDuration);
}

// Joins the finished children, in the order given, into the container's payload. The children must
// already have their final content, because their sizes and bytes are taken now.
void NuqQtMoovAtom::serializeContainer(t_atom& container, std::initializer_list<const t_atom*> children) {
  uint64_t total = 0;
  for (const t_atom* child : children) total += atomTotalSize(*child);
  allocAtomData(container, static_cast<uint32_t>(total), settings.counter);
  if (container.owned == 0) return;
  unsigned char* out = container.payload;
  for (const t_atom* child : children) out += serializeAtom(*child, out);
}

// Works from stbl outwards to trak, since each container copies the bytes of the one inside it.
// Changes to a leaf after this call do not reach the file until the track is serialized again.
uint32_t NuqQtMoovAtom::serializeTrack(Track& track, bool withTapt, bool withUdta) {
  serializeContainer(track.stbl, {&track.stsd, &track.stts, &track.stsc, &track.stsz, &track.stco});
  serializeContainer(track.minf, {&track.mediaHeader, &track.minfHdlr, &track.dinf, &track.stbl});
  serializeContainer(track.mdia, {&track.mdhd, &track.mdiaHdlr, &track.minf});
  if (withTapt) {
    serializeContainer(track.trak, {&track.tkhd, &track.tapt, &track.edts, &track.mdia});
  } else if (withUdta) {
    serializeContainer(track.trak, {&track.tkhd, &track.edts, &track.mdia, &track.udta});
  } else {
    serializeContainer(track.trak, {&track.tkhd, &track.edts, &track.mdia});
  }
  return static_cast<uint32_t>(atomTotalSize(track.trak));
}

// A movie set up for sound but without recorded sound chunks or sizes gets no sound track at all.
bool NuqQtMoovAtom::hasSoundTrack() const {
  return settings.soundMode == 2 && soundChunkOffsets->entries() != 0 && soundSampleSizes->entries() != 0;
}

// Both the size sum in buildMoov and the output in writeMoov use this list, so the buffer matches
// what is written. The pointers refer to members, and nothing may change the atoms between the two
// calls.
std::vector<const t_atom*> NuqQtMoovAtom::moovChildren() const {
  std::vector<const t_atom*> children{&mvhd, &video.trak};
  if (hasSoundTrack()) children.push_back(&sound.trak);
  for (size_t k = 0; k < timecodes.size(); ++k)
    if (settings.timecodeStart[k] != -1) children.push_back(&timecodes[k].trak);
  if (extra.type != 0) children.push_back(&extra);
  children.push_back(&moovUdta);
  return children;
}

// Brings the atoms up to date and sets lastMoovSize. With reserveOnly it touches no atoms and just
// claims a fixed amount of room.
int NuqQtMoovAtom::buildMoov(bool reserveOnly) {
  if (reserveOnly) {
    lastMoovSize = 1000;
    return 0;
  }
  const uint64_t frames = retainedFrameCount();
  const uint32_t rate = settings.rateNumerator;
  // The time scale is the rate's numerator, so a frame lasts rateDenominator ticks without
  // rounding. At 24000/1001, 240 frames make 240240 ticks, or 10.01 seconds, and 48000 * 240240 /
  // 24000 = 480480 sound samples.
  const uint64_t duration = frames * settings.rateDenominator;
  patch32(mvhd, 12, rate);
  patch32(mvhd, 16, duration);
  patchDurations(video, rate, duration, duration);
  patch32(video.stts, 8, frames);
  patch32(video.stts, 12, settings.rateDenominator);
  if (!buildVideoTables()) return -1;
  serializeTrack(video, true, false);

  if (hasSoundTrack()) {
    // Whole sound samples of the video's duration, exactly.
    patchDurations(sound, 48000, 48000 * duration / rate, duration);
    if (!buildSoundTables()) return -1;
    serializeTrack(sound, false, false);
  }
  for (size_t k = 0; k < timecodes.size(); ++k) {
    // A start value of -1 leaves the track out here, and moovChildren applies the same test.
    if (settings.timecodeStart[k] == -1) continue;
    Track& track = timecodes[k];
    patchDurations(track, rate, duration, duration);
    // Bytes 32, 36 and 40 of the payload hold the time scale, frame duration and frames per second
    // laid out by timecodeDescription.
    patch32(track.stsd, 32, rate);
    patch32(track.stsd, 36, settings.rateDenominator);
    if (track.stsd.owned != 0) track.stsd.payload[40] = roundedFramesPerSecond;
    // The timecode track has a single sample that lasts for the whole movie.
    patch32(track.stts, 8, 1);
    patch32(track.stts, 12, duration);
    // Points the track at its own 4-byte word in mdat, as writeTimecodes lays them out: the third
    // track reads at timecodeAddress + 8.
    patch32(track.stco, 8, timecodeAddress + 4 * k);
    serializeTrack(track, false, true);
  }
  // The sum starts with the 8 header bytes that writeMoov puts in front of the children.
  uint64_t total = 8;
  for (const t_atom* child : moovChildren()) total += atomTotalSize(*child);
  if (total > 0xFFFFFFFFu) {
    logError("moov of %llu bytes is too large", static_cast<unsigned long long>(total));
    return -1;
  }
  moov.size = static_cast<uint32_t>(total);
  lastMoovSize = moov.size;
  return 0;
}

// Builds the moov in memory, writes it at position and only then enlarges mdat, so a failed moov
// write leaves the mdat header as it was. With reserveOnly the file is at most lengthened.
int NuqQtMoovAtom::writeMoov(int fd, uint64_t position, bool reserveOnly) {
  flattenTimer->start();
  // Only the per-build figures restart; live keeps counting payloads that are still held.
  if (settings.counter != nullptr) {
    settings.counter->allocations = 0;
    settings.counter->bytes = 0;
  }
  int result = buildMoov(reserveOnly);
  std::vector<unsigned char> bytes;
  if (result == 0 && !reserveOnly) {
    try {
      bytes.resize(lastMoovSize);
    } catch (const std::bad_alloc&) {
      logError("moveBuffer could not allocated");
      result = -1;
    }
  }
  if (result == 0 && !reserveOnly) {
    writeBigEndian32(bytes.data(), moov.size);
    writeBigEndian32(bytes.data() + 4, moov.type);
    unsigned char* out = bytes.data() + 8;
    for (const t_atom* child : moovChildren()) out += serializeAtom(*child, out);
  }
  flattenTimer->stop();
  if (result != 0) return -1;
  writeTimer->start();
  result = writeBuffer(fd, position, reserveOnly, bytes.data());
  if (result == 0 && !reserveOnly) result = encloseMedia(fd, position);
  writeTimer->stop();
  return result;
}

// The media the owner wrote between the header atoms and the moov belongs
// to mdat: without that, readers that walk the file's atoms meet the frames
// at the top level. Only a file whose mdat header lies where ours was
// written, before the moov, is changed.
int NuqQtMoovAtom::encloseMedia(int fd, uint64_t position) {
  // Must give the same place that writeHeaderFile uses for mdat.
  const uint64_t mdatAt = atomTotalSize(ftyp) + atomTotalSize(wide);
  // A moov placed ahead of the end of our mdat atom, such as one at position 0, has no media
  // before it to enclose.
  if (position < mdatAt + atomTotalSize(mdat)) return 0;
  unsigned char header[16];
  // The bytes read back also supply the type: header + 4 stays as it is and is written again
  // below, while only the size fields change.
  if (pread(fd, header, 8, static_cast<off_t>(mdatAt)) != 8 || readBigEndian32(header + 4) != mdat.type) return 0;
  const uint64_t size = position - mdatAt;
  size_t headerSize = 8;
  if (settings.largeOffsets) {
    // A 32-bit size of 1 announces a 64-bit size after the type, which makes the header 16 bytes
    // long.
    writeBigEndian32(header, 1);
    writeBigEndian64(header + 8, size);
    headerSize = 16;
  } else if (size > 0xFFFFFFFFu) {
    logError("media of %llu bytes do not fit a 32-bit mdat", static_cast<unsigned long long>(size));
    return -1;
  } else {
    writeBigEndian32(header, static_cast<uint32_t>(size));
  }
  if (pwrite(fd, header, headerSize, static_cast<off_t>(mdatAt)) != static_cast<ssize_t>(headerSize)) {
    logError("writing the mdat size at %llu failed!", static_cast<unsigned long long>(mdatAt));
    return -1;
  }
  return 0;
}

// Fits the file to the end of the moov, then writes it at position. It moves the descriptor's file
// offset. moovBytes is not read when only reserving.
int NuqQtMoovAtom::writeBuffer(int fd, uint64_t position, bool reserveOnly, const unsigned char* moovBytes) {
  logDebug("starting seek 1...");
  const off_t fileSize = lseek(fd, 0, SEEK_END);
  logDebug("seek 1 done");
  logDebug("starting ftruncate ...");
  // With position 8000 and a moov of 1000 bytes the target is 9000. A file of 8000 bytes grows to
  // it in both modes; one of 9500 is cut to 9000 only when a real moov is written.
  const uint64_t target = position + lastMoovSize;
  bool failed = fileSize < 0;
  const auto currentSize = static_cast<uint64_t>(fileSize < 0 ? 0 : fileSize);
  // Growing reserves the room; a rewritten moov that ends before the file
  // cuts the file there, so no stale atom follows it.
  const bool resize = !failed && (currentSize < target || (!reserveOnly && currentSize > target));
  if (resize && ftruncate(fd, static_cast<off_t>(target)) != 0) {
    logError("truncating moov failed! EC=%d filesize=%lu, filepos=%lu, lseek_filesize=%lu", errno,
             static_cast<unsigned long>(target), static_cast<unsigned long>(position),
             static_cast<unsigned long>(currentSize));
    failed = true;
  }
  logDebug("ftruncate done");
  logDebug("starting seek ...");
  if (!failed && lseek(fd, static_cast<off_t>(position), SEEK_SET) != static_cast<off_t>(position)) {
    logError("seeking moov file to %llu failed!", static_cast<unsigned long long>(position));
    failed = true;
  }
  logDebug("starting seek done");
  if (!reserveOnly) {
    logDebug("starting writing moov ...");
    size_t written = 0;
    while (!failed && written < lastMoovSize) {
      // A write may take fewer bytes than asked, so the loop carries on from there; a result of 0
      // or below ends it as a failure.
      const ssize_t n = write(fd, moovBytes + written, lastMoovSize - written);
      if (n <= 0) {
        logError("writing moov file failed at %llu!", static_cast<unsigned long long>(position + written));
        failed = true;
      } else {
        written += static_cast<size_t>(n);
      }
    }
  }
  if (failed) {
    logMessage("Error at filesize=%lu, filepos=%lu, lseek_filesize=%lu", static_cast<unsigned long>(target),
               static_cast<unsigned long>(position), static_cast<unsigned long>(currentSize));
    return -1;
  }
  logDebug("writing moov done.");
  return 0;
}

// The file must exist already, as nothing creates it here. Reading is needed as well as writing
// because encloseMedia looks at the mdat header.
int NuqQtMoovAtom::writeMoovToPath(const std::string& path, uint64_t position, bool reserveOnly) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    logError("opening moov file '%s' failed: %s", path.c_str(), std::strerror(errno));
    return -1;
  }
  const int result = writeMoov(fd, position, reserveOnly);
  close(fd);
  return result;
}

// The new header replaces an earlier file only once all of it is written.
int NuqQtMoovAtom::writeHeaderFile(const std::string& path) {
  SafeFileWriter writer(path);
  const ErrorValue opened = writer.open();
  if (opened.isError) {
    logError("opening header file '%s' failed: %s", path.c_str(), opened.message.c_str());
    return -1;
  }
  // Written at their places through the descriptor; the stream stays unused.
  const int fd = fileno(writer.file());
  const uint64_t mdatAt = atomTotalSize(ftyp) + atomTotalSize(wide);
  // A large wide atom has no payload in memory, so only its 8 header bytes are written. The file
  // then has a gap up to mdatAt, which reads as zeros.
  const uint64_t wideBytes = wide.owned != 0 ? atomTotalSize(wide) : 8;
  std::vector<unsigned char> head(atomTotalSize(ftyp) + wideBytes);
  serializeAtom(ftyp, head.data());
  if (wide.owned != 0) {
    serializeAtom(wide, head.data() + atomTotalSize(ftyp));
  } else {
    writeBigEndian32(head.data() + atomTotalSize(ftyp), wide.size);
    writeBigEndian32(head.data() + atomTotalSize(ftyp) + 4, wide.type);
  }
  std::vector<unsigned char> media(atomTotalSize(mdat));
  serializeAtom(mdat, media.data());
  const bool ok =
      pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
      pwrite(fd, media.data(), media.size(), static_cast<off_t>(mdatAt)) == static_cast<ssize_t>(media.size());
  // After a failed write commit is not called.
  if (!ok || writer.commit().isError) {
    logError("writing header file '%s' failed!", path.c_str());
    return -1;
  }
  return 0;
}

// Rewrites the three words at the start of mdat's data and leaves the descriptor's offset behind
// them.
int NuqQtMoovAtom::writeTimecodes(int fd, int64_t source, int64_t aux1, int64_t aux2) {
  if (lseek(fd, timecodeAddress, SEEK_SET) != static_cast<off_t>(timecodeAddress)) {
    logError("seeking to timecode data at %llu failed!", static_cast<unsigned long long>(timecodeAddress));
    return -1;
  }
  const int64_t values[3] = {source, aux1, aux2};
  // Absent tracks get a 0 word instead of being skipped, so the addresses of the others stay
  // fixed.
  for (size_t k = 0; k < 3; ++k)
    writeBigEndian32(timecodeBuffer.data() + 4 * k, values[k] == -1 ? 0u : static_cast<uint32_t>(values[k]));
  if (write(fd, timecodeBuffer.data(), timecodeBuffer.size()) != static_cast<ssize_t>(timecodeBuffer.size())) {
    logError("writing timecode data at %llu failed!", static_cast<unsigned long long>(timecodeAddress));
    return -1;
  }
  logDebug("wrote timecode %d to address %lu", static_cast<int>(source), static_cast<unsigned long>(timecodeAddress));
  return 0;
}

// Lists the complete table, including groups that the frame limit drops from the moov. Chunks
// count from 1 and samples from 0.
void NuqQtMoovAtom::dumpVideoChunkTable() {
  logDebug("--------- VIDEO CHUNK TABLE ---------");
  uint32_t sample = 0;
  for (uint32_t c = 0; c < videoChunkOffsets->entries(); ++c) {
    logDebug("-- chunk: #%lu offset: 0x%lx ", static_cast<unsigned long>(c + 1),
             static_cast<unsigned long>(entry64(*videoChunkOffsets, c)));
    for (uint32_t s = 0; s < settings.samplesPerChunk && sample < videoFrameSizes->entries(); ++s, ++sample)
      logDebug("---- sample: %d size: %d  ", static_cast<int>(sample),
               static_cast<int>(entry16(*videoFrameSizes, sample) * frameSizeUnit));
  }
  logDebug("------- VIDEO CHUNK TABLE ------------");
}

// Groups the sizes by soundSamplesPerChunk just as buildSoundTables does, but starts at the first
// entry, without leaving out dropped ones.
void NuqQtMoovAtom::dumpSoundChunkTable() {
  logDebug("--------- SOUND CHUNK TABLE ---------");
  uint32_t sample = 0;
  for (uint32_t c = 0; c < soundChunkOffsets->entries(); ++c) {
    logDebug("-- chunk: #%lu offset: 0x%ld ", static_cast<unsigned long>(c + 1),
             static_cast<long>(entry64(*soundChunkOffsets, c)));
    for (uint32_t s = 0; s < soundSamplesPerChunk && sample < soundSampleSizes->entries(); ++s, ++sample)
      logDebug("---- sample: %d size: %d  ", static_cast<int>(sample),
               static_cast<int>(entry16(*soundSampleSizes, sample)));
  }
  logDebug("------- SOUND CHUNK TABLE ------------");
}

}  // namespace Nuq
