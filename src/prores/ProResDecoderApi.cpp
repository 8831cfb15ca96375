#include <new>

#include "prores/ProResDecoder.h"
#include "prores/ProResFrameDecoder.h"

struct ProResDecoderBox {
  ProResDecoder* decoder;
};

namespace {

constexpr int32_t kMaxWorkers = 64;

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
  const ProResBufferChain chain{static_cast<const uint8_t*>(data), uint64_t(size), nullptr};
  const ProResDecodeTarget target{static_cast<uint8_t*>(destination->base), destination->rowBytes,
                                  destination->pixelFormat, destination->width, destination->height};
  return proResDecodeFramePrivate(handle->decoder, chain, target, modeOfDownscale(downscale), discardAlpha, nullptr);
}

void proResSetContainerMatrix(ProResDecoderHandle handle, int32_t matrixCoefficients) {
  if (handle == nullptr || handle->decoder == nullptr) return;
  handle->decoder->containerMatrix = matrixCoefficients;
}

void proResCloseDecoder(ProResDecoderHandle handle) {
  if (handle == nullptr) return;
  proResDestroyDecoder(handle->decoder);
  handle->decoder = nullptr;
  delete handle;
}
