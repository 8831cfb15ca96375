/*
 * Turns one macroblock row of coded slices into output pixels. proResDecodeSlice first sets where
 * and how the job's slices store pixels and alpha, then passes them one after another to
 * proResReconstructSlice, which entropy-decodes coefficients into the worker's scratch, transforms
 * them into samples and calls the store kernel per macroblock; proResStoreRow finishes the row.
 * The slices share the context's scaled matrices and its coefficient area, which must be all zero
 * between them. proResReserveWorkerScratch must have run with large enough pitches before a job
 * uses the row or alpha buffer.
 */
#include "prores/ProResSliceDecoder.h"

#include <emmintrin.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "prores/ProResAlphaDecoder.h"
#include "prores/ProResBitReader.h"
#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResKernelSelection.h"
#include "prores/ProResSliceJob.h"
#include "prores/ProResStoreStage.h"

namespace {

// Sizes both the coefficient scratch and the sample array on the stack, so a slice of more than 8
// macroblocks of 12 blocks would overrun both.
constexpr int32_t kMaxSliceBlocks = 8 * 12;

// A zeroed 16-byte aligned buffer, so that nothing uninitialised ever reaches an output.
uint8_t* allocateZeroed(uint64_t bytes) {
  // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 112.
  void* memory = std::aligned_alloc(16, (bytes + 15) & ~uint64_t(15));
  if (memory != nullptr) std::memset(memory, 0, bytes);
  return static_cast<uint8_t*>(memory);
}

// Capacity is a pitch, not a byte count: the buffer holds 16 rows of it. The old contents are
// dropped, not copied, and the old buffer is freed only once the new one exists, so a failure
// leaves buffer and capacity as they were.
bool grow(uint8_t** buffer, uint32_t* capacity, uint32_t pitch) {
  if (pitch <= *capacity) return true;
  uint8_t* bigger = allocateZeroed(uint64_t(pitch) * 16);
  if (bigger == nullptr) return false;
  std::free(*buffer);
  *buffer = bigger;
  *capacity = pitch;
  return true;
}

void scaleMatrices(ProResScaledMatrices* matrices, const ProResPictureContext& picture, int32_t scale) {
  for (int32_t i = 0; i < 64; ++i) {
    // The product keeps its low 16 bits: 200 * 200 = 40000 is stored as -25536.
    matrices->luma[i] = int16_t(uint16_t(scale * picture.lumaMatrix[i]));
    matrices->chroma[i] = int16_t(uint16_t(scale * picture.chromaMatrix[i]));
  }
  matrices->scale = scale;
}

// The slice's bytes in one piece: in place, or gathered when they cross chain nodes.
class SliceBytes {
 public:
  explicit SliceBytes(const ProResSlice& slice) {
    if (slice.position.count >= slice.codedSize) {
      bytes = slice.position.data;
      return;
    }
    // A failed allocation leaves data() null, which proResReconstructSlice treats like an
    // unreadable header.
    gathered = new (std::nothrow) uint8_t[slice.codedSize];
    if (gathered != nullptr) proResChainCopy(slice.position, slice.codedSize, gathered);
    bytes = gathered;
  }
  ~SliceBytes() { delete[] gathered; }
  SliceBytes(const SliceBytes&) = delete;
  SliceBytes& operator=(const SliceBytes&) = delete;
  const uint8_t* data() const { return bytes; }

 private:
  const uint8_t* bytes = nullptr;
  uint8_t* gathered = nullptr;
};

void decodeComponent(const uint8_t* bytes, int32_t size, int16_t* out, int32_t log2Blocks, int32_t log2Stride,
                     const ProResPictureContext& picture) {
  ProResBitReader reader;
  proResBitReaderInit(&reader, bytes, uint64_t(size));
  proResDecodeCoefficients(&reader, out, log2Blocks, picture.coefficientsPerBlock, log2Stride, picture.scanTable);
}

}  // namespace

ProResWorkerContext* proResCreateWorkerContext() {
  void* memory = std::aligned_alloc(64, sizeof(ProResWorkerContext));
  if (memory == nullptr) return nullptr;
  // Value-initialisation leaves the row and alpha buffers null with capacity 0, so the first
  // reserve allocates them.
  auto* context = new (memory) ProResWorkerContext{};
  context->matrices = static_cast<ProResScaledMatrices*>(std::aligned_alloc(16, sizeof(ProResScaledMatrices)));
  if (context->matrices == nullptr) {
    std::free(memory);
    return nullptr;
  }
  context->matrices->scale = 0;
  context->coefficients = reinterpret_cast<int16_t*>(allocateZeroed(sizeof(int16_t) * kMaxSliceBlocks * 64));
  if (context->coefficients == nullptr) {
    std::free(context->matrices);
    std::free(memory);
    return nullptr;
  }
  return context;
}

void proResReleaseWorkerContext(ProResWorkerContext* context) {
  if (context == nullptr) return;
  std::free(context->rowBuffer);
  std::free(context->alphaBuffer);
  std::free(context->matrices);
  std::free(context->coefficients);
  std::free(context);
}

bool proResReserveWorkerScratch(ProResWorkerContext* context, uint32_t rowPitch, uint32_t alphaPitch) {
  return grow(&context->rowBuffer, &context->rowCapacity, rowPitch) &&
         grow(&context->alphaBuffer, &context->alphaCapacity, alphaPitch);
}

bool proResReconstructSlice(ProResWorkerContext* context, ProResSlice* slice) {
  ProResScaledMatrices* matrices = context->matrices;
  const ProResPictureContext& picture = *slice->picture;
  const ProResKernelSelection& selection = *picture.kernelSelection;
  const ProResAlphaDecoder& alphaDecoder = *picture.alphaDecoder;
  // Log2 of the values in a block: 6 for 8 x 8, 4 when both shifts are 1 and a block is 4 x 4.
  const int32_t a = 6 - picture.hshift - picture.vshift;
  const int32_t blockValues = 1 << a;
  const int32_t m = slice->macroblocks;
  const int32_t q = picture.blocksPerMacroblock;
  // Zero on entry: the decode writes only the coefficients it reads.
  int16_t* coefficients = context->coefficients;
  alignas(16) int16_t samples[kMaxSliceBlocks * 64];
  int16_t* lumaArea = coefficients;
  // Chroma follows the slice's luma blocks: with 8 macroblocks at full size it starts at value 4 *
  // 8 * 64 = 2048.
  int16_t* chromaArea = coefficients + 4 * m * blockValues;

  const SliceBytes bytes(*slice);
  ProResSliceHeader header{};
  const bool valid = bytes.data() != nullptr &&
                     proResParseSliceHeader(bytes.data(), slice->codedSize, alphaDecoder.alphaType != 0, &header) != 0;
  // Without coded alpha a readable slice counts as opaque; with it the alpha routine decides
  // below.
  bool result = valid && alphaDecoder.alphaType == 0;
  if (valid) {
    if (header.quantScale != matrices->scale) scaleMatrices(matrices, picture, header.quantScale);
    // Trailing zeros give the log2 of a power of two: 8 macroblocks have 32 luma blocks, hence 5,
    // and with q = 8 there are 16 blocks each of Cb and Cr, hence 4.
    const int32_t log2Luma = std::countr_zero(uint32_t(4 * m));
    const int32_t log2Chroma = std::countr_zero(uint32_t((q - 4) * m / 2));
    const uint8_t* luma = bytes.data() + header.headerSize;
    const uint8_t* cb = luma + header.lumaSize;
    const uint8_t* cr = cb + header.cbSize;
    decodeComponent(luma, header.lumaSize, lumaArea, log2Luma, a, picture);
    // The doubled stride interleaves the chroma: Cb fills the even blocks and Cr, starting one
    // block later, the odd ones.
    decodeComponent(cb, header.cbSize, chromaArea, log2Chroma, a + 1, picture);
    decodeComponent(cr, header.crSize, chromaArea + blockValues, log2Chroma, a + 1, picture);
    if (slice->alpha != nullptr) {
      ProResBitReader reader;
      proResBitReaderInit(&reader, cr + header.crSize, uint64_t(header.alphaSize));
      result = alphaDecoder.routine(&reader, slice->alpha, slice->alphaPitch, 16 * m, slice->rows << picture.vshift);
    }
  } else if (slice->alpha != nullptr) {
    // An unreadable slice gets opaque alpha to go with its grey samples, yet result stays false.
    alphaDecoder.fillOpaque(slice->alpha, slice->alphaPitch, 16 * m, slice->rows << picture.vshift);
  }

  const int32_t macroblockValues = q * blockValues;
  if (valid && picture.pairTransform != nullptr) {
    // Luma blocks 0-1 and 2-3 and the chroma blocks in pairs lie side by side
    // in both areas; the pair routine also clears their coefficients.
    for (int32_t k = 0; k < m; ++k) {
      int16_t* out = samples + k * macroblockValues;
      for (int32_t i = 0; i < 4; i += 2)
        picture.pairTransform(lumaArea + (4 * k + i) * 64, out + i * 64, picture.storeDepth, matrices->luma);
      for (int32_t i = 0; i < q - 4; i += 2)
        picture.pairTransform(chromaArea + ((q - 4) * k + i) * 64, out + (4 + i) * 64, picture.storeDepth,
                              matrices->chroma);
    }
  } else if (valid) {
    for (int32_t k = 0; k < m; ++k) {
      int16_t* out = samples + k * macroblockValues;
      for (int32_t i = 0; i < 4; ++i)
        picture.inverseTransform(lumaArea + (4 * k + i) * blockValues, out + i * blockValues, picture.storeDepth,
                                 matrices->luma);
      for (int32_t i = 0; i < q - 4; ++i)
        picture.inverseTransform(chromaArea + ((q - 4) * k + i) * blockValues, out + (4 + i) * blockValues,
                                 picture.storeDepth, matrices->chroma);
    }
    // inverseTransform takes const coefficients and leaves them in place, so the area is zeroed
    // here for the next slice.
    std::memset(coefficients, 0, sizeof(int16_t) * size_t(q * m * blockValues));
  } else {
    // A slice that cannot be read is stored as zero samples: mid-grey.
    std::memset(samples, 0, sizeof(int16_t) * size_t(m * macroblockValues));
  }
  const int32_t alphaStep = 16 * alphaDecoder.bytesPerSample;
  for (int32_t k = 0; k < m; ++k)
    slice->kernel(slice->destination + k * selection.bytesPer16Pixels, samples + k * macroblockValues,
                  slice->destinationPitch, slice->rows, slice->alpha != nullptr ? slice->alpha + k * alphaStep : nullptr,
                  slice->alphaPitch, picture.colourMatrix);
  return result;
}

void proResDecodeSlice(ProResWorkerContext* context, ProResSliceJob* job) {
  const int32_t rows = job->slices[0].rows;
  if (rows == 0) return;
  const ProResPictureContext& picture = *job->slices[0].picture;
  const ProResKernelSelection& selection = *picture.kernelSelection;
  const ProResAlphaDecoder& alphaDecoder = *picture.alphaDecoder;
  const int32_t bpm = selection.bytesPer16Pixels;
  uint8_t* start = job->destination;
  int32_t pitch = picture.rowStride;
  if (!selection.directStore) {
    // The driver reserved the row buffer for this frame before any job ran.
    context->rowPitch = uint32_t(job->macroblocksPerRow * bpm);
    start = context->rowBuffer;
    pitch = int32_t(context->rowPitch);
  }
  // Macroblocks start at multiples of bpm and rows at multiples of pitch, so all three values must
  // divide by 16 for kernelB; with bpm 40 the second macroblock would start off a 16-byte
  // boundary.
  const bool aligned = (reinterpret_cast<uintptr_t>(start) % 16) == 0 && pitch % 16 == 0 && bpm % 16 == 0;
  const ProResStoreKernel kernel = aligned ? selection.kernelB : selection.kernelA;

  const int32_t alphaStep = alphaDecoder.bytesPerSample * 16;
  context->alphaPitch = 0;
  // Direct stores use alpha slice by slice, so a width of eight macroblocks is enough; otherwise a
  // whole row is kept for the store stage.
  if (alphaDecoder.routine != nullptr)
    context->alphaPitch = uint32_t(selection.directStore ? alphaStep * 8 : alphaStep * job->macroblocksPerRow);
  uint8_t* destination = start;
  uint8_t* alpha = context->alphaBuffer;
  for (int32_t i = 0; i < job->sliceCount; ++i) {
    ProResSlice& slice = job->slices[i];
    slice.kernel = kernel;
    slice.destination = destination;
    slice.destinationPitch = pitch;
    destination += slice.macroblocks * bpm;
    slice.alpha = nullptr;
    slice.alphaPitch = 0;
    if (alphaDecoder.routine != nullptr) {
      if (selection.directStore) {
        // The slices take turns in the same alpha memory: they are reconstructed one at a time,
        // and the kernels get the alpha before the next slice overwrites it.
        slice.alpha = context->alphaBuffer;
        slice.alphaPitch = slice.macroblocks * alphaStep;
      } else {
        slice.alpha = alpha;
        slice.alphaPitch = int32_t(context->alphaPitch);
        alpha += slice.macroblocks * alphaStep;
      }
    }
  }

  // The cache is keyed by scale alone, and the previous job may have had other weight matrices.
  context->matrices->scale = 0;
  bool opaque = true;
  // The call stands left of && so that the remaining slices are still decoded after one that is
  // not opaque.
  for (int32_t i = 0; i < job->sliceCount; ++i) opaque = proResReconstructSlice(context, &job->slices[i]) && opaque;
  job->fullyOpaque = opaque ? 1 : 0;
  // Streaming stores are weakly ordered; the fence puts them before later stores, such as those
  // that report the job done to other threads.
  if (selection.streamingStores) _mm_sfence();
  proResStoreRow(selection, context->rowBuffer, int32_t(context->rowPitch), context->alphaBuffer,
                 int32_t(context->alphaPitch), job->destination, picture.rowStride, picture.frameWidth >> picture.hshift,
                 rows, picture.colourMatrix);
}
