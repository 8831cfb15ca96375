/*
 * Brings one row of macroblocks into a form the readers accept, working in a buffer owned by the
 * worker context. proResPrepareRow picks at most one of three paths: unpacking v210, converting
 * RGB to v216 with filtered chroma, or copying a Y'CbCr row and filtering the copy in place. It
 * then redirects the job to the buffer and to the context's intermediate source description. The
 * next preparation with the same context overwrites both, so a job has to be consumed before that.
 */
#include "prores/ProResRowPreparation.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "prores/ProResEncoderSlice.h"
#include "prores/ProResMacroblockReader.h"
#include "prores/ProResPixelFormat.h"
#include "prores/ProResRgbConversion.h"
#include "prores/ProResSampleBytes.h"

namespace {

// Takes a value centred on zero, because saturation happens in the signed 16-bit range; adding
// 32768 afterwards gives 0 to 65535.
inline uint32_t roundToV216(float v) { return uint32_t(proResRoundSat16(v) + 32768); }

struct Rgb {
  float r, g, b;
};

struct ArgbPixels {
  static constexpr double kMaximum = 255;
  static Rgb at(const uint8_t* row, int32_t x) {
    const uint8_t* p = row + 4 * x;
    return {float(p[1]), float(p[2]), float(p[3])};
  }
};
struct B64aPixels {
  static constexpr double kMaximum = 65535;
  static Rgb at(const uint8_t* row, int32_t x) {
    const uint8_t* p = row + 8 * x;
    return {float(proResBig16(p + 2)), float(proResBig16(p + 4)), float(proResBig16(p + 6))};
  }
};
// Shift is the number of unused low bits below blue: 2 for R10k, 0 for r210.
template <int Shift>
struct TenBitPixels {
  static constexpr double kMaximum = 1023;
  static Rgb at(const uint8_t* row, int32_t x) {
    const uint32_t w = proResBig32(row + 4 * x);
    return {float((w >> (20 + Shift)) & 1023), float((w >> (10 + Shift)) & 1023), float((w >> Shift) & 1023)};
  }
};

struct V216Weights {
  float y[3], cb[3], cr[3];  // R, G, B
};

// Luma weights add up to 56064 / m, so full white spans 56064 steps. Chroma weights carry a
// quarter of the final scale because the 1-2-1 filter sums four pixels: full blue gives 4 x 7168 =
// 28672, stored as 61440. Each chroma triple sums to zero, which keeps greys at 32768.
V216Weights v216Weights(int32_t matrix, double m) {
  double kr, kb;
  proResLumaWeights(matrix, &kr, &kb);
  const double kg = 1 - kr - kb;
  return {{float(kr * 56064 / m), float(kg * 56064 / m), float(kb * 56064 / m)},
          {float(-kr / (1 - kb) * 7168 / m), float(-kg / (1 - kb) * 7168 / m), float(7168 / m)},
          {float(7168 / m), float(-kg / (1 - kr) * 7168 / m), float(-kb / (1 - kr) * 7168 / m)}};
}

// Float addition is not associative, so regrouping these terms can change the last bit and with it
// a rounded output sample.
inline float weightedTerm(const float* w, const Rgb& p) { return w[2] * p.b + (w[1] * p.g + w[0] * p.r); }

// Emits Cb, Y, Cr, Y for every two pixels, with chroma centred on the even pixel. A lookup table,
// when given, is indexed by the raw component value, so it needs kMaximum + 1 entries, and its
// results must stay on that same scale.
template <class Pixels>
void convertRowsToV216(const uint8_t* src, int32_t srcRowBytes, uint8_t* dst, int32_t dstRowBytes, int32_t width,
                       int32_t rows, int32_t matrix, const float* lookupTable) {
  // proResRoundSat16 rounds in the processor's current mode, so the mode is pinned for the whole
  // conversion.
  ProResRoundingScope nearest;
  const V216Weights w = v216Weights(matrix, Pixels::kMaximum);
  auto pixel = [&](const uint8_t* row, int32_t x) {
    // Repeats the edge pixels: x - 1 at the left edge reads pixel 0, and with an odd width the
    // last pair reads its final pixel twice, giving two equal luma samples.
    x = x < 0 ? 0 : (x >= width ? width - 1 : x);
    Rgb p = Pixels::at(row, x);
    if (lookupTable != nullptr) p = {lookupTable[int32_t(p.r)], lookupTable[int32_t(p.g)], lookupTable[int32_t(p.b)]};
    return p;
  };
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* row = src + int64_t(y) * srcRowBytes;
    uint8_t* out = dst + int64_t(y) * dstRowBytes;
    for (int32_t x = 0; x < width; x += 2, out += 8) {
      const Rgb left = pixel(row, x - 1);
      const Rgb here = pixel(row, x);
      const Rgb right = pixel(row, x + 1);
      const float cb = 2 * weightedTerm(w.cb, here) + (weightedTerm(w.cb, right) + weightedTerm(w.cb, left));
      const float cr = 2 * weightedTerm(w.cr, here) + (weightedTerm(w.cr, right) + weightedTerm(w.cr, left));
      proResPutLittle16(out, roundToV216(cb));
      // Subtracting 28672 here and adding 32768 in roundToV216 leaves an offset of 4096: black
      // becomes 4096 and white 56064 + 4096 = 60160.
      proResPutLittle16(out + 2, roundToV216(weightedTerm(w.y, here) - 28672.0f));
      proResPutLittle16(out + 4, roundToV216(cr));
      proResPutLittle16(out + 6, roundToV216(weightedTerm(w.y, right) - 28672.0f));
    }
  }
}

// Chroma of a pixel: the sample type and where Cb and Cr lie in it.
template <class Sample, int PixelBytes, int CbAt, int CrAt>
struct ChromaLayout {
  static Sample get(const uint8_t* row, int32_t x, int at) {
    Sample v;
    std::memcpy(&v, row + x * PixelBytes + at * int(sizeof(Sample)), sizeof v);
    return v;
  }
  static void set(uint8_t* row, int32_t x, int at, Sample v) {
    std::memcpy(row + x * PixelBytes + at * int(sizeof(Sample)), &v, sizeof v);
  }
};

// Integer samples round halves up through the added 2: 10, 20, 31 gives (10 + 40 + 31 + 2) >> 2 =
// 20. Float samples are averaged in double and need no such bias.
template <class Sample>
Sample filtered(Sample left, Sample here, Sample right) {
  if constexpr (std::is_floating_point_v<Sample>)
    return Sample((2.0 * here + double(left) + double(right)) * 0.25);
  else
    return Sample((uint32_t(left) + 2 * uint32_t(here) + uint32_t(right) + 2) >> 2);
}

// Can run in place because only even pixels are written while the neighbours read are odd, so no
// filtered value feeds another. A missing neighbour at either edge is replaced by the pixel
// itself.
template <class Sample, int PixelBytes, int CbAt, int CrAt>
void filterChroma(uint8_t* rows, int32_t width, int32_t count, int32_t rowBytes) {
  using Layout = ChromaLayout<Sample, PixelBytes, CbAt, CrAt>;
  for (int32_t y = 0; y < count; ++y) {
    uint8_t* row = rows + int64_t(y) * rowBytes;
    for (const int at : {CbAt, CrAt})
      for (int32_t x = 0; x < width; x += 2) {
        const Sample here = Layout::get(row, x, at);
        const Sample left = x > 0 ? Layout::get(row, x - 1, at) : here;
        const Sample right = x + 1 < width ? Layout::get(row, x + 1, at) : here;
        Layout::set(row, x, at, filtered(left, here, right));
      }
  }
}

// Grows the worker's buffer to 16 rows of at least rowBytes.
bool reserveIntermediate(ProResEncoderWorkerContext* context, int32_t rowBytes) {
  // Rounding up to 16 also covers odd widths, where the RGB converter writes a full last pair:
  // width 5 asks for 20 bytes, writes 24 and gets 32.
  const int32_t needed = (rowBytes + 15) & ~15;
  if (context->intermediate.rowBytes >= needed && context->intermediateBuffer != nullptr) return true;
  std::free(context->intermediateBuffer);
  // Cleared before allocating, so that a failure leaves a size that makes the next call try again.
  context->intermediate.rowBytes = 0;
  context->intermediateBuffer = static_cast<uint8_t*>(std::aligned_alloc(16, size_t(needed) * 16));
  context->intermediate.base = context->intermediateBuffer;
  if (context->intermediateBuffer == nullptr) return false;
  context->intermediate.rowBytes = needed;
  return true;
}

}  // namespace

// The flag has to include the 4:2:2 condition already, since proResPrepareRow filters for chroma
// format 2 only; otherwise the format named here and the prepared row would disagree. Y'CbCr
// formats keep their own format because filtering does not alter their layout.
uint32_t proResReaderFormat(uint32_t sourceFormat, bool filterChroma) {
  using namespace ProResFormat;
  if (sourceFormat == kV210) return kV216;
  if (filterChroma && proResSelectRowConverter(sourceFormat) != nullptr) return kV216;
  return sourceFormat;
}

// Each little-endian word holds three 10-bit samples, lowest bits first, and the shift by 6 moves
// them to the top of 16 bits: code 64 becomes 4096. The sample order is kept. If the source stride
// is shorter than 16 bytes per started group of six pixels, nothing is written to dst.
void proResUnpackV210Rows(const uint8_t* src, int32_t srcRowBytes, uint8_t* dst, int32_t dstRowBytes, int32_t width,
                          int32_t rows) {
  if (srcRowBytes < 16 * ((width + 5) / 6)) return;
  const int32_t samples = 2 * width;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* in = src + int64_t(y) * srcRowBytes;
    uint8_t* out = dst + int64_t(y) * dstRowBytes;
    for (int32_t s = 0; s < samples; s += 3, in += 4)
      for (int32_t k = 0; k < 3 && s + k < samples; ++k)
        proResPutLittle16(out + 2 * (s + k), ((proResLittle32(in) >> (10 * k)) & 1023) << 6);
  }
}

ProResConvertRowsRoutine proResSelectRowConverter(uint32_t pixelFormat) {
  switch (pixelFormat) {
    case ProResFormat::kArgb: return convertRowsToV216<ArgbPixels>;
    case ProResFormat::kB64a: return convertRowsToV216<B64aPixels>;
    case ProResFormat::kR10k: return convertRowsToV216<TenBitPixels<2>>;
    case ProResFormat::kR210: return convertRowsToV216<TenBitPixels<0>>;
    default: return nullptr;
  }
}

ProResFilterChromaRoutine proResSelectChromaFilter(uint32_t pixelFormat) {
  switch (pixelFormat) {
    case ProResFormat::kR408:
    case ProResFormat::kY408: return filterChroma<uint8_t, 4, 2, 3>;
    case ProResFormat::kV408: return filterChroma<uint8_t, 4, 0, 2>;
    case ProResFormat::kY416: return filterChroma<uint16_t, 8, 2, 3>;
    case ProResFormat::kR4fl: return filterChroma<float, 16, 2, 3>;
    default: return nullptr;
  }
}

// Returns true with the job untouched when no preparation is needed, and false with the job still
// on the caller's picture when allocation fails. The buffer holds 16 rows, so job->rows must not
// exceed 16.
bool proResPrepareRow(ProResEncoderWorkerContext* context, ProResEncodeJob* job, int32_t chromaFormat,
                      int32_t matrix) {
  const ProResEncodeSource& source = *job->source;
  const bool filter = source.filterChroma != 0 && chromaFormat == 2;
  const ProResConvertRowsRoutine converter = filter ? proResSelectRowConverter(source.pixelFormat) : nullptr;
  const ProResFilterChromaRoutine chromaFilter = filter ? proResSelectChromaFilter(source.pixelFormat) : nullptr;
  const bool unpack = source.pixelFormat == ProResFormat::kV210;
  if (!unpack && converter == nullptr && chromaFilter == nullptr) return true;
  const int32_t copyBytes = chromaFilter != nullptr ? source.width * proResBytesPerPixel(source.pixelFormat) : 0;
  if (!reserveIntermediate(context, chromaFilter != nullptr ? copyBytes : 4 * source.width)) return false;
  ProResEncodeSource& intermediate = context->intermediate;
  uint8_t* buffer = context->intermediateBuffer;
  if (unpack) {
    proResUnpackV210Rows(job->rowBase, source.rowBytes, buffer, intermediate.rowBytes, source.width, job->rows);
  } else if (converter != nullptr) {
    converter(job->rowBase, source.rowBytes, buffer, intermediate.rowBytes, source.width, job->rows, matrix,
              source.lookupTable);
  } else {
    for (int32_t y = 0; y < job->rows; ++y)
      std::memcpy(buffer + int64_t(y) * intermediate.rowBytes, job->rowBase + int64_t(y) * source.rowBytes,
                  size_t(copyBytes));
    chromaFilter(buffer, source.width, job->rows, intermediate.rowBytes);
  }
  // The filter path keeps the source layout; the other two paths produce v216.
  intermediate.pixelFormat = chromaFilter != nullptr ? source.pixelFormat : ProResFormat::kV216;
  intermediate.width = source.width;
  intermediate.height = job->rows;
  // The filter and the lookup table have been applied by now; clearing them keeps them from being
  // applied to the prepared row again.
  intermediate.filterChroma = 0;
  intermediate.lookupTable = nullptr;
  job->source = &intermediate;
  job->rowBase = buffer;
  // v216 takes 4 bytes per pixel, hence 64 for 16 pixels.
  job->bytesPer16 = chromaFilter != nullptr ? 16 * proResBytesPerPixel(source.pixelFormat) : 64;
  return true;
}
