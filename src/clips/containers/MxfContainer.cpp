/*
 * Reads an MXF clip through the kovamxf library, which fetches its bytes by way of readCallback
 * and a single file accessor. The constructor opens the file, recovers an unfinished clip if need
 * be, and caches the size of frame 0 and the look block. Frame queries then go to the library
 * under frameMutex, and picture bytes are read directly from the accessor at the offset the
 * library gives. readFile combines these steps into one raw camera file made of header, picture,
 * zero padding and look block.
 */
#include "clips/containers/MxfContainer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/ByteOrder.h"
#include "base/CodePageConversion.h"
#include "base/ErrorValue.h"
#include "clips/containers/ClipLookBlock.h"
#include "fileio/DiskFileAccessorPosix.h"

namespace KovaFileIO {
namespace {

// Fields of the raw camera header, little-endian 32-bit words.
constexpr size_t kImageWidthAt = 20, kImageHeightAt = 24, kImageDataOffsetAt = 68, kImageDataSizeAt = 72;
constexpr size_t kLookOffsetAt = 240, kLookSizeAt = 244;
// Unfinished clips must open, to be recovered.
constexpr uint32_t kOpenFlags = KOVAMXF_OPEN_ACCEPT_COMPRESSED | KOVAMXF_OPEN_ALLOW_RECOVERY;

void putWord(uint8_t* header, size_t at, uint32_t value) { Kova::storeLittle32(header + at, value); }

// The library's code with its own text, so a refusal says why.
std::string reason(int32_t code) { return std::to_string(code) + " (" + kovamxf_error_text(code) + ")"; }

uint32_t word(const uint8_t* header, size_t at) { return Kova::loadLittle32(header + at); }

}  // namespace

MxfContainer::MxfContainer(const std::string& path, const kovamxf_recovery_record_t* recovery) : path(path) {
  // The accessor must exist before open, because the library reads through it while opening.
  accessor = std::make_unique<DiskFileAccessorPosix>(fromUtf8(path), FileAccessor::kRead);
  open(recovery);
}

MxfContainer::~MxfContainer() = default;

int MxfContainer::getFileDescriptor() const { return accessor->getDescriptor(); }

void MxfContainer::open(const kovamxf_recovery_record_t* recovery) {
  kovamxf_set_log(0, nullptr);
  kovamxf_callbacks_t callbacks{};
  callbacks.read = &MxfContainer::readCallback;
  // Comes back as the user argument of readCallback, so the container must stay at its address
  // while the handle is in use.
  callbacks.user = this;
  int32_t status = 0;
  handle.reset(kovamxf_open_read(&callbacks, kOpenFlags, &status));
  // Status 1 with a handle marks a clip that needs recovery. The result of recover takes its place
  // and passes through the same checks below.
  if (status == 1 && handle) status = recover(recovery);
  if (status == KOVAMXF_ERR_NOT_SUPPORTED) throw ErrorValue("Error opening mxf file %s: file not supported", path.c_str());
  if (status == KOVAMXF_ERR_READ) throw ErrorValue("Error opening mxf file %s: unable to read file", path.c_str());
  if (status != 0 || !handle)
    throw ErrorValue("Error opening mxf file %s: %s", path.c_str(),
                     kovamxf_error_text(status != 0 ? status : KOVAMXF_ERR_INTERNAL));
  if (int32_t r = kovamxf_get_essence_types(handle.get(), &pictureEssence, &soundEssence))
    throw ErrorValue("Error getting mxf essence types (%s): %s", path.c_str(), reason(r).c_str());
  uint64_t offset = 0;
  // The size of frame 0 becomes the size of the picture area in readFile, whatever the size of the
  // frame read there.
  if (int32_t r = kovamxf_get_video_frame_span(handle.get(), 0, &offset, &frameSize))
    throw ErrorValue("Error getting mxf frame span (%s): %s", path.c_str(), reason(r).c_str());
  std::lock_guard<std::mutex> lock(frameMutex);
  // A negative result is an error code and 1 means the metadata is present; anything else counts
  // as absent.
  const int32_t maker = kovamxf_has_kova_metadata(handle.get());
  if (maker < 0) throw ErrorValue("Error reading mxf metadata (%s): %s", path.c_str(), reason(maker).c_str());
  cameraMetadata = maker == 1;
  // Also fills clipMetadataItems. An empty block is no error and means the clip has no LUT.
  lookBlock = buildLookBlock(handle.get(), &clipMetadataItems);
  // Raw essence has no coding equations; its pictures are no ProRes frames.
  if (kovamxf_get_video_matrix_coefficients(handle.get(), &matrixCoefficients) != 0) matrixCoefficients = 0;
}

int32_t MxfContainer::recover(const kovamxf_recovery_record_t* recovery) {
  recovered = true;
  if (recovery) {
    recoveryRecord = *recovery;
    int32_t status = kovamxf_apply_recovery(handle.get(), &recoveryRecord);
    // Only KOVAMXF_ERR_PARAM leads on to a fresh attempt; success and other failures of the given
    // record are final.
    if (status != KOVAMXF_ERR_PARAM) return status;
  }
  return kovamxf_attempt_recovery(handle.get(), &recoveryRecord);
}

int64_t MxfContainer::readCallback(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                                   uint64_t size, void* user) {
  if (!buffer || !user || !position || !buffer->data) return -1;
  auto* container = static_cast<MxfContainer*>(user);
  // The caller is the library, so an ErrorValue is turned into -1 here and does not pass through
  // its code.
  try {
    container->accessor->seekForRead(position->position, position->negative ? 2 : 0);
    // The offset counts within the buffer, the position within the file.
    container->accessor->read(buffer->data + offset, size);
    return int64_t(container->accessor->getLastReadCount());
  } catch (const ErrorValue&) {
    return -1;
  }
}

// The library may read the file on any query, so every call into it holds the
// frame mutex: the accessor has one file position.
uint64_t MxfContainer::getDuration() {
  std::lock_guard<std::mutex> lock(frameMutex);
  uint64_t duration = 0;
  if (kovamxf_get_duration(handle.get(), &duration) != 0)
    throw ErrorValue("Error obtaining mxf duration for %s.", path.c_str());
  return duration;
}

uint64_t MxfContainer::getFrameSize(uint64_t frame) {
  std::lock_guard<std::mutex> lock(frameMutex);
  uint64_t offset = 0, size = 0;
  frameSpan(frame, offset, size);
  return size;
}

void MxfContainer::getDimensions(uint32_t& first, uint32_t& height, uint32_t& width) {
  first = 1;
  std::lock_guard<std::mutex> lock(frameMutex);
  uint8_t header[kHeaderSize];
  // The camera header's picture size comes first; a clip without that header answers with its
  // sensor resolution.
  if (kovamxf_get_clip_kova_4k_header(handle.get(), header) == 0) {
    height = word(header, kImageHeightAt);
    width = word(header, kImageWidthAt);
    return;
  }
  if (kovamxf_get_video_sensor_res(handle.get(), &width, &height) != 0)
    throw ErrorValue("Error getting mxf frame dimensions (%s).", path.c_str());
}

double MxfContainer::getFrameRate() {
  std::lock_guard<std::mutex> lock(frameMutex);
  uint32_t rate[2] = {0, 0}, layout = 0, dropFrame = 0;
  // An unknown rate is returned as 0.0 and not thrown; the test of rate[1] also prevents a
  // division by zero.
  if (kovamxf_get_framerate(handle.get(), rate, &layout, &dropFrame) != 0 || rate[1] == 0) return 0.0;
  return double(rate[0]) / rate[1];
}

MxfContainer::StartTimecode MxfContainer::getStartTimecode() {
  // Called before the lock is taken, because getFrameRate locks the same mutex and would otherwise
  // deadlock.
  const double rate = getFrameRate();
  std::lock_guard<std::mutex> lock(frameMutex);
  StartTimecode start;
  uint32_t dropFrame = 0;
  int32_t r = kovamxf_get_start_timecode(handle.get(), &start.frames);
  if (r == 0) r = kovamxf_get_timecode_counting(handle.get(), &start.base, &dropFrame);
  if (r) throw ErrorValue("Error getting mxf start timecode (%s): %s", path.c_str(), reason(r).c_str());
  // A missing base is derived from the frame rate: 24000/1001, about 23.976, gives 24. A rate
  // below 0.5 would round to 0 and is left out, and the upper bound keeps the result within 32
  // bits.
  if (start.base == 0 && rate >= 0.5 && rate < double(UINT32_MAX)) start.base = uint32_t(std::lround(rate));
  start.dropFrame = dropFrame != 0;
  return start;
}

std::vector<uint8_t> MxfContainer::getImportLookBlock() {
  std::lock_guard<std::mutex> lock(frameMutex);
  ImportLookBlock look = buildImportLookBlock(handle.get());
  if (look.block.size() > kImportLookBlockLimit) look.block.clear();
  // A member of a local object is not moved on return by itself, so std::move saves a copy of the
  // block.
  return std::move(look.block);
}

void MxfContainer::readFrameHeader(uint64_t frame, uint8_t* header) {
  std::lock_guard<std::mutex> lock(frameMutex);
  if (int32_t r = kovamxf_get_frame_kova_metadata(handle.get(), frame, header))
    throw ErrorValue("Error getting mxf frame header (%s): %s", path.c_str(), reason(r).c_str());
}

// Needs the exact size of the look block, which is 0 for a clip without one. It takes no lock, as
// it uses just the block cached by open.
void MxfContainer::readMetadata(uint8_t* buffer, uint32_t size) {
  if (size != lookBlock.size())
    throw ErrorValue("Error getting mxf frame metadata (%s): Buffer size is too small", path.c_str());
  if (size) std::memcpy(buffer, lookBlock.data(), size);
}

// Expects the caller to hold frameMutex; locking here would deadlock getFrameSize and
// readFrameData.
void MxfContainer::frameSpan(uint64_t frame, uint64_t& offset, uint64_t& size) {
  if (int32_t r = kovamxf_get_video_frame_span(handle.get(), frame, &offset, &size))
    throw ErrorValue("Error getting mxf frame %d (%s): %s.", int(frame), path.c_str(), reason(r).c_str());
}

// Reads on from the accessor's current position, so the caller seeks first and holds the lock. A
// read may deliver less than asked for, hence the loop; a count of 0 has to end it, or it would
// never finish.
void MxfContainer::readExactly(uint8_t* buffer, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    accessor->read(buffer + done, size - done);
    uint64_t count = accessor->getLastReadCount();
    if (count == 0) throw ErrorValue("Error reading mxf file %s: the file ends inside a frame", path.c_str());
    done += count;
  }
}

void MxfContainer::readFrameData(uint64_t frame, uint8_t* buffer, int64_t capacity) {
  std::lock_guard<std::mutex> lock(frameMutex);
  uint64_t offset = 0, size = 0;
  frameSpan(frame, offset, size);
  // The sign is tested first, since a negative capacity would become a huge number in the unsigned
  // comparison.
  if (capacity < 0 || uint64_t(capacity) < size)
    throw ErrorValue("Error getting mxf frame %d (%s): wrong buffersize %ld, should be %ld", int(frame), path.c_str(),
                     long(capacity), long(size));
  // Seek and read stay under one lock, because a library call in between could move the shared
  // file position.
  accessor->seekForRead(int64_t(offset), 0);
  readExactly(buffer, size);
}

// Takes no lock itself, as the methods it calls do. With a 4096-byte header, a frame 0 of 1000
// bytes and this frame of 900, the picture fills bytes 4096 to 4995, zeros run to 5095 and the
// look block starts at 5096.
void MxfContainer::readFile(uint64_t frame, uint8_t* buffer, uint64_t size) {
  if (size != getFileBufferSize()) throw ErrorValue("error in MxfContainer::readFile: incorrect size");
  // Must come first, as the words below are written over parts of this header.
  readFrameHeader(frame, buffer);
  uint64_t pictureSize = getFrameSize(frame);
  // Without a look block, the look offset and size stay as the frame's header has them.
  if (!lookBlock.empty()) {
    putWord(buffer, kLookOffsetAt, uint32_t(kHeaderSize + frameSize));
    putWord(buffer, kLookSizeAt, uint32_t(lookBlock.size()));
  }
  putWord(buffer, kImageDataOffsetAt, uint32_t(kHeaderSize));
  putWord(buffer, kImageDataSizeAt, uint32_t(pictureSize));
  // Passing frameSize as the capacity refuses a frame larger than frame 0, so the padding length
  // computed below cannot wrap round.
  readFrameData(frame, buffer + kHeaderSize, int64_t(frameSize));
  // A frame smaller than frame 0 leaves no stale bytes of the caller's buffer.
  std::memset(buffer + kHeaderSize + pictureSize, 0, frameSize - pictureSize);
  readMetadata(buffer + kHeaderSize + frameSize, uint32_t(lookBlock.size()));
}

}  // namespace KovaFileIO
