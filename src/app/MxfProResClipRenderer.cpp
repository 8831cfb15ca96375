#include "app/MxfProResClipRenderer.h"

#include <GL/glew.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "app/DecodedFrameSize.h"
#include "base/ErrorValue.h"
#include "clips/containers/MxfContainer.h"
#include "guicomponents/image/Image.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/KovaRawHeader.h"
#include "prores/ProResDecoder.h"

namespace {

constexpr int32_t kProResEssence = 4;
constexpr uint32_t kB64a = proResFourCC("b64a");

uint16_t bigEndian16(const uint8_t* bytes) { return uint16_t(bytes[0] << 8 | bytes[1]); }

// Stored MXF sizes of other tools are padded to whole macroblocks; the
// picture's own frame header holds its true size.
void pictureSize(const std::vector<uint8_t>& data, uint32_t size, uint32_t& width, uint32_t& height) {
  if (size < 20 || std::memcmp(data.data() + 4, "icpf", 4) != 0) return;
  const uint32_t pictureWidth = bigEndian16(data.data() + 16);
  const uint32_t pictureHeight = bigEndian16(data.data() + 18);
  if (pictureWidth && pictureWidth < width) width = pictureWidth;
  if (pictureHeight && pictureHeight < height) height = pictureHeight;
}

}  // namespace

void MxfProResClipRenderer::DecoderCloser::operator()(ProResDecoderBox* decoder) const { proResCloseDecoder(decoder); }

MxfProResClipRenderer::MxfProResClipRenderer(ThreadPool* threadPool) : mThreadPool(threadPool) {}

MxfProResClipRenderer::~MxfProResClipRenderer() = default;

void MxfProResClipRenderer::open(const std::string& path) {
  mContainer.reset();
  mContainer = std::make_unique<KovaFileIO::MxfContainer>(path, nullptr);
  std::error_code error;
  mFileSize = std::filesystem::file_size(path, error);
  if (error) mFileSize = std::numeric_limits<uint64_t>::max();
}

KovaFileIO::MxfContainer& MxfProResClipRenderer::getContainer() {
  if (!mContainer) throw ErrorValue("frameCount(): Please open container first");
  return *mContainer;
}

void MxfProResClipRenderer::renderFrame(int frame, KovaRawHeader& header, GuiComponents::Image& target) {
  if (!mContainer) throw ErrorValue("renderFrame(): Please open container first");
  if (mContainer->getEssenceType() != kProResEssence)
    throw ErrorValue("We only know how to decode ProRes data from mxf files");
  if (frame < 0) throw ErrorValue("Frame %d of %s does not exist", frame, mContainer->getFileName().c_str());
  readCameraHeader(uint64_t(frame), header);
  if (!mDecoder) {
    mDecoder.reset(proResOpenDecoder(0, nullptr));
    if (!mDecoder) throw ErrorValue("Couldn't open ProRes decoder");
  }
  // The clip's colour label serves frames whose own header names no matrix.
  proResSetContainerMatrix(mDecoder.get(), mContainer->getMatrixCoefficients());
  const uint32_t size = readPicture(uint64_t(frame));
  uint32_t first = 0, height = 0, width = 0;
  mContainer->getDimensions(first, height, width);
  pictureSize(mCompressed, size, width, height);
  const uint32_t rowBytes = decode(frame, size, width, height);
  target.copyDataFrom(mDecoded.data(), int(width), int(height), rowBytes);
  // The frame leaves this thread's context complete, for the viewer's.
  glFinish();
}

void MxfProResClipRenderer::readCameraHeader(uint64_t frame, KovaRawHeader& header) {
  KovaRawMeta::KovaFileHeaderV3 read{};
  // MXF of other tools carries no camera header: it shows as a DPX without
  // the maker's chunk does, with an all-zero header.
  if (mContainer->hasCameraMetadata()) mContainer->readFrameHeader(frame, read.bytes);
  KovaRawMeta::copyFileHeader(header.fileHeader(), read);
}

uint32_t MxfProResClipRenderer::readPicture(uint64_t frame) {
  const uint64_t size = mContainer->getFrameSize(frame);
  // The decoder takes a 32-bit size, and no frame is larger than its file.
  if (size == 0 || size > uint64_t(std::numeric_limits<int32_t>::max()) || size > mFileSize)
    throw ErrorValue("Frame %llu of %s has an impossible size of %llu bytes", static_cast<unsigned long long>(frame),
                     mContainer->getFileName().c_str(), static_cast<unsigned long long>(size));
  if (mCompressed.size() < size) mCompressed.resize(size);
  mContainer->readFrameData(frame, mCompressed.data(), int64_t(mCompressed.size()));
  return uint32_t(size);
}

uint32_t MxfProResClipRenderer::decode(int frame, uint32_t size, uint32_t width, uint32_t height) {
  // The decoder writes whole macroblocks: rows of a width no multiple of 16
  // need room for the padding.
  const uint64_t rowBytes = width <= LMR::kMaxFrameSide ? uint64_t(proResBytesPerRow(int32_t(width), kB64a, 0)) : 0;
  const uint64_t needed = LMR::decodedFrameBytes(width, height, rowBytes);
  if (mDecoded.size() < needed) mDecoded.resize(needed);
  const ProResPixelBuffer pixels{mDecoded.data(), int32_t(rowBytes), kB64a, int32_t(width), int32_t(height)};
  const int32_t status = proResDecodeFrame(mDecoder.get(), mCompressed.data(), int32_t(size), &pixels, 0, 0);
  if (status < 0)
    throw ErrorValue("Error decoding ProRes frame %d of %s: %d", frame, mContainer->getFileName().c_str(), int(status));
  return uint32_t(rowBytes);
}
