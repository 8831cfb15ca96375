/*
 * Puts the frame decoder behind an opaque handle and turns plain pointers and sizes into the
 * buffer chain and target it works on. Opening builds a box around a decoder, decode calls check
 * their arguments and pass on to proResDecodeFramePrivate, and closing frees both. The container
 * matrix is kept in the decoder, so it holds for later frames until it is set again. Reading a
 * frame's picture needs no handle, as it parses only the headers.
 */
#include <new>

#include "prores/ProResDecoder.h"
#include "prores/ProResFrameDecoder.h"
#include "prores/ProResFrameHeader.h"

struct ProResDecoderBox {
  ProResDecoder* decoder;
};

namespace {

constexpr int32_t kMaxWorkers = 64;

constexpr int64_t kPictureHeaderBytes = 8;
constexpr int64_t kSliceIndexEntryBytes = 2;
constexpr int64_t kMostMacroblocksPerSlice = 8;

// Rounds up, so 1080 lines give 68 macroblocks. The sum is widened first so that a large size
// cannot overflow.
int64_t macroblocks(int32_t pixels) { return (int64_t(pixels) + 15) / 16; }

// Maps to the index of kModes in the frame decoder. A downscale other than 1 or 2 decodes at full
// size.
int32_t modeOfDownscale(int32_t downscale) {
  if (downscale == 1) return 2;
  if (downscale == 2) return 6;
  return 1;
}

}  // namespace

ProResDecoderHandle proResOpenDecoder(int32_t threadCount, ProResStartHook startHook) {
  int32_t count = threadCount > 0 ? threadCount : proResActiveProcessorCount();
  if (count > kMaxWorkers) count = kMaxWorkers;
  auto* box = new (std::nothrow) ProResDecoderBox{nullptr};
  if (box == nullptr) return nullptr;
  box->decoder = proResCreateDecoder(count, startHook);
  if (box->decoder == nullptr) {
    delete box;
    return nullptr;
  }
  return box;
}

int32_t proResDecodeFrame(ProResDecoderHandle handle, const void* data, int32_t size,
                          const ProResPixelBuffer* destination, int32_t downscale, uint8_t discardAlpha) {
  if (handle == nullptr || handle->decoder == nullptr || data == nullptr || destination == nullptr)
    return kProResNullArgument;
  // A size of 0 or less holds no frame (widened, a negative size would pass
  // every length check and let the parser read past the caller's bytes).
  if (size <= 0) return kProResMalformedFrame;
  // The caller's buffer becomes a chain of one node, which is not copied and must stay valid for
  // the call.
  const ProResBufferChain chain{static_cast<const uint8_t*>(data), uint64_t(size), nullptr};
  const ProResDecodeTarget target{static_cast<uint8_t*>(destination->base), destination->rowBytes,
                                  destination->pixelFormat, destination->width, destination->height};
  return proResDecodeFramePrivate(handle->decoder, chain, target, modeOfDownscale(downscale), discardAlpha, nullptr);
}

void proResSetContainerMatrix(ProResDecoderHandle handle, int32_t matrixCoefficients) {
  if (handle == nullptr || handle->decoder == nullptr) return;
  // Stored unchecked: a code that names no supported matrix is passed over when a frame is
  // decoded.
  handle->decoder->containerMatrix = matrixCoefficients;
}

void proResCloseDecoder(ProResDecoderHandle handle) {
  if (handle == nullptr) return;
  proResDestroyDecoder(handle->decoder);
  handle->decoder = nullptr;
  delete handle;
}

bool proResReadFramePicture(const void* data, int32_t size, ProResFramePicture* picture) {
  if (data == nullptr || picture == nullptr || size <= 0) return false;
  const ProResBufferChain chain{static_cast<const uint8_t*>(data), uint64_t(size), nullptr};
  if (proResCheckFrameSize(chain) == 0) return false;
  // A frame that is not compact has 8 bytes ahead of its frame header.
  const uint64_t headerOffset = proResIsCompactFrame(chain) ? 0 : 8;
  ProResFrameHeader header;
  const int32_t headerSize = proResParseFrameHeader(proResChainCursorAt(chain, headerOffset), &header);
  if (headerSize == 0) return false;
  // An interlaced frame holds two pictures, each with its own header and
  // slice rows; their rows together are at least the frame's.
  const int64_t pictures = header.interlaceMode != 0 ? 2 : 1;
  // Rounded up: a width of 1920 has 120 macroblocks and so 15 slices in a row.
  const int64_t slicesPerRow = (macroblocks(header.width) + kMostMacroblocksPerSlice - 1) / kMostMacroblocksPerSlice;
  const int64_t slices = slicesPerRow * macroblocks(header.height);
  picture->width = header.width;
  picture->height = header.height;
  // For a progressive 1920x1080 frame, 15 slices in 68 rows make 1020 index entries, so 2040 bytes
  // are added to the headers.
  picture->leastFrameBytes =
      int64_t(headerOffset) + headerSize + pictures * kPictureHeaderBytes + slices * kSliceIndexEntryBytes;
  return true;
}
