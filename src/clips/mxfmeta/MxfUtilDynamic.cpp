/*
 * Walks through an MXF file from frame-set key to frame-set key, takes the metadata block that
 * follows each one, and turns it into a camera header and metadata groups. A forward reader
 * supplies the bytes from memory, the block becomes a record in host byte order, and
 * buildCameraHeader combines that record with the static keys, lens names and version held by the
 * object. Those must be in place before the scan, either through readStatic or an earlier
 * readStaticKeys call.
 */
#include <unistd.h>

#include <boost/thread/thread.hpp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/ByteOrder.h"
#include "clips/mxfmeta/BytePattern.h"
#include "clips/mxfmeta/MxfCameraHeader.h"
#include "clips/mxfmeta/MxfUtil.h"
#include "clips/qtmeta/QtHeaderSource.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace {

constexpr size_t kBlockSize = 256;
constexpr size_t kRecordBlockAt = 12;
// How far after its frame-set key a frame's metadata item may start: the
// system item in front of the picture is far smaller.
constexpr size_t kItemReach = 4096;
// Read beyond what is asked for, so that many following positions are served without another
// system call.
constexpr size_t kReadSize = size_t(1) << 20;

// A file read forward in large pieces at its own positions, so the stream's
// position stays as it is; a stretch asked for stays in memory until a later
// position is asked for.
class ForwardReader {
 public:
  // The descriptor is borrowed: the FILE must stay open as long as the reader is used.
  explicit ForwardReader(std::FILE* file) : fd(fileno(file)) {}
  ForwardReader(const ForwardReader&) = delete;
  ForwardReader& operator=(const ForwardReader&) = delete;

  // The bytes from `at` on that are in memory, at least `minimum` of them
  // unless the file ends first.
  std::string_view from(int64_t at, size_t minimum) {
    // The buffer holds the file's bytes from base to base + length; a position outside that
    // stretch discards it. Positions are meant to move forward, since nothing more is read once
    // the end was met. The view returned holds only until the next call, which may move or
    // reallocate the buffer.
    if (at < base || at > base + int64_t(length)) {
      base = at;
      length = 0;
    }
    size_t offset = size_t(at - base);
    if (length - offset < minimum && !atEnd) {
      // The unread tail moves to the front, overlapping itself, hence memmove; fill then appends
      // behind it.
      if (length > offset) std::memmove(buffer.data(), buffer.data() + offset, length - offset);
      length -= offset;
      base = at;
      offset = 0;
      if (buffer.size() < minimum + kReadSize) buffer.resize(minimum + kReadSize);
      while (length < minimum && !atEnd) fill();
    }
    return {buffer.data() + offset, length - offset};
  }

 private:
  void fill() {
    const ssize_t got = ::pread(fd, buffer.data() + length, buffer.size() - length, off_t(base + int64_t(length)));
    // A read error ends the data just as the end of the file does.
    if (got <= 0) {
      atEnd = true;
      return;
    }
    length += size_t(got);
  }

  int fd;
  std::vector<char> buffer;
  int64_t base = 0;
  size_t length = 0;
  bool atEnd = false;
};

// The result counts from the start of `in`, not from `from`.
size_t findPattern(std::string_view in, std::string_view pattern, size_t from) {
  if (from >= in.size()) return std::string_view::npos;
  const void* hit = ::memmem(in.data() + from, in.size() - from, pattern.data(), pattern.size());
  return hit ? size_t(static_cast<const char*>(hit) - in.data()) : std::string_view::npos;
}

// The first 12 bytes stay 0xFF. The block's words are big-endian in the file and are swapped in
// place: 00 00 01 90 becomes the number 400.
DynamicMetadataRecord frameRecord(const char* block) {
  DynamicMetadataRecord record;
  std::memset(record.bytes, 0xFF, sizeof record.bytes);
  std::memcpy(record.bytes + kRecordBlockAt, block, kBlockSize);
  for (size_t at = kRecordBlockAt; at < sizeof record.bytes; at += 4) {
    const uint32_t word = Kova::loadBig32(record.bytes + at);
    std::memcpy(record.bytes + at, &word, 4);
  }
  return record;
}

}  // namespace

bool MxfUtil::buildCameraHeader(const DynamicMetadataRecord& record, std::vector<MetaDataGroup>& groups,
                                KovaRawMeta::KovaFileHeaderV3& header) const {
  static const std::vector<std::string> noTimecodes;
  QtHeaderSource source(keys, lensKeys, noTimecodes, owner);
  source.useDynamicMetadata = useDynamicMetadata;
  source.extendedMetadata = extendedMetadata;
  source.dynamicMetadataVersion = version;
  // The builder keeps a reference to the source, so the flags and version set above are what build
  // sees.
  MxfCameraHeader(source).build(record, groups, header);
  return true;
}

void MxfUtil::readDynamicMetadata(std::vector<std::vector<MetaDataGroup>>& frameGroups,
                                  std::vector<KovaRawMeta::KovaFileHeaderV3>& headers, int32_t, bool readStatic) {
  // Without readable static XML the scan still runs, with the keys already in the map.
  if (readStatic) readStaticKeys(findStaticMetadata());
  if (!file) return;
  ForwardReader reader(file.get());
  const std::string_view key = MxfPatterns::frameSetKey;
  const std::string_view prefix = MxfPatterns::frameItemPrefix;
  // Covers key, farthest item and block together, so the block is already in memory when it is
  // asked for below, unless the file ends.
  const size_t frameReach = key.size() + kItemReach + prefix.size() + kBlockSize;
  int32_t frames = 0;
  int64_t at = 0;
  for (;;) {
    // An interruption leaves by exception: frames appended so far stay in both vectors, and the
    // closing estimate is skipped.
    boost::this_thread::interruption_point();
    const std::string_view window = reader.from(at, frameReach);
    const size_t hit = findPattern(window, key, 0);
    if (hit == std::string_view::npos) {
      // Keep the last bytes: a key may begin among them.
      if (window.size() < frameReach) break;
      // Steps on by all but key size minus one bytes: with a 16-byte key, a 1000-byte window
      // advances 985 and keeps 15.
      at += int64_t(window.size() - key.size() + 1);
      continue;
    }
    const int64_t keyAt = at + int64_t(hit);
    // The frame's item lies after its key and before the next frame's key.
    std::string_view frame = reader.from(keyAt, frameReach).substr(0, key.size() + kItemReach + prefix.size());
    // Cutting at the next key stops a frame without an item from taking its neighbour's.
    frame = frame.substr(0, std::min(frame.size(), findPattern(frame, key, key.size())));
    const size_t item = findPattern(frame, prefix, key.size());
    // Such a frame adds no entry, so an index into the results counts blocks found, not frames of
    // the clip.
    if (item == std::string_view::npos) {
      at = keyAt + int64_t(key.size());
      continue;
    }
    const int64_t blockAt = keyAt + int64_t(item + prefix.size());
    const std::string_view block = reader.from(blockAt, kBlockSize);
    if (block.size() < kBlockSize) {
      if (owner) owner->reportMessage(4, "Could not read dynamic meta data at offset: " + std::to_string(blockAt) + "\n");
      break;
    }
    const DynamicMetadataRecord record = frameRecord(block.data());
    std::vector<MetaDataGroup> groups;
    KovaRawMeta::KovaFileHeaderV3 header;
    buildCameraHeader(record, groups, header);
    if (owner) {
      owner->fillGroups(groups, "Primary");
      owner->fillGroups(groups, "Custom");
    }
    // Both vectors grow by one together, which keeps a frame's groups and header at the same
    // index.
    frameGroups.push_back(std::move(groups));
    headers.push_back(header);
    ++frames;
    if (owner) owner->reportProgress(frames);
    // Resuming behind the block keeps its contents from being searched for a key.
    at = blockAt + int64_t(kBlockSize);
  }
  const uint32_t expected = estimateFrameCount();
  if (owner && uint32_t(frames) < expected)
    owner->reportMessage(4, "Dynamic metadata found for " + std::to_string(frames) + " of about " +
                                std::to_string(expected) + " frames.\n");
}
