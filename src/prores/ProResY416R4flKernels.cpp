#include "prores/ProResY416R4flKernels.h"

#include <cstring>
#include <type_traits>

#include "prores/ProResRowWriter.h"

namespace {

// 'y416': the 'v216' scale, little-endian, A Y' Cb Cr. Its rows are built
// eight pixels at a time (buildY416Row); the seam pass uses the mean.
struct Y416 {
  using Value = uint16_t;
  // The rounded-up mean of two neighbours, as _mm_avg_epu16 computes it.
  static Value mean(Value a, Value b) { return Value((uint32_t(a) + b + 1) >> 1); }
};

// 'r4fl': codes 0 to 1020 scaled by 1/8160, luma offset to video black.
struct R4fl {
  using Value = float;
  static constexpr Value kOpaque = 1.0f;
  static constexpr float kScale = 1.0f / 8160.0f;
  static int32_t clamp(int32_t s) { return s < -4096 ? -4096 : (s > 4064 ? 4064 : s); }
  static Value luma(int32_t s) { return float(clamp(s) + 3584) * kScale; }
  static Value chroma(int32_t s) { return float(clamp(s) + 4096) * kScale; }
  static Value mean(Value a, Value b) { return (a + b) * 0.5f; }
};

template <class T>
inline T load(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// One output row of 16 pixels; chroma of a 4:2:2 row is up-sampled inside
// the macroblock and pixel 15 repeats pixel 14 until the seam pass.
template <class F, bool Is444, bool Alpha>
void buildRow(const int16_t* src, int32_t y, const uint8_t* alphaRow, typename F::Value* out) {
  using Value = typename F::Value;
  const int32_t lower = y >> 3;
  const int32_t inRow = 8 * (y & 7);
  Value cb[16];
  Value cr[16];
  if constexpr (Is444) {
    for (int32_t x = 0; x < 16; ++x) {
      const int32_t block = 4 + 2 * (2 * (x >> 3) + lower);
      cb[x] = F::chroma(src[64 * block + inRow + (x & 7)]);
      cr[x] = F::chroma(src[64 * (block + 1) + inRow + (x & 7)]);
    }
  } else {
    const int16_t* cbRow = src + 64 * (4 + 2 * lower) + inRow;
    for (int32_t j = 0; j < 8; ++j) {
      cb[2 * j] = F::chroma(cbRow[j]);
      cr[2 * j] = F::chroma(cbRow[64 + j]);
    }
    for (int32_t j = 0; j < 7; ++j) {
      cb[2 * j + 1] = F::mean(cb[2 * j], cb[2 * j + 2]);
      cr[2 * j + 1] = F::mean(cr[2 * j], cr[2 * j + 2]);
    }
    cb[15] = cb[14];
    cr[15] = cr[14];
  }
  for (int32_t x = 0; x < 16; ++x) {
    out[4 * x] = Alpha ? load<Value>(alphaRow + sizeof(Value) * size_t(x)) : F::kOpaque;
    out[4 * x + 1] = F::luma(src[64 * (2 * lower + (x >> 3)) + inRow + (x & 7)]);
    out[4 * x + 2] = cb[x];
    out[4 * x + 3] = cr[x];
  }
}

// A 4:2:2 chroma row of 8 converted samples as 16 pixels: the even pixels
// co-sited, the odd ones the rounded-up mean with the next sample; pixel 15
// averages sample 7 with itself, which repeats pixel 14.
void upsample422(__m128i samples, __m128i* low, __m128i* high) {
  const __m128i last = _mm_slli_si128(_mm_srli_si128(samples, 14), 14);
  const __m128i odd = _mm_avg_epu16(samples, _mm_or_si128(_mm_srli_si128(samples, 2), last));
  *low = _mm_unpacklo_epi16(samples, odd);
  *high = _mm_unpackhi_epi16(samples, odd);
}

// Eight pixels' A, Y', Cb and Cr into 64 bytes of A Y' Cb Cr.
void interleave8(__m128i a, __m128i y, __m128i cb, __m128i cr, __m128i* out) {
  const __m128i ayLow = _mm_unpacklo_epi16(a, y);
  const __m128i ayHigh = _mm_unpackhi_epi16(a, y);
  const __m128i chromaLow = _mm_unpacklo_epi16(cb, cr);
  const __m128i chromaHigh = _mm_unpackhi_epi16(cb, cr);
  out[0] = _mm_unpacklo_epi32(ayLow, chromaLow);
  out[1] = _mm_unpackhi_epi32(ayLow, chromaLow);
  out[2] = _mm_unpacklo_epi32(ayHigh, chromaHigh);
  out[3] = _mm_unpackhi_epi32(ayHigh, chromaHigh);
}

// buildRow for 'y416', with the same blocks and values.
template <bool Is444, bool Alpha>
void buildY416Row(const int16_t* src, int32_t y, const uint8_t* alphaRow, uint16_t* out) {
  const int32_t lower = y >> 3;
  const int32_t inRow = 8 * (y & 7);
  __m128i cb[2];
  __m128i cr[2];
  if constexpr (Is444) {
    for (int32_t half = 0; half < 2; ++half) {
      const int32_t block = 4 + 2 * (2 * half + lower);
      cb[half] = proResV216Samples8(proResLoad8(src + 64 * block + inRow));
      cr[half] = proResV216Samples8(proResLoad8(src + 64 * (block + 1) + inRow));
    }
  } else {
    const int16_t* cbRow = src + 64 * (4 + 2 * lower) + inRow;
    upsample422(proResV216Samples8(proResLoad8(cbRow)), &cb[0], &cb[1]);
    upsample422(proResV216Samples8(proResLoad8(cbRow + 64)), &cr[0], &cr[1]);
  }
  const int16_t* luma = src + 64 * (2 * lower) + inRow;
  auto* pixels = reinterpret_cast<__m128i*>(out);
  for (int32_t half = 0; half < 2; ++half) {
    const __m128i a =
        Alpha ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(alphaRow) + half) : _mm_set1_epi16(-1);
    interleave8(a, proResV216Samples8(proResLoad8(luma + 64 * half)), cb[half], cr[half], pixels + 4 * half);
  }
}

template <class F, bool Is444, bool Alpha, ProResRowWrite Mode>
void store(uint8_t* dst, const int16_t* src, int32_t dstRowBytes, int32_t rows, const uint8_t* alpha,
           int32_t alphaRowBytes, int32_t) {
  alignas(16) typename F::Value row[64];
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* alphaRow = Alpha ? alpha + int64_t(y) * alphaRowBytes : nullptr;
    if constexpr (std::is_same_v<F, Y416>)
      buildY416Row<Is444, Alpha>(src, y, alphaRow, row);
    else
      buildRow<F, Is444, Alpha>(src, y, alphaRow, row);
    // Both formats are little-endian on this platform, so the values go out as they are.
    proResWriteRow<Mode>(dst + int64_t(y) * dstRowBytes, reinterpret_cast<const uint8_t*>(row), int32_t(sizeof row));
  }
}

template <class F, bool Is444, bool Alpha>
constexpr ProResKernelPair streamingYcbcrPair() {
  return {store<F, Is444, Alpha, ProResRowWrite::kStream4>, store<F, Is444, Alpha, ProResRowWrite::kStream16>};
}

template <class F>
void fixSeams(uint8_t* destination, int32_t rowBytes, int32_t width, int32_t rows) {
  using Value = typename F::Value;
  constexpr size_t kPixel = 4 * sizeof(Value);
  const int32_t seams = (width - 1) / 16;
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* line = destination + int64_t(y) * rowBytes;
    for (int32_t m = 1; m <= seams; ++m) {
      uint8_t* pixel = line + kPixel * size_t(16 * m - 1);
      for (size_t c = 2; c < 4; ++c) {
        const Value mean = F::mean(load<Value>(pixel - kPixel + c * sizeof(Value)),
                                   load<Value>(pixel + kPixel + c * sizeof(Value)));
        std::memcpy(pixel + c * sizeof(Value), &mean, sizeof mean);
      }
    }
  }
}

}  // namespace

const ProResKernelPair proResStore422ToY416 = streamingYcbcrPair<Y416, false, false>();
const ProResKernelPair proResStore422ToY416Alpha = streamingYcbcrPair<Y416, false, true>();
const ProResKernelPair proResStore444ToY416 = streamingYcbcrPair<Y416, true, false>();
const ProResKernelPair proResStore444ToY416Alpha = streamingYcbcrPair<Y416, true, true>();
const ProResKernelPair proResStore422ToR4fl = streamingYcbcrPair<R4fl, false, false>();
const ProResKernelPair proResStore422ToR4flAlpha = streamingYcbcrPair<R4fl, false, true>();
const ProResKernelPair proResStore444ToR4fl = streamingYcbcrPair<R4fl, true, false>();
const ProResKernelPair proResStore444ToR4flAlpha = streamingYcbcrPair<R4fl, true, true>();

void proResFixY416ChromaSeams(uint8_t* destination, int32_t rowBytes, int32_t width, int32_t rows) {
  fixSeams<Y416>(destination, rowBytes, width, rows);
}

void proResFixR4flChromaSeams(uint8_t* destination, int32_t rowBytes, int32_t width, int32_t rows) {
  fixSeams<R4fl>(destination, rowBytes, width, rows);
}
