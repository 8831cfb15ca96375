#include "prores/ProResPictureEncoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "prores/ProResAlphaEncoder.h"
#include "prores/ProResByteOrder.h"
#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResFrameHeader.h"
#include "prores/ProResPixelFormat.h"
#include "prores/ProResRowPreparation.h"
#include "prores/ProResSizeModel.h"
#include "prores/ProResSliceQuantiser.h"
#include "prores/ProResThreadPool.h"
#include "prores/ProResTransform.h"

namespace {

void freeSliceBuffers(ProResPictureEncoder* picture) {
  for (ProResEncoderSlice& slice : picture->slices) {
    std::free(slice.codedData);
    slice.codedData = nullptr;
    slice.codedCapacity = 0;
  }
}

// Slices of up to 8 macroblocks: a row of 23 macroblocks gives 8, 8, 4, 2, 1.
void layoutSlices(ProResPictureEncoder* picture) {
  int16_t* store = picture->coefficients;
  const int32_t chromaBonus = picture->coding.chromaFormat == 2 ? 0 : 1;
  for (int32_t r = 0; r < picture->mbHeight; ++r) {
    int32_t k = picture->log2SliceWidth;
    int32_t x = 0;
    for (int32_t c = 0; c < picture->slicesPerRow; ++c) {
      while ((1 << k) > picture->mbWidth - x) --k;
      ProResEncoderSlice& slice = picture->slices[size_t(r * picture->slicesPerRow + c)];
      slice.mbX = x;
      slice.mbY = r;
      slice.log2Mbs = k;
      slice.chromaShift = k + chromaBonus;
      slice.coefficients = store;
      store += int64_t(picture->coding.blocksPerMacroblock) * 64 << k;
      x += 1 << k;
    }
  }
}

// Rebuilds slices and the coefficient store for a new geometry; false when memory is short.
bool buildGeometry(ProResPictureEncoder* picture, int32_t mbWidth, int32_t mbHeight, int32_t chromaFormat,
                   int32_t slicesPerRow) {
  const size_t count = size_t(slicesPerRow) * size_t(mbHeight);
  picture->mbWidth = picture->mbHeight = picture->mbRows = 0;
  std::free(picture->coefficients);
  picture->coefficients = nullptr;
  try {
    if (picture->slices.size() < count) {
      freeSliceBuffers(picture);
      picture->slices.assign(count, ProResEncoderSlice{});
      for (ProResEncoderSlice& slice : picture->slices) slice.picture = &picture->coding;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  picture->coding.chromaFormat = chromaFormat;
  picture->coding.blocksPerMacroblock = chromaFormat == 2 ? 8 : (chromaFormat == 3 ? 12 : 0);
  picture->slicesPerRow = slicesPerRow;
  picture->coefficientCount = int64_t(picture->coding.blocksPerMacroblock) * mbHeight * mbWidth * 64;
  picture->coefficients =
      static_cast<int16_t*>(std::aligned_alloc(16, size_t((2 * picture->coefficientCount + 15) & ~int64_t(15))));
  if (picture->coefficients == nullptr) return false;
  picture->mbWidth = mbWidth;
  picture->mbHeight = picture->mbRows = mbHeight;
  layoutSlices(picture);
  return true;
}

bool assignAlphaStore(ProResPictureEncoder* picture, int32_t slices) {
  const int32_t b = picture->coding.alpha->bytesPerSample;
  const int64_t needed = int64_t(picture->mbHeight) * picture->mbWidth * 256 * b;
  if (picture->alphaCapacity < needed) {
    std::free(picture->alphaStore);
    picture->alphaCapacity = 0;
    picture->alphaStore = static_cast<uint8_t*>(std::aligned_alloc(16, size_t((needed + 15) & ~int64_t(15))));
    if (picture->alphaStore == nullptr) return false;
    picture->alphaCapacity = needed;
  }
  uint8_t* at = picture->alphaStore;
  for (int32_t i = 0; i < slices; ++i) {
    ProResEncoderSlice& slice = picture->slices[size_t(i)];
    slice.alphaData = at;
    slice.alphaCapacity = (256 * b) << slice.log2Mbs;
    at += slice.alphaCapacity;
  }
  return true;
}

// Runs every job of the picture; false when a worker ran out of memory.
bool runJobs(ProResPictureEncoder* picture, ProResThreadPool* pool) {
  proResRunPoolJobs(pool, picture->jobs.data(), int32_t(picture->jobs.size()));
  bool ok = true;
  for (ProResEncodeJob& job : picture->jobs) {
    ok = ok && job.failed == 0;
    job.failed = 0;
  }
  return ok;
}

void transformSlice(ProResEncoderSlice* slice, const ProResEncodeJob* job) {
  const int32_t perMacroblock = slice->picture->blocksPerMacroblock;
  int16_t* blocks = slice->coefficients;
  for (int32_t m = 0; m < (1 << slice->log2Mbs); ++m, blocks += 64 * perMacroblock) {
    const int32_t x = slice->mbX + m;
    const int32_t columns = std::min(16, job->source->width - 16 * x);
    job->reader->routine(job->rowBase + int64_t(job->bytesPer16) * x, blocks, job->rows, columns,
                         job->source->rowBytes, job->reader->matrix, job->reader->lookupTable);
    for (int32_t b = 0; b < perMacroblock; ++b) {
      alignas(16) int16_t samples[64];
      std::memcpy(samples, blocks + 64 * b, sizeof samples);
      proResForwardDct(samples, blocks + 64 * b);
    }
  }
}

// Fits the picture's slice payloads into a byte budget. Every slice is coded
// whole at the index its header carries, so that any decoder reads exactly
// the quantised frame: the open question is only which index each slice gets.
// Every slice takes the finest index at which the measured frame fits (one
// quantiser for the whole picture), then the bytes still free buy the next
// finer index for the slices whose error it lowers most per byte.
struct RateControl {
  ProResPictureEncoder* picture;
  ProResThreadPool* pool;
  int32_t headerSize;
  int32_t slices;
  int64_t budget;

  // Payload bytes and quantisation error of every slice at one index, as measured.
  struct Sizes {
    int32_t index = 0;
    std::vector<int32_t> payloads;
    std::vector<int64_t> distortions;
    int64_t sum = 0;
  };

  ProResEncoderSlice& at(int32_t i) const { return picture->slices[size_t(i)]; }

  // The slice is coded at the index of sizes. Its coded size must be the
  // one measured there: the final pass sizes the slice's buffer by it, and a
  // smaller one would cut the slice.
  void choose(int32_t i, const Sizes& sizes) {
    at(i).quantIndex = sizes.index;
    at(i).codedSize = sizes.payloads[size_t(i)] + headerSize;
  }

  Sizes current(int32_t index) const {
    Sizes sizes{index, std::vector<int32_t>(size_t(slices)), std::vector<int64_t>(size_t(slices)), 0};
    for (int32_t i = 0; i < slices; ++i) {
      sizes.payloads[size_t(i)] = at(i).codedSize - headerSize;
      sizes.distortions[size_t(i)] = at(i).distortion;
      sizes.sum += sizes.payloads[size_t(i)];
    }
    return sizes;
  }

  bool run(uint8_t final) {
    for (int32_t i = 0; i < slices; ++i) at(i).final = final;
    return runJobs(picture, pool);
  }

  // Measures every slice at index; false when memory is short.
  bool measure(int32_t index, Sizes* sizes) {
    for (int32_t i = 0; i < slices; ++i) at(i).quantIndex = index;
    if (!run(0)) return false;
    *sizes = current(index);
    return true;
  }

  // The index the size model expects the whole picture to fit at, from the
  // statistics of the analysis pass at index.
  int32_t predictedIndex(int32_t index, int64_t analysed) {
    int64_t q = proResQuantScale(index), low = analysed;
    for (int32_t d = 1; d <= 6 && q < 512; ++d) {
      q *= 3;
      int64_t high = 0;
      for (int32_t i = 0; i < slices; ++i) high += proResEstimateSliceSize(&at(i), d).total;
      if (high <= budget) {
        const int64_t scale = (proResInterpolateScale(budget, q / 3, low, q, high) + 32768) >> 16;
        return proResScaleIndex(int32_t(std::min<int64_t>(scale, 512)));
      }
      low = high;
    }
    return 224;
  }

  // The finest index whose measured picture fits (fitting) and the one just
  // finer (over), starting from the model's guess and widening the steps
  // until the two are bracketed. fitting stays empty when index 224 does
  // not fit.
  bool bracket(int32_t guess, Sizes* over, Sizes* fitting) {
    int32_t probe = std::clamp(guess, over->index + 1, 224);
    int32_t direction = 0, step = 1;
    while (fitting->payloads.empty() ? over->index < 224 : fitting->index - over->index > 1) {
      Sizes sizes;
      if (!measure(probe, &sizes)) return false;
      const bool fits = sizes.sum <= budget;
      const int32_t wanted = fits ? -1 : 1;
      *(fits ? fitting : over) = std::move(sizes);
      const int32_t upper = fitting->payloads.empty() ? 225 : fitting->index;
      if (direction == 0 || direction == wanted) {
        direction = wanted;
        probe += wanted * step;
        step *= 2;
      } else {
        direction = 2;
      }
      if (direction == 2 || probe <= over->index || probe >= upper) probe = (over->index + upper) / 2;
    }
    return true;
  }

  // The bytes left under the budget move slices to the finer index, those
  // whose error falls most per byte first; a slice that the finer index
  // does not improve keeps the coarser one.
  void spend(const Sizes& over, const Sizes& fitting) {
    auto cost = [&](int32_t i) { return std::max(over.payloads[size_t(i)] - fitting.payloads[size_t(i)], 1); };
    auto gain = [&](int32_t i) { return fitting.distortions[size_t(i)] - over.distortions[size_t(i)]; };
    std::vector<int32_t> order;
    for (int32_t i = 0; i < slices; ++i) {
      choose(i, fitting);
      if (gain(i) > 0) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return double(gain(a)) / cost(a) > double(gain(b)) / cost(b); });
    int64_t left = budget - fitting.sum;
    for (int32_t i : order) {
      const int32_t extra = over.payloads[size_t(i)] - fitting.payloads[size_t(i)];
      if (extra > left) continue;
      left -= extra;
      choose(i, over);
    }
  }

  bool fit(const ProResPictureParams& params) {
    Sizes over = current(params.quantIndex);
    if (params.rateControl != 4 || over.sum <= budget) return run(1);
    Sizes fitting;
    if (!bracket(predictedIndex(params.quantIndex, over.sum), &over, &fitting)) return false;
    if (fitting.payloads.empty()) {
      for (int32_t i = 0; i < slices; ++i) choose(i, over);
    } else {
      spend(over, fitting);
    }
    return run(1);
  }
};

// Bytes of the picture: header, slice table, coded slices and their alpha.
int64_t assembledSize(const ProResPictureEncoder& picture, int32_t slices) {
  int64_t size = picture.pictureHeaderSize + 2 * int64_t(slices);
  for (int32_t i = 0; i < slices; ++i) size += picture.slices[size_t(i)].codedSize + picture.slices[size_t(i)].alphaSize;
  return size;
}

uint8_t assemble(ProResPictureEncoder* picture, int32_t slices) {
  uint8_t* table = picture->output + picture->pictureHeaderSize;
  uint8_t* out = table + 2 * slices;
  uint8_t opaque = 1;
  for (int32_t i = 0; i < slices; ++i) {
    const ProResEncoderSlice& slice = picture->slices[size_t(i)];
    proResPutBig16(table + 2 * i, uint32_t(slice.codedSize + slice.alphaSize));
    std::memcpy(out, slice.codedData, size_t(slice.codedSize));
    out += slice.codedSize;
    if (slice.alphaSize > 0) {
      std::memcpy(out, slice.alphaData, size_t(slice.alphaSize));
      out += slice.alphaSize;
      opaque = opaque && slice.alphaOpaque;
    }
  }
  proResWritePictureHeader(picture->output, picture->pictureHeaderSize, uint32_t(picture->pictureSize), slices,
                           picture->log2SliceWidth);
  return opaque;
}

}  // namespace

int32_t proResScaleIndex(int32_t scale) {
  scale = std::clamp(scale, 1, 512);
  return scale <= 128 ? scale : (scale - 126) / 4 + 128;
}

ProResPictureEncoder* proResCreatePictureEncoder(ProResEncoder* encoder) {
  auto* picture = new (std::nothrow) ProResPictureEncoder;
  if (picture != nullptr) picture->encoder = encoder;
  return picture;
}

void proResReleasePictureEncoder(ProResPictureEncoder* picture) {
  if (picture == nullptr) return;
  freeSliceBuffers(picture);
  std::free(picture->coefficients);
  std::free(picture->alphaStore);
  delete picture;
}

int32_t proResEncodePicture(ProResPictureEncoder* picture, ProResThreadPool* pool, const ProResEncodeSource& source,
                            const ProResPictureParams& params, uint8_t* opaque) {
  const ProResEncoder& encoder = *picture->encoder;
  picture->log2SliceWidth = 3;
  picture->pictureHeaderSize = 8;
  const int32_t mbWidth = (source.width + 15) / 16;
  const int32_t mbHeight = (source.height + 15) / 16;
  const int32_t slicesPerRow = (mbWidth >> 3) + std::popcount(uint32_t(mbWidth & 7));
  const int32_t slices = slicesPerRow * mbHeight;
  if (mbWidth != picture->mbWidth || mbHeight != picture->mbHeight ||
      encoder.chromaFormat != picture->coding.chromaFormat) {
    if (!buildGeometry(picture, mbWidth, mbHeight, encoder.chromaFormat, slicesPerRow)) return kProResEncodeOutOfMemory;
  }
  picture->coding.alpha = encoder.alphaChoice;
  picture->coding.sliceHeaderSize = encoder.sliceHeaderSize;
  if (picture->coding.alpha->alphaType != 0 && !assignAlphaStore(picture, slices)) return kProResEncodeOutOfMemory;
  const bool filter = source.filterChroma != 0 && encoder.chromaFormat == 2;
  proResInitMacroblockReader(&picture->reader, proResReaderFormat(source.pixelFormat, filter), encoder.chromaFormat,
                             encoder.matrixCoefficients, source.lookupTable);
  try {
    picture->jobs.resize(size_t(mbHeight));
  } catch (const std::bad_alloc&) {
    return kProResEncodeOutOfMemory;
  }
  const int32_t bytesPer16 = 16 * proResBytesPerPixel(source.pixelFormat) / proResRowBytesDivisor(source.pixelFormat);
  for (int32_t r = 0; r < mbHeight; ++r)
    picture->jobs[size_t(r)] = {0,
                                &picture->slices[size_t(r * slicesPerRow)],
                                slicesPerRow,
                                &picture->reader,
                                &source,
                                static_cast<const uint8_t*>(source.base) + int64_t(16) * r * source.rowBytes,
                                bytesPer16,
                                std::min(16, source.height - 16 * r),
                                0};
  for (int32_t i = 0; i < slices; ++i) {
    ProResEncoderSlice& slice = picture->slices[size_t(i)];
    slice.final = 0;
    slice.quantIndex = params.quantIndex;
    slice.profile = params.profile;
  }
  if (!runJobs(picture, pool)) return kProResEncodeOutOfMemory;
  for (ProResEncodeJob& job : picture->jobs) job.pass = 1;
  const int32_t headerSize = encoder.sliceHeaderSize;
  // What the slices' payloads may take: the target less the picture header,
  // the slice table, the slice headers and the alpha.
  int64_t budget = params.target - picture->pictureHeaderSize - int64_t(2 + headerSize) * slices;
  for (int32_t i = 0; i < slices; ++i) budget -= picture->slices[size_t(i)].alphaSize;
  RateControl control{picture, pool, headerSize, slices, budget};
  try {
    if (!control.fit(params)) return kProResEncodeOutOfMemory;
  } catch (const std::bad_alloc&) {
    return kProResEncodeOutOfMemory;
  }
  picture->pictureSize = assembledSize(*picture, slices);
  *opaque = 1;
  if (picture->pictureSize <= picture->outputCapacity) *opaque = assemble(picture, slices);
  return 0;
}

void proResEncodeRowJob(ProResEncoderWorkerContext* context, ProResEncodeJob* job) {
  if (job->pass != 0 && job->pass != 1) return;
  ProResEncoderSlice* slices = job->slices;
  if (job->pass == 0) {
    const ProResPictureCoding& picture = *slices[0].picture;
    for (int32_t i = 0; i < job->sliceCount; ++i) proResEncodeSliceAlpha(&slices[i], job);
    const ProResEncodeSource* source = job->source;
    const uint8_t* rowBase = job->rowBase;
    const int32_t bytesPer16 = job->bytesPer16;
    if (!proResPrepareRow(context, job, picture.chromaFormat, job->reader->matrix)) {
      job->failed = 1;
      return;
    }
    for (int32_t i = 0; i < job->sliceCount; ++i) {
      transformSlice(&slices[i], job);
      proResEncodeSlice(context->matrices, &slices[i]);
    }
    job->source = source;
    job->rowBase = rowBase;
    job->bytesPer16 = bytesPer16;
    return;
  }
  for (int32_t i = 0; i < job->sliceCount; ++i)
    if (!proResEncodeSlice(context->matrices, &slices[i])) job->failed = 1;
}
