/*
 * Encodes one frame into a caller's buffer. proResEncoderCreate must run first, since
 * proResEncodeFrame needs its worker pool; proResEncodeFrame then checks the request, copies the
 * frame's settings into the encoder and codes one picture, or two fields in display order, through
 * proResEncodePicture. The pictures go in behind a gap left for the frame prefix and header, which
 * are filled in last because the frame size is known only then. The picture encoder is kept in the
 * encoder between frames, while the sizes, colour codes and alpha type are set anew for each
 * accepted frame.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "prores/ProResAlphaEncoder.h"
#include "prores/ProResBufferChain.h"
#include "prores/ProResByteOrder.h"
#include "prores/ProResEncoder.h"
#include "prores/ProResEncoderSlice.h"
#include "prores/ProResMacroblockReader.h"
#include "prores/ProResPictureEncoder.h"
#include "prores/ProResPixelFormat.h"
#include "prores/ProResProcessor.h"
#include "prores/ProResQuantMatrices.h"
#include "prores/ProResRowPreparation.h"
#include "prores/ProResThreadPool.h"

namespace {

constexpr int32_t kMaxEncodeWorkers = 64;
// The 20 fixed bytes and two 64-byte quantisation matrices: 20 + 64 + 64 = 148.
constexpr int32_t kFrameHeaderSize = 148;
constexpr int32_t kFramePrefix = 8;  // frame size and "icpf"
constexpr int32_t kMinimumPadding = 50;

// Returns null when either allocation fails, with nothing left allocated. The matrices start with
// profile -1, which acceptable() refuses for a frame, so fresh tables carry no usable profile.
ProResEncoderWorkerContext* createWorkerContext() {
  auto* context = new (std::nothrow) ProResEncoderWorkerContext{};
  if (context == nullptr) return nullptr;
  context->intermediate = {nullptr, 0, ProResFormat::kV216, 0, 0, 0, nullptr};
  // Memory from aligned_alloc has to go back through std::free, which releaseWorkerContext does;
  // the context itself comes from new and goes through delete.
  context->matrices = static_cast<ProResReciprocalMatrices*>(std::aligned_alloc(16, sizeof(ProResReciprocalMatrices)));
  if (context->matrices == nullptr) {
    delete context;
    return nullptr;
  }
  context->matrices->scale = 0;
  context->matrices->profile = -1;
  return context;
}

void releaseWorkerContext(ProResEncoderWorkerContext* context) {
  if (context == nullptr) return;
  std::free(context->matrices);
  std::free(context->intermediateBuffer);
  delete context;
}

// The pool handles contexts and jobs as void pointers, so these casts and the job size at the end
// must name the same types that the row jobs are submitted with.
const ProResPoolWork kEncoderWork{
    [] { return static_cast<void*>(createWorkerContext()); },
    [](void* context) { releaseWorkerContext(static_cast<ProResEncoderWorkerContext*>(context)); },
    [](void* context, void* job) {
      proResEncodeRowJob(static_cast<ProResEncoderWorkerContext*>(context), static_cast<ProResEncodeJob*>(job));
    },
    sizeof(ProResEncodeJob)};

// The encoder's pool: row jobs encoded on encoder contexts.
ProResThreadPool* proResCreateEncoderPool(int32_t count, const ProResStartHook* startHook) {
  return proResCreateWorkerPool(count, startHook, kEncoderWork);
}

// The unsigned cast folds the negative case into the upper bound: -1 becomes 4294967295 and is
// refused. Accepted sides fit the header's 16-bit fields.
bool outsideSize(int32_t side) { return side == 0 || uint32_t(side) > 65535; }

// Everything the encoder refuses before it writes a byte.
bool acceptable(const ProResEncodeSource& source, const ProResEncodeParams& params) {
  if (outsideSize(source.width) || outsideSize(source.height)) return false;
  if (params.profile < 0 || params.profile > 4) return false;
  if (params.interlaceMode < 0 || params.interlaceMode > 2) return false;
  // Each field of an interlaced frame needs a row.
  if (params.interlaceMode != 0 && source.height < 2) return false;
  if (params.chromaFormat != 2 && params.chromaFormat != 3) return false;
  const bool filter = source.filterChroma != 0 && params.chromaFormat == 2;
  // The reader table is the one list of supported formats, so a format and chroma pair without a
  // reader is refused here, before any work starts.
  if (proResSelectMacroblockReader(proResReaderFormat(source.pixelFormat, filter), params.chromaFormat) == nullptr)
    return false;
  // Rows shorter than the width's pixels would be read past the picture's last byte.
  const int64_t rowPixels = source.pixelFormat == ProResFormat::kV210
                                ? 16 * int64_t((source.width + 5) / 6)
                                : int64_t(source.width) * proResBytesPerPixel(source.pixelFormat);
  // For kV210, 6 pixels take 16 bytes: width 1920 needs 320 groups, 5120 bytes, and width 1921
  // needs 321, 5136 bytes. The 64-bit sums cannot overflow, and a negative stride is refused by
  // the same comparison.
  return source.rowBytes >= rowPixels;
}

// Keeps the codes 1, 6 and 9 and replaces others by picture height: code 2 becomes 1 at height
// 1080 and 6 at height 576.
int32_t headerMatrix(int32_t matrix, int32_t height) {
  if (matrix == 1 || matrix == 6 || matrix == 9) return matrix;
  return height >= 720 ? 1 : 6;
}



// An entry of 255 in the profile matrix is written as 63; other entries go out unchanged.
void writeMatrix(const uint8_t* matrix, uint8_t* out) {
  for (int i = 0; i < 64; ++i) out[i] = matrix[i] == 255 ? 63 : matrix[i];
}

}  // namespace

// Overwrites the whole struct without releasing anything, so it must not be run on an encoder that
// still owns a pool. Throws std::bad_alloc when the pool cannot be created.
void proResEncoderCreate(ProResEncoder* encoder, int32_t threadCount, ProResStartHook startHook) {
  std::memset(encoder, 0, sizeof *encoder);
  encoder->sliceHeaderSize = 6;
  // Zero or a negative count means one worker per active processor; both routes are then capped at
  // kMaxEncodeWorkers.
  int32_t count = threadCount > 0 ? threadCount : proResActiveProcessorCount();
  if (count > kMaxEncodeWorkers) count = kMaxEncodeWorkers;
  // Set before the pool is created, because the pool is given the address of this field and not
  // the caller's argument.
  encoder->startHook = startHook;
  encoder->pool = proResCreateEncoderPool(count, &encoder->startHook);
  if (encoder->pool == nullptr) throw std::bad_alloc();
  encoder->headerSize = kFrameHeaderSize;
  encoder->interlaceMode = -1;
  // Code 2 means unspecified in the usual video colour code tables; proResEncodeFrame replaces all
  // three codes.
  encoder->colourPrimaries = 2;
  encoder->transferCharacteristic = 2;
  encoder->matrixCoefficients = 2;
}

// The struct itself stays with the caller. Its pool pointer is null afterwards, so a later
// proResEncodeFrame returns kProResNullArgument.
void proResEncoderDestroy(ProResEncoder* encoder) {
  if (encoder == nullptr) return;
  proResDestroyThreadPool(encoder->pool);
  encoder->pool = nullptr;
  proResReleasePictureEncoder(encoder->pictureEncoder);
  encoder->pictureEncoder = nullptr;
}

// The codes must fit four bits and match the positions in kSourceFormats of the header parser.
// kYuvs shares code 1 with k2vuy, so it is read back as k2vuy; unlisted formats give 0.
int32_t proResSourceFormatCode(uint32_t pixelFormat) {
  using namespace ProResFormat;
  switch (pixelFormat) {
    case k2vuy:
    case kYuvs: return 1;
    case kV210: return 2;
    case kV216: return 3;
    case kR408: return 4;
    case kV408: return 5;
    case kR4fl: return 6;
    case kArgb: return 7;
    case kBgra: return 8;
    case kN302: return 9;
    case kB64a: return 10;
    case kR10k: return 11;
    case kL302: return 12;
    case kY408: return 13;
    case kY416: return 14;
    case kR210: return 15;
    default: return 0;
  }
}

int32_t proResWriteFrameHeader(const ProResEncoder* encoder, uint8_t* destination, int32_t profile) {
  uint8_t* out = destination;
  proResPutBig16(out, uint32_t(encoder->headerSize));
  out[2] = 0;
  // The parser refuses a value above 1 here. Only 4:2:2 without alpha is marked 0.
  out[3] = (encoder->chromaFormat == 2 && encoder->alphaChannelType == 0) ? 0 : 1;
  std::memcpy(out + 4, "kov0", 4);
  proResPutBig16(out + 8, uint32_t(encoder->width));
  proResPutBig16(out + 10, uint32_t(encoder->height));
  // Chroma format 2 with interlace mode 1 gives 0x80 | 0x04 = 0x84.
  out[12] = uint8_t(((encoder->chromaFormat & 3) << 6) | ((encoder->interlaceMode & 3) << 2));
  out[13] = uint8_t(((encoder->aspectRatio & 15) << 4) | (encoder->frameRateCode & 15));
  out[14] = uint8_t(encoder->colourPrimaries);
  out[15] = uint8_t(encoder->transferCharacteristic);
  out[16] = uint8_t(encoder->matrixCoefficients);
  out[17] = uint8_t((proResSourceFormatCode(encoder->sourceFormat) << 4) | (encoder->alphaChannelType & 15));
  out[18] = 0x00;
  // Both low bits are set, so the parser loads both matrices: luma at byte 20 and chroma at byte
  // 84. Clearing one would move the chroma matrix or drop it.
  out[19] = 0x03;
  writeMatrix(proResProfileLumaMatrix(profile), out + 20);
  writeMatrix(proResProfileChromaMatrix(profile), out + 84);
  return encoder->headerSize;
}

int32_t proResEncodeFrame(ProResEncoder* encoder, const ProResEncodeSource* source, const ProResEncodeParams* params,
                          uint8_t* output, int32_t capacity, int32_t* frameSize, uint8_t* alphaOpaque) {
  if (encoder == nullptr || encoder->pool == nullptr || source == nullptr || params == nullptr || output == nullptr)
    return kProResNullArgument;
  if (!acceptable(*source, *params)) return kProResEncodeBadParameters;
  const ProResAlphaEncoder alpha = proResSelectAlphaEncoder(params->encodeAlpha, source->pixelFormat);
  encoder->alphaChoice = &alpha;
  encoder->width = source->width;
  encoder->height = source->height;
  encoder->interlaceMode = params->interlaceMode;
  encoder->chromaFormat = params->chromaFormat;
  encoder->colourPrimaries = params->colourPrimaries;
  encoder->transferCharacteristic = params->transferCharacteristic;
  encoder->matrixCoefficients = headerMatrix(params->matrixCoefficients, source->height);
  encoder->sourceFormat = source->pixelFormat;
  encoder->alphaChannelType = alpha.alphaType;
  encoder->sliceHeaderSize = alpha.alphaType != 0 ? 8 : 6;

  // Starts at 148 + 8 = 156, leaving the front of the buffer for the prefix and header.
  int64_t pos = encoder->headerSize + kFramePrefix;
  // The index the slices are quantised with is the one their headers carry.
  const int32_t quantIndex = params->quantIndex < 1 ? 1 : (params->quantIndex > 224 ? 224 : params->quantIndex);
  // The padding ends the frame 2 bytes short of a multiple of 16, so the
  // frame fits the target exactly when its pictures end 2 bytes short of
  // the last such end that leaves room for the minimum padding.
  const int64_t pictureEnd = ((int64_t(params->targetBytes) - kMinimumPadding + 2) & ~int64_t(15)) - 2;
  // With targetBytes 100000 the pictures should end at 99950, so the target is 99950 - 156 = 99794
  // bytes. The 50 bytes of padding then bring the frame to exactly 100000. Two fields share the
  // target equally, 49897 bytes each.
  ProResPictureParams picture{params->rateControl, quantIndex, params->profile, pictureEnd - pos};
  if (params->interlaceMode != 0) picture.target /= 2;
  // Created with the first frame and reused by later ones; proResEncoderDestroy releases it.
  if (encoder->pictureEncoder == nullptr) encoder->pictureEncoder = proResCreatePictureEncoder(encoder);
  ProResPictureEncoder* pictures = encoder->pictureEncoder;
  if (pictures == nullptr) return kProResEncodeOutOfMemory;

  const int32_t fields = params->interlaceMode == 0 ? 1 : 2;
  uint8_t opaque = 1;
  for (int32_t f = 0; f < fields; ++f) {
    ProResEncodeSource view = *source;
    if (fields == 2) {
      // Mode 1 codes the top field first and mode 2 the bottom field first.
      const bool top = (f == 0) == (params->interlaceMode == 1);
      // A doubled stride steps over the other field's rows, so a field is read in place without
      // copying.
      view.rowBytes = 2 * source->rowBytes;
      if (top) {
        // With an odd height the top field takes the extra row: 1081 rows split into 541 and 540.
        view.height = (source->height + 1) / 2;
      } else {
        view.base = static_cast<const uint8_t*>(source->base) + source->rowBytes;
        view.height = source->height / 2;
      }
      pictures->coding.pictureStructure = top ? 1 : 2;
    } else {
      pictures->coding.pictureStructure = 3;
    }
    // Once pos reaches the capacity the pointer falls back to the buffer's start, because an
    // address beyond the buffer must not be formed. The zero or negative outputCapacity then tells
    // that no room is left.
    pictures->output = output + (pos < capacity ? pos : 0);
    pictures->outputCapacity = capacity - pos;
    uint8_t pictureOpaque = 1;
    const int32_t status = proResEncodePicture(pictures, encoder->pool, view, picture, &pictureOpaque);
    if (status != 0) {
      encoder->alphaChoice = nullptr;
      return status;
    }
    pos += pictures->pictureSize;
    opaque = opaque && pictureOpaque;
  }
  encoder->alphaChoice = nullptr;
  // The remainder of a negative number is negative in C++, hence the second modulo. For pos 1000,
  // -1002 % 16 is -10, which becomes 6, so pad is 56 and the frame ends at 1056, a multiple of 16.
  // The result lies between 50 and 65.
  const int64_t pad = (((-(pos + 2)) % 16 + 16) % 16) + kMinimumPadding;
  // On this path frameSize receives the end of the pictures without padding, limited to INT32_MAX,
  // and the prefix and header are not written.
  if (pos > capacity) {
    if (frameSize != nullptr) *frameSize = pos > INT32_MAX ? INT32_MAX : int32_t(pos);
    return kProResEncodeOutputTooSmall;
  }
  // Padding is added whole or not at all; a frame whose pictures fit but whose padding does not is
  // still a success.
  if (pos + pad <= capacity) {
    std::memset(output + pos, 0, size_t(pad));
    pos += pad;
  }
  if (frameSize != nullptr) *frameSize = int32_t(pos);
  // Reports 1 when no alpha is coded, otherwise only if every coded picture reported opaque alpha.
  if (alphaOpaque != nullptr) *alphaOpaque = (alpha.alphaType == 0 || opaque) ? 1 : 0;
  proResPutBig32(output, uint32_t(pos));
  std::memcpy(output + 4, "icpf", 4);
  proResWriteFrameHeader(encoder, output + kFramePrefix, params->profile);
  return 0;
}

// Returns the number of nodes printed, less one when the cursor is exhausted; such a chain is
// printed inside "NULL (...)".
int32_t proResDumpBufferChain(const ProResBufferChain& chain, std::FILE* stream) {
  const bool empty = proResCursorExhausted(chain);
  if (empty) std::fputs("NULL (", stream);
  int32_t printed = 0;
  for (const ProResBufferChain* node = &chain; node != nullptr; node = node->next, ++printed)
    std::fprintf(stream, "%s{%p, %lu, %p}", printed == 0 ? "" : " -> ", static_cast<const void*>(node->data),
                 static_cast<unsigned long>(node->count), static_cast<const void*>(node->next));
  std::fprintf(stream, "%s\n", empty ? ")" : "");
  return empty ? printed - 1 : printed;
}
