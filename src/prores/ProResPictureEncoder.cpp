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

constexpr int32_t kSliceAllowance = 8;

int32_t payloadOf(const ProResEncoderSlice& slice, int32_t headerSize) { return slice.codedSize - headerSize; }

int32_t dcBytes(const ProResEncoderSlice& slice) {
  int32_t bytes = 0;
  for (const ProResComponentStats& stats : slice.stats) bytes += (stats.dcBits + 7) / 8;
  return bytes;
}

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
  const int32_t chromaBonus = picture->chromaFormat == 2 ? 0 : 1;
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
      store += int64_t(picture->blocksPerMacroblock) * 64 << k;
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
      for (ProResEncoderSlice& slice : picture->slices) slice.picture = picture;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  picture->chromaFormat = chromaFormat;
  picture->blocksPerMacroblock = chromaFormat == 2 ? 8 : (chromaFormat == 3 ? 12 : 0);
  picture->slicesPerRow = slicesPerRow;
  picture->coefficientCount = int64_t(picture->blocksPerMacroblock) * mbHeight * mbWidth * 64;
  picture->coefficients =
      static_cast<int16_t*>(std::aligned_alloc(16, size_t((2 * picture->coefficientCount + 15) & ~int64_t(15))));
  if (picture->coefficients == nullptr) return false;
  picture->mbWidth = mbWidth;
  picture->mbHeight = picture->mbRows = mbHeight;
  layoutSlices(picture);
  return true;
}

bool assignAlphaStore(ProResPictureEncoder* picture, int32_t slices) {
  const int32_t b = picture->alpha->bytesPerSample;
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
  const ProResPictureEncoder& picture = *slice->picture;
  const int32_t perMacroblock = picture.blocksPerMacroblock;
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

struct RateControl {
  ProResPictureEncoder* picture;
  ProResThreadPool* pool;
  int32_t headerSize;
  int32_t slices;
  int64_t target;
  int64_t limit;

  ProResEncoderSlice& at(int32_t i) const { return picture->slices[size_t(i)]; }
  int64_t width(int32_t i) const { return int64_t(1) << at(i).log2Mbs; }
  int64_t payload(int32_t i) const { return payloadOf(at(i), headerSize); }

  int64_t payloadSum() const {
    int64_t sum = 0;
    for (int32_t i = 0; i < slices; ++i) sum += payload(i);
    return sum;
  }

  bool finalPass() {
    for (int32_t i = 0; i < slices; ++i) at(i).final = 1;
    return runJobs(picture, pool);
  }

  // The frame-level search for the scale E of the open slices; returns the
  // last "small" bound it used.
  int64_t searchScale(int32_t quantIndex, int64_t* scaleOut) {
    const int64_t perMb = limit / (int64_t(picture->mbHeight) * picture->mbWidth);
    int64_t q = proResQuantScale(quantIndex);
    int64_t small = perMb / 5;
    for (int32_t i = 0; i < slices; ++i) {
      ProResEncoderSlice& s = at(i);
      const int64_t p = payload(i);
      if (p < small * width(i)) {
        s.budget = int32_t(p);
      } else {
        s.quantIndex = 0;
        s.budget = 0;
      }
      s.estimates[0] = {s.stats[0].bytes, s.stats[1].bytes, s.stats[2].bytes, int32_t(p)};
    }
    int32_t d = 0;
    int64_t sum = 0;
    do {
      ++d;
      q *= 3;
      if (d >= 2) small = perMb / std::max(6 - d, 1);
      sum = 0;
      for (int32_t i = 0; i < slices; ++i) {
        ProResEncoderSlice& s = at(i);
        if (s.quantIndex != 0) {
          sum += s.budget;
        } else if (s.estimates[d - 1].total < small * width(i)) {
          s.quantIndex = proResScaleIndex(int32_t(q / 3));
          s.budget = s.estimates[d - 1].total;
          sum += s.budget;
        } else {
          sum += proResEstimateSliceSize(&s, d).total;
        }
      }
    } while (sum > limit && q < 512);
    if (sum > limit) {
      *scaleOut = 512;
      return small;
    }
    int64_t settled = 0, lo = 0, hi = 0;
    for (int32_t i = 0; i < slices; ++i) {
      const ProResEncoderSlice& s = at(i);
      if (s.quantIndex != 0) {
        settled += s.budget;
      } else {
        lo += s.estimates[d - 1].total;
        hi += s.estimates[d].total;
      }
    }
    const int64_t qL = proResInterpolateScale(limit - settled, q / 3, lo, q, hi);
    const int64_t qT = lo < target - settled ? 65536 : proResInterpolateScale(target - settled, q / 3, lo, q, hi);
    int64_t g = (qL + 32768) >> 16;
    if (g > 36) g = g <= 128 ? 2 * (((qL / 2) + 32768) >> 16) : 4 * (((qL / 4) + 32768) >> 16);
    int32_t index = proResScaleIndex(int32_t(std::min<int64_t>(g, 512)));
    if (index < 224 && int64_t(proResQuantScale(index)) * 65536 < qT) ++index;
    *scaleOut = proResQuantScale(index);
    return small;
  }

  // Shares what is left of the limit among the larger slices and re-codes
  // those over their new targets; false when memory is short.
  bool redistribute(int64_t small) {
    const int64_t total = payloadSum();
    if (total <= target) return true;
    int64_t floorSum = 0;
    int32_t round = 0;
    for (round = 1; round <= 2; ++round) {
      floorSum = 0;
      for (int32_t i = 0; i < slices; ++i) {
        ProResEncoderSlice& s = at(i);
        if (payload(i) < small * width(i)) {
          s.target = int32_t(payload(i));
          floorSum += payload(i);
        } else {
          s.target = 0;
          s.minimumBytes = dcBytes(s);
          if (round == 1) floorSum += s.minimumBytes;
        }
      }
      if (limit > floorSum) break;
    }
    // Neither round leaves room under the limit: sharing cannot reach it.
    if (round > 2) return true;
    if (total <= floorSum) return true;
    const int64_t w = ((limit - floorSum) << 16) / (total - floorSum);
    int64_t left = target;
    int64_t shared = 0;
    for (int32_t i = 0; i < slices; ++i) {
      ProResEncoderSlice& s = at(i);
      if (s.target != 0) {
        s.budget = s.target;
        left -= s.target;
      } else {
        const int64_t m = round == 1 ? s.minimumBytes : 0;
        s.budget = int32_t(m + (((payload(i) - m) * w) >> 16));
        shared += s.budget;
      }
    }
    if (shared <= 0) return true;
    const int64_t ratio = (left << 16) / shared;
    for (int32_t i = 0; i < slices; ++i) {
      ProResEncoderSlice& s = at(i);
      if (s.target == 0) s.target = int32_t((s.budget * ratio) >> 16);
      s.rcMode = 4;
    }
    return runJobs(picture, pool);
  }

  void setOpen(const std::vector<int32_t>& open, int32_t index) {
    for (int32_t i : open) at(i).quantIndex = index;
  }

  // Measures every slice with the open ones at index; the coded data stays.
  bool fitsAt(const std::vector<int32_t>& open, int32_t index, bool& fits) {
    setOpen(open, index);
    for (int32_t i = 0; i < slices; ++i) at(i).final = 0;
    if (!runJobs(picture, pool)) return false;
    fits = payloadSum() <= target;
    return true;
  }

  // The size model only predicts coarser scales, so the index it chose may
  // leave the frame well under the target: the open slices take the finest
  // index, down to the caller's, whose measured frame still fits. coded is
  // the index they are coded at now, within the target.
  bool refine(const std::vector<int32_t>& open, int32_t finest, int32_t coded) {
    struct Measured {
      int32_t codedSize;
      ProResComponentStats stats[3];
    };
    std::vector<Measured> kept(static_cast<size_t>(slices));
    for (int32_t i = 0; i < slices; ++i) {
      kept[size_t(i)].codedSize = at(i).codedSize;
      std::memcpy(kept[size_t(i)].stats, at(i).stats, sizeof at(i).stats);
    }
    int32_t fitting = coded, over = finest - 1, probe = coded - 1;
    while (over < probe && probe < fitting) {
      bool fits = false;
      if (!fitsAt(open, probe, fits)) return false;
      (fits ? fitting : over) = probe;
      probe = (over + fitting) / 2;
    }
    if (fitting != coded) {
      setOpen(open, fitting);
      return finalPass();
    }
    setOpen(open, coded);
    for (int32_t i = 0; i < slices; ++i) {
      at(i).final = 1;
      at(i).codedSize = kept[size_t(i)].codedSize;
      std::memcpy(at(i).stats, kept[size_t(i)].stats, sizeof at(i).stats);
    }
    return true;
  }

  bool run(const ProResPictureParams& params) {
    if (params.rateControl != 4 || payloadSum() <= target) return finalPass();
    int64_t scale = 0;
    const int64_t small = searchScale(params.quantIndex, &scale);
    const int32_t index = proResScaleIndex(int32_t(scale));
    std::vector<int32_t> open;
    for (int32_t i = 0; i < slices; ++i)
      if (at(i).quantIndex == 0) open.push_back(i);
    setOpen(open, index);
    if (!finalPass()) return false;
    if (!open.empty() && payloadSum() <= target) return refine(open, params.quantIndex, index);
    return redistribute(small);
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

int32_t proResSliceHeaderSize(const ProResPictureEncoder& picture) { return picture.encoder->sliceHeaderSize; }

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
  if (mbWidth != picture->mbWidth || mbHeight != picture->mbHeight || encoder.chromaFormat != picture->chromaFormat) {
    if (!buildGeometry(picture, mbWidth, mbHeight, encoder.chromaFormat, slicesPerRow)) return kProResEncodeOutOfMemory;
  }
  picture->alpha = encoder.alphaChoice;
  if (picture->alpha->alphaType != 0 && !assignAlphaStore(picture, slices)) return kProResEncodeOutOfMemory;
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
    slice.rcMode = 0;
    slice.final = 0;
    slice.quantIndex = params.quantIndex;
    slice.profile = params.profile;
  }
  if (!runJobs(picture, pool)) return kProResEncodeOutOfMemory;
  for (ProResEncodeJob& job : picture->jobs) job.pass = 1;
  const int32_t headerSize = encoder.sliceHeaderSize;
  const int64_t overhead = int64_t(kSliceAllowance) * slices + picture->pictureHeaderSize;
  RateControl control{picture, pool, headerSize, slices, params.target - overhead, params.limit - overhead};
  try {
    if (!control.run(params)) return kProResEncodeOutOfMemory;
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
    const ProResPictureEncoder& picture = *slices[0].picture;
    for (int32_t i = 0; i < job->sliceCount; ++i) proResEncodeSliceAlpha(&slices[i], job);
    const ProResEncodeSource* source = job->source;
    const uint8_t* rowBase = job->rowBase;
    const int32_t bytesPer16 = job->bytesPer16;
    if (!proResPrepareRow(context, job, picture.chromaFormat, picture.reader.matrix)) {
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
