/*
 * Chooses and implements the store kernels of the 8-bit Y'CbCr formats, at full and reduced size.
 * The selector narrows by chroma format, pixel format, alpha and then the two shifts, until it
 * reaches a pair of kernels compiled for exactly that case. A kernel finds its samples through
 * Geometry, converts them through the format type, builds one row of a macroblock on the stack and
 * passes it to the row writer. Combinations that are not supported yield a pair of null pointers,
 * which callers have to check for.
 */
#include "prores/ProResYcbcr8Kernels.h"

#include "prores/ProResPixelFormat.h"
#include "prores/ProResRowWriter.h"

namespace {

// Clamps while the value is still 32 bits wide; narrowed first, 300 would wrap to 44.
inline uint8_t clampCode(int32_t value, int32_t low, int32_t high) {
  return uint8_t(value < low ? low : (value > high ? high : value));
}

// Per-format conversion of a precision-8 sample and byte order of a pixel.
struct Format2vuy {
  // Samples are centred on zero, so adding 128 restores the code. Codes 0 and 255 are never
  // produced.
  static constexpr int32_t kBytes = 2;
  static uint8_t luma(int32_t s) { return clampCode(s + 128, 1, 254); }
  static uint8_t chroma(int32_t s) { return clampCode(s + 128, 1, 254); }
};
// Luma is stored 16 below the usual code: a sample of -112, code 16 in '2vuy', becomes 0, and 107,
// code 235, becomes 219. Chroma keeps its offset of 128. The byte order is A, Y', Cb, Cr.
struct FormatR408 {
  static constexpr int32_t kBytes = 4;
  static constexpr uint8_t kOpaque = 255;
  static uint8_t luma(int32_t s) { return clampCode(s + 112, 0, 239); }
  static uint8_t chroma(int32_t s) { return clampCode(s + 128, 0, 255); }
  static void put(uint8_t* out, uint8_t y, uint8_t cb, uint8_t cr, uint8_t a) {
    out[0] = a;
    out[1] = y;
    out[2] = cb;
    out[3] = cr;
  }
};
// Hides only luma and inherits the rest. The kernels name the format type itself, so this version
// is chosen at compile time.
struct FormatY408 : FormatR408 {
  static uint8_t luma(int32_t s) { return clampCode(s + 128, 0, 255); }
};
// Differs from the two formats above in its byte order, with alpha last, and in the opaque value
// of 235.
struct FormatV408 {
  static constexpr int32_t kBytes = 4;
  static constexpr uint8_t kOpaque = 235;
  static uint8_t luma(int32_t s) { return clampCode(s + 128, 1, 254); }
  static uint8_t chroma(int32_t s) { return clampCode(s + 128, 1, 254); }
  static void put(uint8_t* out, uint8_t y, uint8_t cb, uint8_t cr, uint8_t a) {
    out[0] = cb;
    out[1] = y;
    out[2] = cr;
    out[3] = a;
  }
};

// Sample positions inside a macroblock of blocks bw x bh (Shift h, v).
template <int32_t H, int32_t V, bool Is444>
struct Geometry {
  // Blocks shrink with the shifts and are stored without gaps. With H = V = 1 they are 4 x 4, 16
  // samples each, and pixel (5, 6) has its luma in block 3 at 48 + 2 * 4 + 1 = 57.
  static constexpr int32_t kBw = 8 >> H;
  static constexpr int32_t kBh = 8 >> V;
  static constexpr int32_t kBlock = kBw * kBh;
  static constexpr int32_t kWidth = 16 >> H;
  static int32_t lumaAt(int32_t x, int32_t y) {
    return kBlock * (2 * (y >= kBh) + (x >= kBw)) + (y % kBh) * kBw + x % kBw;
  }
  // Cb sample of pixel x (Cr follows one block later).
  static int32_t cbAt(int32_t x, int32_t y) {
    // For the same pixel, 4:2:2 gives block 6 and column 5 / 2, so 96 + 8 + 2 = 106, while 4:4:4
    // gives block 10 and column 1, so 160 + 8 + 1 = 169.
    const int32_t lower = y >= kBh;
    if constexpr (Is444)
      return kBlock * (4 + 2 * (2 * (x >= kBw) + lower)) + (y % kBh) * kBw + x % kBw;
    else
      return kBlock * (4 + 2 * lower) + (y % kBh) * kBw + x / 2;
  }
};

// Row bytes below 16 have no aligned form: both members write them plainly.
template <ProResRowWrite Mode>
inline void writeRow(uint8_t* dst, const uint8_t* row, int32_t bytes) {
  // At H = 3 a four-byte format has rows of 8 bytes, and '2vuy' has 8 at H = 2 and 4 at H = 3.
  if (bytes % 16 != 0)
    proResWriteRow<ProResRowWrite::kPlain>(dst, row, bytes);
  else
    proResWriteRow<Mode>(dst, row, bytes);
}

// Each pass writes one pair as Cb, Y'0, Cr, Y'1. The width is 16 >> H, at least 2, so pairs always
// come out whole.
template <int32_t H, int32_t V, bool Is444, ProResRowWrite Mode>
void store2vuy(uint8_t* dst, const int16_t* src, int32_t dstRowBytes, int32_t rows, const uint8_t*, int32_t, int32_t) {
  using G = Geometry<H, V, Is444>;
  alignas(16) uint8_t row[2 * 16];
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < G::kWidth; x += 2) {
      // 4:4:4 chroma of the pair is the even pixel's.
      const int32_t cb = G::cbAt(x, y);
      uint8_t* out = row + 2 * x;
      out[0] = Format2vuy::chroma(src[cb]);
      out[1] = Format2vuy::luma(src[G::lumaAt(x, y)]);
      out[2] = Format2vuy::chroma(src[cb + G::kBlock]);
      out[3] = Format2vuy::luma(src[G::lumaAt(x + 1, y)]);
    }
    writeRow<Mode>(dst + int64_t(y) * dstRowBytes, row, 2 * G::kWidth);
  }
}

// Alpha is decoded at full size whatever the reduction: point-sampled.
template <class Format, int32_t H, int32_t V, bool Is444, bool Alpha, ProResRowWrite Mode>
void store4444(uint8_t* dst, const int16_t* src, int32_t dstRowBytes, int32_t rows, const uint8_t* alpha,
               int32_t alphaRowBytes, int32_t) {
  using G = Geometry<H, V, Is444>;
  alignas(16) uint8_t row[4 * 16];
  // A macroblock has 16 >> V rows; beyond that the lower blocks would be read again.
  for (int32_t y = 0; y < rows; ++y) {
    // With H = 1 and V = 2, output pixel (3, 2) takes the alpha at column 6 of row 8. The byte is
    // copied unscaled, so the alpha plane must already be in the scale of the format.
    const uint8_t* alphaRow = Alpha ? alpha + int64_t(y << V) * alphaRowBytes : nullptr;
    for (int32_t x = 0; x < G::kWidth; ++x) {
      const int32_t cb = G::cbAt(x, y);
      Format::put(row + 4 * x, Format::luma(src[G::lumaAt(x, y)]), Format::chroma(src[cb]),
                  Format::chroma(src[cb + G::kBlock]), Alpha ? alphaRow[x << H] : Format::kOpaque);
    }
    writeRow<Mode>(dst + int64_t(y) * dstRowBytes, row, 4 * G::kWidth);
  }
}

template <class Format, int32_t H, int32_t V, bool Is444, bool Alpha>
constexpr ProResKernelPair pairOf() {
  // The branch not taken is never instantiated, which matters because Format2vuy has neither put
  // nor kOpaque.
  if constexpr (Format::kBytes == 2)
    return {store2vuy<H, V, Is444, ProResRowWrite::kPlain>, store2vuy<H, V, Is444, ProResRowWrite::kPlainAligned>};
  else
    return {store4444<Format, H, V, Is444, Alpha, ProResRowWrite::kPlain>,
            store4444<Format, H, V, Is444, Alpha, ProResRowWrite::kPlainAligned>};
}

// The shift pairs the decode modes produce, in one table per format family.
template <class Format, bool Is444, bool Alpha>
ProResKernelPair reducedPair(int32_t hshift, int32_t vshift) {
  // The key is unique only while vshift is 0 to 3: shifts (0, 4) would give 4, the key of (1, 0).
  // Key 6 stands for (1, 2). Shifts are template arguments, so a new pair needs a case of its own.
  switch (hshift * 4 + vshift) {
    case 0: return pairOf<Format, 0, 0, Is444, Alpha>();
    case 1: return pairOf<Format, 0, 1, Is444, Alpha>();
    case 4: return pairOf<Format, 1, 0, Is444, Alpha>();
    case 5: return pairOf<Format, 1, 1, Is444, Alpha>();
    case 6: return pairOf<Format, 1, 2, Is444, Alpha>();
    case 9: return pairOf<Format, 2, 1, Is444, Alpha>();
    case 10: return pairOf<Format, 2, 2, Is444, Alpha>();
    case 11: return pairOf<Format, 2, 3, Is444, Alpha>();
    case 14: return pairOf<Format, 3, 2, Is444, Alpha>();
    case 15: return pairOf<Format, 3, 3, Is444, Alpha>();
    default: return {nullptr, nullptr};
  }
}

// Turns the run-time flag into a template argument. Without decoded alpha the kernel never touches
// its alpha pointer and writes kOpaque.
template <class Format, bool Is444>
ProResKernelPair byAlpha(int32_t hshift, int32_t vshift, bool alphaDecoded) {
  return alphaDecoded ? reducedPair<Format, Is444, true>(hshift, vshift)
                      : reducedPair<Format, Is444, false>(hshift, vshift);
}

template <bool Is444>
ProResKernelPair byFormat(uint32_t pixelFormat, int32_t hshift, int32_t vshift, bool alphaDecoded) {
  using namespace ProResFormat;
  switch (pixelFormat) {
    case k2vuy:
      // This format has no alpha byte, so alphaDecoded is ignored.
      return reducedPair<Format2vuy, Is444, false>(hshift, vshift);
    case kR408:
      return byAlpha<FormatR408, Is444>(hshift, vshift, alphaDecoded);
    case kY408:
      return byAlpha<FormatY408, Is444>(hshift, vshift, alphaDecoded);
    case kV408:
      // 'v408' is written at full size only.
      if (hshift != 0 || vshift != 0) return {nullptr, nullptr};
      return byAlpha<FormatV408, Is444>(0, 0, alphaDecoded);
    default:
      return {nullptr, nullptr};
  }
}

}  // namespace

ProResKernelPair proResSelectYcbcr8Pair(uint32_t pixelFormat, int32_t chromaFormat, int32_t hshift, int32_t vshift,
                                        bool alphaDecoded) {
  // Format 2 selects the 4:2:2 block layout and 3 the 4:4:4 one.
  if (chromaFormat == 2) return byFormat<false>(pixelFormat, hshift, vshift, alphaDecoded);
  if (chromaFormat == 3) return byFormat<true>(pixelFormat, hshift, vshift, alphaDecoded);
  return {nullptr, nullptr};
}
