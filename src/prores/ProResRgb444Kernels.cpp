/*
 * Turns one decoded 4:4:4 macroblock, 12 blocks of 64 samples, into 16-pixel rows of RGB, with
 * fixed or decoded alpha. store444 locates the blocks behind a row, converts and packs them into a
 * local buffer, then hands that buffer to proResWriteRow in the mode set by a template argument.
 * The b64a, RGB48 and RGBA64 packers take eight pixels at a time through packEight and rgbEight;
 * the others go pixel by pixel. The constants at the end bind each layout to its two write modes.
 */
#include "prores/ProResRgb444Kernels.h"

#include <type_traits>

#include "prores/ProResB64aVector.h"
#include "prores/ProResRgbPackers.h"

namespace {

// Alpha source of the 'b64a' pairs: opaque, or the decoded 16-bit values.
struct OpaqueAlpha {
  static uint32_t at(const uint8_t*, int32_t) { return 65535; }
};
struct OpaqueAlpha8 {
  static uint32_t at(const uint8_t*, int32_t) { return 255; }
};
struct DecodedAlpha16 {
  static uint32_t at(const uint8_t* row, int32_t x) {
    uint16_t value;
    // Copying bytes lets the alpha row have any alignment; pixel 3 comes from bytes 6 and 7.
    std::memcpy(&value, row + 2 * x, 2);
    return value;
  }
};

struct DecodedAlpha8 {
  static uint32_t at(const uint8_t* row, int32_t x) { return row[x]; }
};

// Eight samples of a block row as four-lane single-precision halves.
inline void widen(__m128i samples, __m128& low, __m128& high) {
  // Pairing a sample with itself puts it in the upper half of a 32-bit lane, and the arithmetic
  // shift brings it down with its sign: 0xFFFD becomes 0xFFFDFFFD, then -3.
  low = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16));
  high = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(samples, samples), 16));
}

// Eight pixels of one block row, as 16-bit R, G, B: the steps of
// proResConvertSample, four lanes at a time.
void rgbEight(const int16_t* sY, const int16_t* sCb, const int16_t* sCr, const ProResRgbCoefficients& k, __m128i& r,
              __m128i& g, __m128i& b) {
  __m128 y0, y1, cb0, cb1, cr0, cr1;
  // The add wraps at 16 bits, so a luma sample above 29183 would turn negative. The aligned loads
  // here need block rows on 16-byte boundaries.
  const __m128i shifted = _mm_add_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(sY)), _mm_set1_epi16(3584));
  widen(shifted, y0, y1);
  widen(_mm_load_si128(reinterpret_cast<const __m128i*>(sCb)), cb0, cb1);
  widen(_mm_load_si128(reinterpret_cast<const __m128i*>(sCr)), cr0, cr1);
  const __m128 kY = _mm_set1_ps(k.kY);
  const __m128 kR = _mm_set1_ps(k.kR);
  const __m128 kB = _mm_set1_ps(k.kB);
  const __m128 kGr = _mm_set1_ps(k.kGr);
  const __m128 kGb = _mm_set1_ps(k.kGb);
  y0 = _mm_mul_ps(kY, y0);
  y1 = _mm_mul_ps(kY, y1);
  r = proResChannel16(_mm_add_ps(y0, _mm_mul_ps(kR, cr0)), _mm_add_ps(y1, _mm_mul_ps(kR, cr1)), false);
  b = proResChannel16(_mm_add_ps(y0, _mm_mul_ps(kB, cb0)), _mm_add_ps(y1, _mm_mul_ps(kB, cb1)), false);
  // Summed as luma, Cb, then Cr; float results can change with the order.
  g = proResChannel16(_mm_add_ps(_mm_add_ps(y0, _mm_mul_ps(kGb, cb0)), _mm_mul_ps(kGr, cr0)),
                      _mm_add_ps(_mm_add_ps(y1, _mm_mul_ps(kGb, cb1)), _mm_mul_ps(kGr, cr1)), false);
}

// Eight pixels of one block row in the packer's layout.
template <class Pack>
void packEight(const int16_t* sY, const int16_t* sCb, const int16_t* sCr, const uint8_t* alphaRow,
               const ProResRgbCoefficients& k, uint8_t* out) {
  __m128i r, g, b;
  rgbEight(sY, sCb, sCr, k, r, g, b);
  if constexpr (std::is_same_v<Pack, ProResPackRgb48>) {
    proResStoreRgb48x8(out, r, g, b);
  } else if constexpr (std::is_same_v<Pack, ProResPackRgba64>) {
    proResStoreRgba64x8(out, r, g, b);
  } else {
    // All bits set is 65535 in each lane, opaque unless decoded alpha replaces it.
    __m128i a = _mm_set1_epi16(-1);
    if (alphaRow != nullptr) a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alphaRow));
    proResStoreB64a8(out, a, r, g, b);
  }
}

// rows must be at most 16, since row 16 would index chroma blocks as luma. Rows go out at their
// full 16 pixels, and a decoded-alpha kernel needs a non-null alpha.
template <class Pack, class Alpha, ProResRowWrite Mode>
void store444(uint8_t* dst, const int16_t* src, int32_t dstRowBytes, int32_t rows, const uint8_t* alpha,
              int32_t alphaRowBytes, int32_t matrix) {
  ProResRoundingScope rounding;
  const ProResRgbCoefficients k = proResRgbCoefficients(matrix, Pack::kFullScale, 8);
  alignas(16) uint8_t row[16 * Pack::kBytes];
  for (int32_t y = 0; y < rows; ++y) {
    const int32_t inRow = 8 * (y & 7);
    const uint8_t* alphaRow = alpha != nullptr ? alpha + int64_t(y) * alphaRowBytes : nullptr;
    if constexpr (std::is_same_v<Pack, ProResPackB64a> || std::is_same_v<Pack, ProResPackRgb48> ||
                  std::is_same_v<Pack, ProResPackRgba64>) {
      for (int32_t half = 0; half < 2; ++half) {
        // Luma blocks run row by row, but chroma pairs run down the left column first: for y = 2
        // and half = 1, luma is block 1, while quadrant 2 gives Cb block 8 and Cr block 9.
        const int32_t quadrant = 2 * half + (y >> 3);
        packEight<Pack>(src + 64 * (2 * (y >> 3) + half) + inRow, src + 64 * (4 + 2 * quadrant) + inRow,
                        src + 64 * (5 + 2 * quadrant) + inRow,
                        std::is_same_v<Alpha, DecodedAlpha16> ? alphaRow + 16 * half : nullptr, k,
                        row + 8 * Pack::kBytes * half);
      }
      proResWriteRow<Mode>(dst + int64_t(y) * dstRowBytes, row, 16 * Pack::kBytes);
      // The loop below is still compiled for these packers, so they need a put as well.
      continue;
    }
    for (int32_t x = 0; x < 16; ++x) {
      const int32_t right = x >> 3;
      const int32_t lower = y >> 3;
      const int32_t at = inRow + (x & 7);
      // For x = 9 and y = 2, at is 17 and the samples are 81, 529 and 593.
      const int32_t quadrant = 2 * right + lower;
      const int16_t sY = src[64 * (2 * lower + right) + at];
      const int16_t sCb = src[64 * (4 + 2 * quadrant) + at];
      const int16_t sCr = src[64 * (5 + 2 * quadrant) + at];
      Pack::put(row + x * Pack::kBytes, proResConvertSample(k, sY, sCb, sCr, Pack::kFullScale), Alpha::at(alphaRow, x));
    }
    proResWriteRow<Mode>(dst + int64_t(y) * dstRowBytes, row, 16 * Pack::kBytes);
  }
}

template <class Pack, class Alpha>
constexpr ProResKernelPair streamingPair() {
  // Both kernels compute the same pixels and differ only in the write mode.
  return ProResKernelPair{store444<Pack, Alpha, ProResRowWrite::kStream4>,
                          store444<Pack, Alpha, ProResRowWrite::kStream16>};
}

}  // namespace

const ProResKernelPair proResStore444ToB64a = streamingPair<ProResPackB64a, OpaqueAlpha>();
const ProResKernelPair proResStore444ToB64aAlpha = streamingPair<ProResPackB64a, DecodedAlpha16>();
const ProResKernelPair proResStore444ToArgb = streamingPair<ProResPackArgb, OpaqueAlpha8>();
const ProResKernelPair proResStore444ToArgbAlpha = streamingPair<ProResPackArgb, DecodedAlpha8>();
const ProResKernelPair proResStore444ToBgra = streamingPair<ProResPackBgra, OpaqueAlpha8>();
const ProResKernelPair proResStore444ToBgraAlpha = streamingPair<ProResPackBgra, DecodedAlpha8>();
const ProResKernelPair proResStore444ToRgb48 = streamingPair<ProResPackRgb48, OpaqueAlpha>();
const ProResKernelPair proResStore444ToRgba64 = streamingPair<ProResPackRgba64, OpaqueAlpha>();
const ProResKernelPair proResStore444ToR10k = streamingPair<ProResPackR10k, OpaqueAlpha>();
const ProResKernelPair proResStore444ToR210 = streamingPair<ProResPackR210, OpaqueAlpha>();
const ProResKernelPair proResStore444ToN302 = streamingPair<ProResPackN302, OpaqueAlpha>();
