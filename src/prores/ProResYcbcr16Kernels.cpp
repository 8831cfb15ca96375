/*
 * Writes decoded macroblocks as rows of 16-bit 4:2:2 groups (Cb, Y'0, Cr, Y'1) and packs such rows
 * into 'v210'. The store kernel builds each 16-pixel row in a 64-byte buffer and hands it to the
 * row writer; its template arguments choose the sample scale, the chroma layout and the write
 * mode. The source holds 64-sample blocks: four of luma, then Cb and Cr in turn. The packer runs
 * afterwards, on rows that are already in the 'w216' scale.
 */
#include "prores/ProResYcbcr16Kernels.h"

#include <type_traits>

#include "prores/ProResRowWriter.h"

namespace {

// 13-bit decoded samples to 'v216': 64 x the 10-bit code with fraction bits.
struct ToV216 {
  static uint32_t convert(int32_t s) { return proResV216Sample(s); }
  static __m128i convert8(__m128i s) { return proResV216Samples8(s); }
};
// 10-bit decoded samples to 'w216': codes 4..1019 shifted left by 6.
struct ToW216 {
  // The clamp comes before the offset: -508 becomes code 4, stored as 256, and 507 becomes code
  // 1019, stored as 65216. The low six bits stay zero, which packWord relies on. convert8 must
  // give the same values.
  static uint32_t convert(int32_t s) { return uint32_t(((s < -508 ? -508 : (s > 507 ? 507 : s)) + 512) * 64); }
  static __m128i convert8(__m128i s) {
    const __m128i clamped = _mm_min_epi16(_mm_max_epi16(s, _mm_set1_epi16(-508)), _mm_set1_epi16(507));
    // The largest result, 65216, fits 16 unsigned bits, so the shift loses nothing.
    return _mm_slli_epi16(_mm_add_epi16(clamped, _mm_set1_epi16(512)), 6);
  }
};

// Chroma of group k (pixels 2k, 2k + 1) in output row y of a macroblock.
struct Chroma422 {
  // Upper rows take Cb from block 4, lower ones from block 6; Cr is in the block after.
  static int32_t cbBlock(int32_t y, int32_t) { return 4 + 2 * (y >> 3); }
  static int32_t sample(int32_t k) { return k; }
};
// 4:4:4 chroma of the even pixel: left quarters for groups 0-3, right ones for 4-7.
struct Chroma444 {
  // Group 5 of row 9 covers pixels 10 and 11: its Cb is block 4 + 2 * (2 + 1) = 10, column 2. The
  // chroma of pixel 11 is dropped, not averaged in.
  static int32_t cbBlock(int32_t y, int32_t k) { return 4 + 2 * (2 * (k >> 2) + (y >> 3)); }
  static int32_t sample(int32_t k) { return 2 * (k & 3); }
};


// One 4:2:2 output row of a macroblock as 8 groups: Cb and Cr interleave with
// the luma pairs of the left and then the right block.
template <class Sample>
void groups422(const int16_t* lumaLeft, const int16_t* cbRow, const int16_t* crRow, uint8_t* row) {
  // The right luma block follows the left one directly, 64 samples on.
  const __m128i left = Sample::convert8(proResLoad8(lumaLeft));
  const __m128i right = Sample::convert8(proResLoad8(lumaLeft + 64));
  const __m128i cb = Sample::convert8(proResLoad8(cbRow));
  const __m128i cr = Sample::convert8(proResLoad8(crRow));
  const __m128i chromaLow = _mm_unpacklo_epi16(cb, cr);
  const __m128i chromaHigh = _mm_unpackhi_epi16(cb, cr);
  __m128i* out = reinterpret_cast<__m128i*>(row);
  // Low chroma is Cb0 Cr0 Cb1 Cr1 and so on; interleaved with luma it gives Cb0 Y0 Cr0 Y1. These
  // stores need row to be aligned to 16 bytes.
  _mm_store_si128(out + 0, _mm_unpacklo_epi16(chromaLow, left));
  _mm_store_si128(out + 1, _mm_unpackhi_epi16(chromaLow, left));
  _mm_store_si128(out + 2, _mm_unpacklo_epi16(chromaHigh, right));
  _mm_store_si128(out + 3, _mm_unpackhi_epi16(chromaHigh, right));
}

template <class Sample, class Chroma, ProResRowWrite Mode>
void storeGroups(uint8_t* dst, const int16_t* src, int32_t dstRowBytes, int32_t rows, const uint8_t*, int32_t,
                 int32_t) {
  alignas(16) uint8_t row[64];
  // Rows may be 16 at most: at y = 16 the luma would be read from block 4, which is chroma.
  for (int32_t y = 0; y < rows; ++y) {
    const int32_t inRow = 8 * (y & 7);
    const int16_t* lumaLeft = src + 64 * (2 * (y >> 3)) + inRow;
    // 4:2:2 chroma has one sample per group, so whole vectors interleave directly. 4:4:4 needs
    // every second sample and goes through the loop over groups.
    if constexpr (std::is_same_v<Chroma, Chroma422>) {
      const int32_t cb = Chroma::cbBlock(y, 0);
      groups422<Sample>(lumaLeft, src + 64 * cb + inRow, src + 64 * (cb + 1) + inRow, row);
      proResWriteRow<Mode>(dst + int64_t(y) * dstRowBytes, row, 64);
      continue;
    }
    for (int32_t k = 0; k < 8; ++k) {
      const int32_t cb = Chroma::cbBlock(y, k);
      const int32_t at = inRow + Chroma::sample(k);
      // Groups 0 to 3 read the left luma block and 4 to 7 the right one, two samples each.
      const int16_t* luma = lumaLeft + 64 * (k >> 2) + 2 * (k & 3);
      uint8_t* group = row + 8 * k;
      proResPutLittle16(group, Sample::convert(src[64 * cb + at]));
      proResPutLittle16(group + 2, Sample::convert(luma[0]));
      proResPutLittle16(group + 4, Sample::convert(src[64 * (cb + 1) + at]));
      proResPutLittle16(group + 6, Sample::convert(luma[1]));
    }
    proResWriteRow<Mode>(dst + int64_t(y) * dstRowBytes, row, 64);
  }
}

// One kernel compiled for two write modes; the general form has to come first and the aligned one
// second.
template <class Sample, class Chroma, ProResRowWrite General, ProResRowWrite Aligned>
constexpr ProResKernelPair pair() {
  return ProResKernelPair{storeGroups<Sample, Chroma, General>, storeGroups<Sample, Chroma, Aligned>};
}

constexpr ProResRowWrite kPlain = ProResRowWrite::kPlain;
constexpr ProResRowWrite kAligned = ProResRowWrite::kPlainAligned;
constexpr ProResRowWrite kStream4 = ProResRowWrite::kStream4;
constexpr ProResRowWrite kStream16 = ProResRowWrite::kStream16;

// Three 16-bit samples with zero low 6 bits into one word of three 10-bit fields.
inline uint32_t packWord(const uint8_t* samples) {
  // The fields land at bits 0, 10 and 20. A sample with any of its low six bits set would spill
  // into the field below, so 'v216' rows with fraction bits cannot be packed here.
  return (proResLittle16(samples) >> 6) | (proResLittle16(samples + 2) << 4) | (proResLittle16(samples + 4) << 14);
}

// Three groups are 12 samples, which fill four words of three samples, 24 bytes into 16.
void packBlock(const uint8_t* groups, uint8_t* out) {
  for (int32_t word = 0; word < 4; ++word) proResPutLittle32(out + 4 * word, packWord(groups + 6 * word));
}

}  // namespace

// The pairs are built from constant expressions, so they are ready before any dynamic
// initialisation runs.
const ProResKernelPair proResStore422ToV216 = pair<ToV216, Chroma422, kStream4, kStream16>();
const ProResKernelPair proResStore444ToV216 = pair<ToV216, Chroma444, kStream4, kStream16>();
const ProResKernelPair proResStore422ToW216 = pair<ToW216, Chroma422, kPlain, kAligned>();
const ProResKernelPair proResStore444ToW216 = pair<ToW216, Chroma444, kPlain, kAligned>();
const ProResKernelPair proResStore422ToV216Intermediate = pair<ToV216, Chroma422, kPlain, kAligned>();

void proResPackW216ToV210(const uint8_t* intermediate, int32_t intermediatePitch, uint8_t* destination,
                          int32_t destinationRowBytes, int32_t width, int32_t rows) {
  // Width 8 needs two blocks, hence 32 bytes per row. Negative row bytes fail this test as well,
  // so bottom-up destinations are not written.
  if (width < 1 || int64_t(destinationRowBytes) < int64_t((width + 5) / 6) * 16) return;
  const int32_t wholeBlocks = width / 6;
  const int32_t remaining = width - wholeBlocks * 6;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* source = intermediate + int64_t(y) * intermediatePitch;
    uint8_t* out = destination + int64_t(y) * destinationRowBytes;
    for (int32_t block = 0; block < wholeBlocks; ++block) packBlock(source + 24 * block, out + 16 * block);
    if (remaining > 0) {
      // Beyond the width the block is filled with black (chroma 512, luma 64).
      uint8_t scratch[24];
      for (int32_t group = 0; group < 3; ++group) {
        proResPutLittle16(scratch + 8 * group, 512 << 6);
        proResPutLittle16(scratch + 8 * group + 2, 64 << 6);
        proResPutLittle16(scratch + 8 * group + 4, 512 << 6);
        proResPutLittle16(scratch + 8 * group + 6, 64 << 6);
      }
      // Only whole groups are copied, since two pixels share the chroma. A remainder of 3 copies
      // two groups, 16 bytes, and the third stays black; the copy must follow the fill.
      std::memcpy(scratch, source + 24 * wholeBlocks, size_t(8 * ((remaining + 1) / 2)));
      packBlock(scratch, out + 16 * wholeBlocks);
    }
  }
}
