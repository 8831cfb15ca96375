#include "clips/reader/MxfClipReader.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <limits>

#include "base/ErrorValue.h"
#include "clips/containers/MxfContainer.h"
#include "clips/mxf/KovaMxfDictionary.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "clips/reader/DecodedFrameSize.h"
#include "clips/reader/ProResOfferedRows.h"
#include "prores/ProResDecoder.h"

namespace Clips {

namespace {

constexpr int32_t kProResEssence = 4;
constexpr uint32_t kB64a = proResFourCC("b64a");
// MXF allows a run-in of up to 64 KiB before the header partition.
constexpr size_t kMaxRunIn = 65536;
// Every edit unit holds at least a KLV key with its length and a ProRes
// frame header: a clip claiming more frames than its file could hold gets no
// time code lists rather than billions of texts.
constexpr uint64_t kLeastFrameBytes = 64;
// Time code counts at most this many frames a second.
constexpr uint32_t kMostTimecodeBase = 1000;

}  // namespace

void MxfClipReader::DecoderCloser::operator()(ProResDecoderBox* decoder) const { proResCloseDecoder(decoder); }

MxfClipReader::MxfClipReader() = default;

MxfClipReader::~MxfClipReader() = default;

bool MxfClipReader::validSignature(const unsigned char* bytes, size_t size) const {
  const size_t end = std::min(size, kMaxRunIn);
  // Every MXF key begins with the same four bytes of the SMPTE universal label.
  const uint8_t* label = kovamxf_ul(KOVAMXF_UL_HEADER_PARTITION_PACK)->key;
  return end >= 4 && std::search(bytes, bytes + end, label, label + 4) != bytes + end;
}

KovaFileIO::MxfContainer& MxfClipReader::container() {
  if (!mContainer) throw ErrorValue("No MXF clip is open");
  return *mContainer;
}

void MxfClipReader::open(const std::string& path) {
  beginOpen(path);
  mContainer.reset();
  mCompressedIndex = -1;
  mContainer = std::make_unique<KovaFileIO::MxfContainer>(path, nullptr);
  std::error_code error;
  mFileSize = std::filesystem::file_size(path, error);
  if (error) mFileSize = std::numeric_limits<uint64_t>::max();
  uint32_t planes = 1;
  mContainer->getDimensions(planes, mInfo.height, mInfo.width);
  mInfo.frameCount = int(std::min<uint64_t>(mContainer->getDuration(), INT_MAX));
  mInfo.frameRate = mContainer->getFrameRate();
  mInfo.recordedLook = mContainer->getClipMetadataItems();
  mInfo.recordedLookBlock = mContainer->getImportLookBlock();
  if (mInfo.frameCount > 0) {
    readFirstHeader();
    readFirstPictureSize();
  }
  mInfo.encoding = mxfEncodingFromHeader(mInfo.cameraHeader);
  readTimecodes();
}

// Drop-frame numbering exists only at multiples of 30 frames a second.
void MxfClipReader::readTimecodes() {
  KovaFileIO::MxfContainer::StartTimecode start;
  try {
    start = mContainer->getStartTimecode();
  } catch (const ErrorValue&) {
    return;
  }
  if (start.base == 0 || start.base > kMostTimecodeBase || uint64_t(mInfo.frameCount) > mFileSize / kLeastFrameBytes)
    return;
  const int fps = int(start.base);
  const bool drop = start.dropFrame && fps % 30 == 0;
  const uint64_t perDay = uint64_t(fps) * 86400;
  const QuicktimeUtil::TimecodeFields first =
      QuicktimeUtil::framesToTimecodeFields(fps, uint32_t(start.frames % perDay), drop);
  QuicktimeUtil::appendTimecodes(mInfo.relativeTimecodes, fps * 1000, QuicktimeUtil::TimecodeFields{}, mInfo.frameCount,
                                 drop);
  QuicktimeUtil::appendTimecodes(mInfo.absoluteTimecodes, fps * 1000, first, mInfo.frameCount, drop);
}

// A camera header that cannot be read leaves the encoding unknown (the user
// gets the log notice); each frame then reports its own failure.
void MxfClipReader::readFirstHeader() {
  try {
    const ClipFrameMetadata first = frameMetadata(0);
    mInfo.hasCameraHeader = first.hasHeader;
    mInfo.cameraHeader = first.header;
    mInfo.autoRate = first.autoRate;
  } catch (const ErrorValue&) {
    mInfo.hasCameraHeader = false;
    mInfo.cameraHeader = KovaRawMeta::KovaFileHeaderV3{};
  }
}

ClipFrameMetadata MxfClipReader::frameMetadata(int index) {
  checkIndex(index);
  ClipFrameMetadata frame;
  // MXF of other tools carries no camera header: it shows as a DPX without
  // the maker's chunk does, with an all-zero header.
  frame.hasHeader = container().hasCameraMetadata();
  if (frame.hasHeader) mContainer->readFrameHeader(uint64_t(index), frame.header.bytes);
  frame.autoRate = autoRateOf(frame.header.u32(kProjectRateOffset));
  return frame;
}

uint32_t MxfClipReader::readPicture(int index) {
  if (index == mCompressedIndex) return mCompressedSize;
  mCompressedIndex = -1;
  const uint64_t size = container().getFrameSize(uint64_t(index));
  // The decoder takes a 32-bit size, and no frame is larger than its file.
  if (size == 0 || size > uint64_t(std::numeric_limits<int32_t>::max()) || size > mFileSize)
    throw ErrorValue("Frame %d of %s has an impossible size of %llu bytes", index, mPath.c_str(),
                     static_cast<unsigned long long>(size));
  growFrameBytes(mCompressed, size, mPath, index);
  mContainer->readFrameData(uint64_t(index), mCompressed.data(), int64_t(mCompressed.size()));
  mCompressedIndex = index;
  mCompressedSize = uint32_t(size);
  return mCompressedSize;
}

FrameSize MxfClipReader::pictureSize(int index, uint32_t size) {
  FrameSize stored;
  uint32_t planes = 1;
  mContainer->getDimensions(planes, stored.height, stored.width);
  return proResFrameSize(mPath, index, stored, mCompressed.data(), size);
}

void MxfClipReader::readFirstPictureSize() {
  const uint32_t size = readPicture(0);
  try {
    const FrameSize own = pictureSize(0, size);
    mInfo.width = own.width;
    mInfo.height = own.height;
  } catch (const ErrorValue&) {
  }
}

void MxfClipReader::decodeInto(int index, uint32_t size, const ProResPixelBuffer& pixels) {
  const int32_t status = proResDecodeFrame(mDecoder.get(), mCompressed.data(), int32_t(size), &pixels, 0, 0);
  if (status < 0)
    throw ErrorValue("Error decoding ProRes frame %d of %s: %s", index, mPath.c_str(), proResStatusText(status));
}

void MxfClipReader::readFrame(int index, ClipImage& image) {
  checkIndex(index);
  if (container().getEssenceType() != kProResEssence)
    throw ErrorValue("We only know how to decode ProRes data from mxf files");
  if (!mDecoder) {
    mDecoder.reset(proResOpenDecoder(0, nullptr));
    if (!mDecoder) throw ErrorValue("Couldn't open ProRes decoder");
  }
  // The clip's colour label serves frames whose own header names no matrix;
  // the decoder outlives a reopen, so the label is set for every frame.
  proResSetContainerMatrix(mDecoder.get(), mContainer->getMatrixCoefficients());
  const uint32_t size = readPicture(index);
  const auto [width, height] = pictureSize(index, size);
  const uint64_t rowBytes = width <= kMaxFrameSide ? uint64_t(proResBytesPerRow(int32_t(width), kB64a, 0)) : 0;
  const uint64_t needed = decodedFrameBytes(width, height, rowBytes);
  if (decodeIntoOfferedRows(image, width, height,
                            [&](const ProResPixelBuffer& rows) { decodeInto(index, size, rows); }))
    return;
  // The decoder writes whole macroblocks: rows of a width no multiple of 16
  // need room for the padding.
  growFrameBytes(image.bytes, needed, mPath, index);
  decodeInto(index, size, {image.bytes.data(), int32_t(rowBytes), kB64a, int32_t(width), int32_t(height)});
  image.layout = ClipImage::Layout::kB64a;
  image.width = width;
  image.height = height;
  image.rowBytes = size_t(rowBytes);
}

}  // namespace Clips
