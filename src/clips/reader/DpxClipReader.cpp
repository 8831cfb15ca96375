#include "clips/reader/DpxClipReader.h"

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/ByteOrder.h"
#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"
#include "fileio/SequenceFileName.h"
#include "metadata/ImageMetaData.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/MetaDatumMap.h"
#include "metadata/RawHeaderReaders.h"

namespace Clips {

namespace {

// The generic, film and television headers.
constexpr size_t kHeaderBytes = 2048;

// Held in memory of a frame's file when its pixels are read: the headers
// and the usual user data; the pixels are read in bands.
constexpr int64_t kHeldFileStart = 64 * 1024;

// The read operation is closed however the read ends; its close result says
// nothing the caller could use. A frame's file start goes into readMemory
// when given, else the whole file onto the heap.
class OpenDpx {
 public:
  explicit OpenDpx(const std::string& fileName, Kova::Memory::MemAllocator* readMemory = nullptr) : op(fileName) {
    if (readMemory) {
      op.setReadMemory(*readMemory);
      op.setHeldLimit(kHeldFileStart);
    }
    throwOnError(op.open());
  }
  ~OpenDpx() { op.close(); }
  OpenDpx(const OpenDpx&) = delete;
  OpenDpx& operator=(const OpenDpx&) = delete;

  Kova::Trelo::ImgReadOpDpx op;
};

// A frame without camera project rate plays at the DPX header's rate, else
// at the common cinema rate.
double frameAutoRate(const ClipFrameMetadata& frame, double dpxRate) {
  const uint32_t projectRate = frame.header.u32(kProjectRateOffset);
  if ((projectRate == 0 || projectRate == kUnsetWord) && dpxRate > 0.0) return dpxRate;
  return autoRateOf(projectRate);
}

// A 32-byte record text up to its first NUL; a full field has none.
template <size_t N>
std::string recordText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

bool DpxClipReader::validSignature(const unsigned char* bytes, size_t size) const {
  return size >= 4 && (std::memcmp(bytes, "SDPX", 4) == 0 || std::memcmp(bytes, "XPDS", 4) == 0);
}

std::string DpxClipReader::signatureFile(const std::string& path) const { return getSequenceFileName(path, 0, true); }

std::string DpxClipReader::frameFile(int index) const { return getSequenceFileName(mPath, index, true); }

// A file that is there but cannot be read is left to the read, which tells
// why.
std::string DpxClipReader::presentFrameFile(int index) const {
  std::string file = frameFile(index);
  std::error_code error;
  if (mInfo.frameCount > 1 && !std::filesystem::exists(file, error) && !error) {
    throw ErrorValue(kFrameMissing, "Frame %d of the sequence is missing:\n%s", index + 1, file.c_str());
  }
  return file;
}

// The headers and the snapshot record, without the pixels: one small read
// of the file.
bool DpxClipReader::readFacts(const std::string& file, FrameFacts& facts) const {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!handle) return false;
  uint8_t header[kHeaderBytes] = {};
  const size_t read = std::fread(header, 1, sizeof header, handle.get());
  if (read < 780 || !validSignature(header, read)) return false;
  const bool swap = std::memcmp(header, "SDPX", 4) == 0;
  facts.width = Kova::loadSwapped32(header + 772, swap);
  facts.height = Kova::loadSwapped32(header + 776, swap);
  // The first image element's layout; a header too short for it is left to
  // the frame's own read, which tells why.
  if (read >= 808) {
    facts.bitSize = header[803];
    facts.decodable = Kova::Trelo::ImgReadOpDpx::decodes(header[803], Kova::loadSwapped16(header + 804, swap),
                                                         Kova::loadSwapped16(header + 806, swap), header[800]);
  }
  if (Kova::loadSwapped32(header + 4, swap) >= kHeaderBytes && read >= 1944) {
    const float rate = Kova::loadSwappedFloat(header + 1940, swap);
    facts.rate = std::isfinite(rate) && rate > 0.0f && rate <= 1000.0f ? rate : 0.0;
  }
  std::rewind(handle.get());
  if (readMetadataFromDpxFile(facts.snapshotFound, facts.snapshot, handle.get()).isError) facts.snapshotFound = false;
  return true;
}

// A sample size no decoder reads is named; other layouts of a known size
// are only unsupported.
ErrorValue DpxClipReader::undecodable(const FrameFacts& facts) {
  for (int known : {1, 8, 10, 16})
    if (facts.bitSize == known) return ErrorValue("Unsupported image format.");
  return ErrorValue("%d-bit DPX is not supported.", facts.bitSize);
}

// A first frame that cannot be read leaves everything unknown: the clip
// still opens, and the frame reports its own failure when it is read. A
// file that is no DPX at all, or whose pixels no decoder reads, is refused.
void DpxClipReader::open(const std::string& path) {
  beginOpen(path);
  mInfo.frameCount = getSequenceLength(path);
  if (mInfo.frameCount < 1) throw ErrorValue("No frames in %s", path.c_str());
  FrameFacts facts;
  if (!readFacts(frameFile(0), facts)) {
    confirmSignature(frameFile(0));
    confirmReadable(frameFile(0));
    mInfo.encoding.known = false;
    return;
  }
  if (!facts.decodable) throw undecodable(facts).append("Failed to read DPX file %s.", frameFile(0).c_str());
  mInfo.width = facts.width;
  mInfo.height = facts.height;
  mInfo.frameRate = facts.rate;
  mInfo.autoRate = facts.rate > 0.0 ? facts.rate : autoRateOf(0);
  readEncoding(facts);
}

// A frame that cannot be opened (gone, or not for this user to read)
// refuses the clip before it replaces the one on show.
void DpxClipReader::confirmReadable(const std::string& file) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!handle) throw ErrorValue("Could not open file '%s' (%s).", file.c_str(), std::strerror(errno));
}

// The colour gamma the maker's snapshot record gives the first frame; a
// frame without the record says nothing of its encoding.
void DpxClipReader::readEncoding(const FrameFacts& facts) {
  if (!facts.snapshotFound) {
    mInfo.encoding.known = false;
    return;
  }
  const KorinMetadataRecord& record = facts.snapshot;
  mInfo.keys = {{"com.kova.camera.look.name", recordText(record.lookName)},
                {"com.kova.camera.ExposureIndexAsa", recordText(record.exposureIndex)},
                {"com.kova.camera.WhiteBalanceKelvin", recordText(record.whiteBalance)},
                {"com.kova.camera.ColorGammaSxS", recordText(record.colorGamma)}};
  const std::string& gamma = mInfo.keys["com.kova.camera.ColorGammaSxS"];
  mInfo.encoding.rec709 = gamma == "REC-709";
  mInfo.encoding.logEncoded = gamma == "NACRE";
  mInfo.encoding.known = !gamma.empty();
}

// The frame's metadata is kept: playback asks for it right after the frame.
// The frame is decoded once, into the caller's rows when it offers them,
// else into its image; the file's start is read into the image's read
// memory, its pixels in bands.
void DpxClipReader::readFrame(int index, ClipImage& image) {
  checkIndex(index);
  mLastIndex = -1;
  OpenDpx dpx(presentFrameFile(index), &image.readMemory);
  dpx.op.setPartRunner(image.partRunner);
  MetaDatumMap meta;
  // RGBA rows before RGB ones, as the owner offers them.
  const bool rgba = bool(image.rgbaRows);
  const auto& offered = rgba ? image.rgbaRows : image.rgbRows;
  Kova::Trelo::ImgReadOpDpx::RgbRows rows;
  if (offered)
    rows = [&image, &offered](int32_t width, int32_t height) {
      uint16_t* place = offered(uint32_t(width), uint32_t(height));
      image.width = uint32_t(width);
      image.height = uint32_t(height);
      return place;
    };
  bool inRows = false;
  throwOnError(dpx.op.readFileIntoRows(meta, rows, image.rgb, 3, inRows, rgba ? 4 : 3));
  if (inRows) {
    image.layout = rgba ? ClipImage::Layout::kInRgbaRows : ClipImage::Layout::kInRgbRows;
  } else {
    image.layout = ClipImage::Layout::kRgb16;
    image.width = uint32_t(image.rgb.dx());
    image.height = uint32_t(image.rgb.dy());
  }
  mLastFrame = metadataOf(meta);
  mLastIndex = index;
}

ClipFrameMetadata DpxClipReader::frameMetadata(int index) {
  checkIndex(index);
  if (index == mLastIndex) return mLastFrame;
  OpenDpx dpx(presentFrameFile(index));
  MetaDatumMap meta;
  throwOnError(dpx.op.readHeader(meta));
  return metadataOf(meta);
}

ClipFrameMetadata DpxClipReader::metadataOf(const MetaDatumMap& meta) {
  ClipFrameMetadata frame;
  const MetaDatum& datum = meta.find("KovaFileHeaderV3");
  if (!datum.empty()) {
    const auto stored = datum.valueAs<boost::shared_ptr<KovaRawMeta::KovaFileHeaderV3>>();
    if (stored) {
      std::memcpy(frame.header.bytes, stored->bytes, KovaRawMeta::KovaFileHeaderV3::kSize);
      frame.hasHeader = true;
    }
  }
  double rate = 0.0;
  const MetaDatum& film = meta.find("ImageMetaData");
  if (!film.empty()) {
    const auto record = film.valueAs<boost::shared_ptr<ImageMetaData>>();
    const float value = record ? record->getFrameRate() : 0.0f;
    if (std::isfinite(value) && value > 0.0f && value <= 1000.0f) rate = value;
  }
  frame.autoRate = frameAutoRate(frame, rate);
  return frame;
}

}  // namespace Clips
