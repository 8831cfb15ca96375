#include "clips/reader/DpxClipReader.h"

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/ErrorValue.h"
#include "fileio/ImageInfo.h"
#include "fileio/ImgReadOpDpx.h"
#include "fileio/SequenceFileName.h"
#include "metadata/ImageMetaData.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/MetaDatumMap.h"
#include "metadata/RawHeaderReaders.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"

namespace Clips {

namespace {

constexpr int kProjectRateOffset = 420;
constexpr uint32_t kUnsetWord = 0xFFFFFFFFu;

void throwOnError(const ErrorValue& result) {
  if (result.isError) throw result;
}

// The read operation is closed however the read ends; its close result says
// nothing the caller could use.
class OpenDpx {
 public:
  explicit OpenDpx(const std::string& fileName) : op(fileName) { throwOnError(op.open()); }
  ~OpenDpx() { op.close(); }
  OpenDpx(const OpenDpx&) = delete;
  OpenDpx& operator=(const OpenDpx&) = delete;

  Kova::Trelo::ImgReadOpDpx op;
};

bool copyCameraHeader(const MetaDatumMap& meta, KovaRawMeta::KovaFileHeaderV3& header) {
  const MetaDatum& datum = meta.find("KovaFileHeaderV3");
  if (datum.empty()) return false;
  const auto stored = datum.valueAs<boost::shared_ptr<KovaRawMeta::KovaFileHeaderV3>>();
  if (!stored) return false;
  std::memcpy(header.bytes, stored->bytes, KovaRawMeta::KovaFileHeaderV3::kSize);
  return true;
}

// The DPX header's frame rate, 0 when the field is unset or not a rate.
double dpxFrameRate(const MetaDatumMap& meta) {
  const MetaDatum& datum = meta.find("ImageMetaData");
  if (datum.empty()) return 0.0;
  const auto record = datum.valueAs<boost::shared_ptr<ImageMetaData>>();
  if (!record) return 0.0;
  const float rate = record->getFrameRate();
  return std::isfinite(rate) && rate > 0.0f && rate <= 1000.0f ? rate : 0.0;
}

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

void DpxClipReader::open(const std::string& path) {
  mPath = path;
  mInfo = ClipInfo();
  mInfo.format = formatName();
  mInfo.frameCount = getSequenceLength(path);
  if (mInfo.frameCount < 1) throw ErrorValue("No frames in %s", path.c_str());
  readFirstHeader();
  readEncoding();
}

// A DPX frame whose header cannot be read leaves the size unknown: the clip
// still opens, and the frame reports its own failure when it is read. A file
// that is no DPX at all is refused.
void DpxClipReader::readFirstHeader() {
  MetaDatumMap meta;
  try {
    const Kova::Trelo::ImageInfo size = readFile(0, meta, nullptr);
    mInfo.width = uint32_t(std::max(size.width, 0));
    mInfo.height = uint32_t(std::max(size.height, 0));
  } catch (const ErrorValue&) {
    confirmSignature(frameFile(0));
    return;
  }
  ClipFrameMetadata first;
  first.hasHeader = copyCameraHeader(meta, first.header);
  mInfo.hasCameraHeader = first.hasHeader;
  mInfo.cameraHeader = first.header;
  mInfo.frameRate = dpxFrameRate(meta);
  mInfo.autoRate = frameAutoRate(first, mInfo.frameRate);
}

// The colour gamma the maker's metadata record gives the first frame; a
// frame without the record says nothing of its encoding.
void DpxClipReader::readEncoding() {
  const std::string file = frameFile(0);
  bool found = false;
  KorinMetadataRecord record{};
  std::error_code ignored;
  if (std::filesystem::is_regular_file(file, ignored)) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (handle && readMetadataFromDpxFile(found, record, handle.get()).isError) found = false;
  }
  if (!found) {
    mInfo.encoding.known = false;
    return;
  }
  mInfo.keys = {{"com.kova.camera.look.name", recordText(record.lookName)},
                {"com.kova.camera.ExposureIndexAsa", recordText(record.exposureIndex)},
                {"com.kova.camera.WhiteBalanceKelvin", recordText(record.whiteBalance)},
                {"com.kova.camera.ColorGammaSxS", recordText(record.colorGamma)}};
  const std::string& gamma = mInfo.keys["com.kova.camera.ColorGammaSxS"];
  mInfo.encoding.rec709 = gamma == "REC-709";
  mInfo.encoding.logEncoded = gamma == "NACRE";
  mInfo.encoding.known = !gamma.empty();
}

Kova::Trelo::ImageInfo DpxClipReader::readFile(int index, MetaDatumMap& meta,
                                                Tobel::img<unsigned short>* image) const {
  OpenDpx dpx(frameFile(index));
  if (!image) {
    throwOnError(dpx.op.readHeader(meta));
    return dpx.op.getImageInfo(false);
  }
  throwOnError(dpx.op.readFile(meta, false));
  const Kova::Trelo::ImageInfo size = dpx.op.getImageInfo(false);
  Kova::Memory::StandardMemAllocator allocator;
  image->adjust(3, size.height, size.width, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  throwOnError(dpx.op.readImageToImage(meta, *image));
  return size;
}

void DpxClipReader::readFrame(int index, ClipImage& image) {
  checkIndex(index);
  MetaDatumMap meta;
  readFile(index, meta, &image.rgb);
  image.layout = ClipImage::Layout::kRgb16;
  image.width = uint32_t(image.rgb.dx());
  image.height = uint32_t(image.rgb.dy());
}

ClipFrameMetadata DpxClipReader::frameMetadata(int index) {
  checkIndex(index);
  MetaDatumMap meta;
  OpenDpx dpx(frameFile(index));
  throwOnError(dpx.op.readHeader(meta));
  ClipFrameMetadata frame;
  frame.hasHeader = copyCameraHeader(meta, frame.header);
  frame.autoRate = frameAutoRate(frame, dpxFrameRate(meta));
  return frame;
}

}  // namespace Clips
