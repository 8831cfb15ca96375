/*
 * Turns one compressed frame into pixels in the caller's buffer. The headers and the mode settle a
 * context of scan, transforms, matrices and output kernel, which is copied for each picture and
 * then given its own cursor, height and rows. From each context comes a slice table, whose
 * macroblock rows become jobs for the pool. The job and slice arrays, the pool and its scratch
 * belong to the decoder and are reused, so calls on one decoder must not overlap. Error returns
 * come before the jobs are run, so a refused frame leaves the destination as it was.
 */
#include "prores/ProResFrameDecoder.h"

#include <cstddef>
#include <new>

#include "prores/ProResAlphaDecoder.h"
#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResFrameHeader.h"
#include "prores/ProResKernelSelection.h"
#include "prores/ProResPixelFormat.h"
#include "prores/ProResStatus.h"
#include "prores/ProResThreadPool.h"
#include "prores/ProResTransform.h"

namespace {

// Powers of two by which the decoded width and height are reduced.
struct ModeShifts {
  int32_t hshift;
  int32_t vshift;
};

// Indexed by mode; entry 0 is only a filler, as mode 0 is refused. Modes 2 to 5 share one
// reduction and differ in which field of an interlaced frame they take. Every mode above 1 has a
// vshift of at least 1, which the field adjustment in proResDecodeFramePrivate relies on.
constexpr ModeShifts kModes[12] = {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1},
                                   {1, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}};

// Flat weights for a frame whose header loads no luma matrix.
constexpr uint8_t kDefaultMatrix[64] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

// True when the reduced picture does not fit the target. The row products are taken in 64 bits so
// that a large width cannot wrap and pass the test.
bool destinationTooSmall(const ProResFrameHeader& header, const ProResDecodeTarget& target, ModeShifts shifts) {
  const int32_t bytesPerPixel = proResBytesPerPixel(target.pixelFormat);
  const int32_t divisor = proResRowBytesDivisor(target.pixelFormat);
  const int32_t neededWidth = header.width >> shifts.hshift;
  if (target.width < neededWidth || target.height < (header.height >> shifts.vshift)) return true;
  if (int64_t(target.rowBytes) < int64_t(neededWidth) * bytesPerPixel / divisor) return true;
  if (target.pixelFormat == ProResFormat::kV210) {
    // The packer writes whole blocks of 6 pixels in 16 bytes.
    return int64_t(target.rowBytes) < int64_t((neededWidth + 5) / 6) * 16;
  }
  // Rows must also have room for the padding up to a whole macroblock, although target.width need
  // not include it. A width of 1910 at full size needs row bytes for 1920 pixels, rounded up to a
  // whole byte count by the divisor.
  if (header.width % 16 != 0) {
    const int64_t rounded = int64_t(((header.width + 15) & ~15) >> shifts.hshift);
    if (int64_t(target.rowBytes) < (rounded * bytesPerPixel + divisor - 1) / divisor) return true;
  }
  return false;
}

// The conversion's matrix for a coefficients code that names one, else 0.
// Code 5 (BT.470 System B, G) has the BT.601 coefficients of code 6.
int32_t namedMatrix(int32_t code) {
  if (code == 1 || code == 6 || code == 9) return code;
  if (code == 5) return 6;
  return 0;
}

// The frame's own label first, then the container's, then the picture size.
int32_t colourMatrixOf(const ProResFrameHeader& header, int32_t containerMatrix) {
  if (const int32_t own = namedMatrix(header.matrixCoefficients)) return own;
  if (const int32_t labelled = namedMatrix(containerMatrix)) return labelled;
  return header.height >= 720 ? 1 : 6;
}

}  // namespace

ProResDecoder* proResCreateDecoder(int32_t threadCount, ProResStartHook startHook) {
  auto* decoder = new (std::nothrow) ProResDecoder;
  if (decoder == nullptr) return nullptr;
  // The hook is stored before the pool is created because the pool is given its address inside the
  // decoder, not the caller's copy.
  decoder->startHook = startHook;
  decoder->pool = proResCreateThreadPool(threadCount, &decoder->startHook);
  if (decoder->pool == nullptr) {
    delete decoder;
    return nullptr;
  }
  return decoder;
}

void proResDestroyDecoder(ProResDecoder* decoder) {
  if (decoder == nullptr) return;
  // The pool goes first, as it was given a pointer into the decoder that is deleted next.
  proResDestroyThreadPool(decoder->pool);
  delete decoder;
}

int32_t proResDecodeFramePrivate(ProResDecoder* decoder, const ProResBufferChain& input,
                                 const ProResDecodeTarget& target, int32_t mode, uint8_t discardAlpha,
                                 uint8_t* opaque) {
  // 1. Frame size and frame header.
  const int32_t frameSize = proResCheckFrameSize(input);
  if (frameSize == 0) return kProResMalformedFrame;
  const bool compact = proResIsCompactFrame(input);
  const uint64_t headerOffset = compact ? 0 : 8;
  ProResFrameHeader header;
  const int32_t headerSize = proResParseFrameHeader(proResChainCursorAt(input, headerOffset), &header);
  if (headerSize == 0) return kProResMalformedFrame;
  // The first picture follows the frame header directly.
  const uint64_t pictureOffset = headerOffset + uint64_t(headerSize);

  // 2-3. Mode and destination.
  if (mode < 1 || mode > 11) return kProResUnsupportedMode;
  // The range check above keeps this index inside kModes.
  const ModeShifts shifts = kModes[mode];
  if (destinationTooSmall(header, target, shifts)) return kProResDestinationTooSmall;

  // 4. What every picture shares.
  const bool interlaced = header.interlaceMode != 0;
  // Decoding a single field already halves the height, so one vertical step is taken off the
  // transform. Mode 6 on an interlaced frame thus keeps hshift 1 but has vshift 0. Mode 1 weaves
  // both fields and needs no such correction.
  const int32_t vshift = interlaced && mode != 1 ? shifts.vshift - 1 : shifts.vshift;
  ProResPictureContext common{};
  common.destBase = target.base;
  common.rowStride = target.rowBytes;
  common.destRows = target.height;
  common.frameWidth = header.width;
  common.hshift = shifts.hshift;
  common.vshift = vshift;
  common.chromaFormat = header.chromaFormat;
  // Four luma blocks, plus four for each chroma component in 4:4:4 or two in 4:2:2.
  common.blocksPerMacroblock = header.chromaFormat == 3 ? 12 : 8;
  common.scanTable = proResSelectScanTable(header.interlaceMode, shifts.hshift);
  // Only the coefficients that the reduced transform can use are decoded: a progressive frame in
  // mode 6 takes 64 >> 2 = 16 of them, and mode 7 a quarter of that, 4.
  common.coefficientsPerBlock = (64 >> (shifts.hshift + vshift)) / (mode == 7 ? 4 : 1);

  // 5. Alpha decoder and output kernels.
  const ProResAlphaDecoder alphaDecoder =
      proResSelectAlphaDecoder(header.alphaChannelType, target.pixelFormat, discardAlpha != 0);
  ProResKernelSelection selection;
  proResSelectOutputKernel(&selection, &target, header.chromaFormat, shifts.hshift, vshift,
                           alphaDecoder.routine != nullptr ? 1 : 0);
  if (selection.kernelA == nullptr) return kProResNoOutputKernel;
  // The contexts point at locals of this call, and at matrices inside the local header, so no job
  // may outlive the call.
  common.alphaDecoder = &alphaDecoder;
  common.kernelSelection = &selection;

  // 6-8. Transform, depth, colour matrix, quantisation matrices.
  common.inverseTransform = proResSelectInverseTransform(shifts.hshift, vshift);
  // The pair transform is offered only at full resolution; a null here leaves the single-block
  // one.
  common.pairTransform = shifts.hshift == 0 && vshift == 0 ? proResSelectPairTransform() : nullptr;
  common.storeDepth = proResStoreDepth(selection.storeFormat);
  common.colourMatrix = colourMatrixOf(header, decoder->containerMatrix);
  common.lumaMatrix = header.loadLumaMatrix ? header.lumaMatrix : kDefaultMatrix;
  // Without a chroma matrix of its own, a frame uses whichever luma matrix was just chosen, loaded
  // or flat.
  common.chromaMatrix = header.loadChromaMatrix ? header.chromaMatrix : common.lumaMatrix;

  // 9. Pictures.
  ProResPictureContext pictures[2] = {common, common};
  int32_t pictureCount = 1;
  const ProResBufferChain first = proResChainCursorAt(input, pictureOffset);
  if (!interlaced) {
    // These modes pick a field, which a progressive frame does not have.
    if (mode >= 3 && mode <= 5) return kProResUnsupportedMode;
    pictures[0].cursor = first;
    pictures[0].pictureHeight = header.height;
  } else if (header.interlaceMode == 3) {
    return kProResUnsupportedMode;
  } else {
    const bool topFirst = header.interlaceMode == 1;
    // The top field has the extra line of an odd height: 1081 lines split into 541 and 540.
    const int32_t topHeight = (header.height + 1) / 2;
    const int32_t bottomHeight = header.height / 2;
    // The pictures lie back to back in coded order, so the second is reached by skipping the size
    // of the first.
    const ProResBufferChain second = proResChainCursorAt(first, proResPictureSize(first));
    if (mode == 1) {
      pictureCount = 2;
      // The array stays in coded order while these names follow position on screen. With the
      // bottom field first, pictures[0] is the bottom one.
      ProResPictureContext& top = pictures[topFirst ? 0 : 1];
      ProResPictureContext& bottom = pictures[topFirst ? 1 : 0];
      pictures[0].cursor = first;
      pictures[1].cursor = second;
      // A doubled stride makes each field write every other row. The bottom field starts one row
      // down, so the two interleave in the same buffer without touching each other's rows.
      top.rowStride = bottom.rowStride = 2 * target.rowBytes;
      top.destRows = (target.height + 1) / 2;
      top.pictureHeight = topHeight;
      bottom.destBase = target.base + target.rowBytes;
      bottom.destRows = target.height / 2;
      bottom.pictureHeight = bottomHeight;
    } else if (mode == 3) {
      // Mode 3 takes the top field and mode 4 the bottom one, wherever each is coded. The
      // remaining reduced modes take the field that is coded first.
      pictures[0].cursor = topFirst ? first : second;
      pictures[0].pictureHeight = topHeight;
    } else if (mode == 4) {
      pictures[0].cursor = topFirst ? second : first;
      pictures[0].pictureHeight = bottomHeight;
    } else {
      pictures[0].cursor = first;
      pictures[0].pictureHeight = topFirst ? topHeight : bottomHeight;
    }
  }

  // 10. Slice tables.
  ProResSliceTable tables[2];
  int64_t jobCount = 0;
  int64_t sliceCount = 0;
  for (int32_t i = 0; i < pictureCount; ++i) {
    tables[i] = proResBuildSliceTable(pictures[i]);
    // A picture without rows or slices refuses the whole frame, even when the other field is
    // sound.
    if (tables[i].macroblockRows <= 0 || tables[i].totalSlices <= 0) return kProResMalformedFrame;
    jobCount += tables[i].macroblockRows;
    sliceCount += tables[i].totalSlices;
  }

  // Scratch for the frame, grown before any write so that a shortage fails cleanly.
  const int32_t macroblocksPerRow = tables[0].macroblocksPerRow;
  // Direct-store kernels need no intermediate row. Otherwise the pitch covers a whole macroblock
  // row; the first table's count serves both fields, as they share the frame width.
  const uint32_t rowPitch = selection.directStore ? 0 : uint32_t(macroblocksPerRow * selection.bytesPer16Pixels);
  const uint32_t alphaStep = uint32_t(alphaDecoder.bytesPerSample * 16);
  // Alpha scratch spans 8 macroblocks for a direct store and the full row otherwise, and is 0 when
  // no alpha is decoded.
  const uint32_t alphaPitch =
      alphaDecoder.routine == nullptr ? 0 : (selection.directStore ? alphaStep * 8 : alphaStep * macroblocksPerRow);
  try {
    // Sized exactly to this frame, since the opacity step walks the whole array and must not meet
    // jobs left from an earlier, larger one.
    decoder->jobs.resize(size_t(jobCount));
    decoder->slices.resize(size_t(sliceCount));
  } catch (const std::bad_alloc&) {
    return kProResOutOfMemory;
  }
  if (!proResReservePoolScratch(decoder->pool, rowPitch, alphaPitch)) return kProResOutOfMemory;

  // 11-12. Jobs and slices, then the pool.
  ProResSliceJob* jobs = decoder->jobs.data();
  ProResSlice* slices = decoder->slices.data();
  for (int32_t i = 0; i < pictureCount; ++i) {
    proResFillSliceJobs(tables[i], pictures[i], jobs, slices);
    jobs += tables[i].macroblockRows;
    slices += tables[i].totalSlices;
  }
  // Both fields go to the pool as one run, and their jobs must be finished before the opacity
  // flags are read below.
  proResRunSliceJobs(decoder->pool, decoder->jobs.data(), int32_t(jobCount));

  // 13. Opacity.
  if (opaque != nullptr) {
    // A frame without alpha counts as opaque. When only one field of an interlaced frame was
    // decoded, the answer is 0 whatever that field holds.
    if (header.alphaChannelType == 0) {
      *opaque = 1;
    } else if (interlaced && mode != 1) {
      *opaque = 0;
    } else {
      // One job that is not fully opaque clears the result: flags 1, 1, 0 give 0.
      uint8_t all = 1;
      for (const ProResSliceJob& job : decoder->jobs) all &= job.fullyOpaque;
      *opaque = all;
    }
  }
  return frameSize;
}
