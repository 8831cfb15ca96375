/*
 * Converts 16 x 16 source pixels into the sample blocks the encoder works on: 8 blocks of 64 for
 * 4:2:2, 12 for 4:4:4. Each pixel layout is a small struct that yields one pixel as centred
 * Y'CbCr, and the templates combine a layout with a chroma format into one routine.
 * proResSelectMacroblockReader picks the routine, and proResInitMacroblockReader stores it with
 * its matrix and optional lookup table. Full macroblocks are read in place, while those cut off by
 * the picture's edge are first padded in a local area.
 */
#include "prores/ProResMacroblockReader.h"

#include <cstring>

#include "prores/ProResPixelFormat.h"
#include "prores/ProResRgbConversion.h"
#include "prores/ProResSampleBytes.h"

namespace {

// Samples are on a 12-bit scale with 2048 subtracted, so neutral chroma is 0, 8-bit luma code 16
// is -1792 and code 235 is 1712.
struct Ycc {
  int32_t y, cb, cr;
};

inline int32_t sat16(int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }
inline int32_t code8(uint32_t v) { return (int32_t(v) - 128) * 16; }
// Subtracting 32760 rather than 32768 adds half a step before the shift. The limit of 65527 keeps
// the top at 32767 >> 4 = 2047; without it 65535 would give 2048.
inline int32_t code16(uint32_t v) { return (int32_t(v < 65527 ? v : 65527) - 32760) >> 4; }

// Single-precision RGB to Y'CbCr weights for an input whose largest code is M.
struct RgbWeights {
  float y[3], cb[3], cr[3];  // for R, G, B
};

// The luma weights add up to 3504 / M, so white gives 3504, and 1712 once fromRgb subtracts 1792,
// the same as 8-bit code 235. The weights in cb and in cr add up to zero, so greys have neutral
// chroma.
RgbWeights makeRgbWeights(int32_t matrix, double m) {
  double kr, kb;
  proResLumaWeights(matrix, &kr, &kb);
  const double kg = 1 - kr - kb;
  return {{float(kr * 3504 / m), float(kg * 3504 / m), float(kb * 3504 / m)},
          {float(-kr / (1 - kb) * 1792 / m), float(-kg / (1 - kb) * 1792 / m), float(1792 / m)},
          {float(1792 / m), float(-kg / (1 - kr) * 1792 / m), float(-kb / (1 - kr) * 1792 / m)}};
}

const RgbWeights& rgbWeights(int32_t matrix, bool tenBit) {
  // Built once, on the first call; C++ makes that initialisation safe when several workers arrive
  // together.
  static const RgbWeights table[3][2] = {
      {makeRgbWeights(1, 255), makeRgbWeights(1, 1023)},
      {makeRgbWeights(6, 255), makeRgbWeights(6, 1023)},
      {makeRgbWeights(9, 255), makeRgbWeights(9, 1023)}};
  // Codes other than 1 and 9 use the row for 6, matching the last branch of proResLumaWeights.
  const int row = matrix == 1 ? 0 : (matrix == 9 ? 2 : 1);
  return table[row][tenBit ? 1 : 0];
}

// The grouping is part of the result: float addition is not associative, so another order could
// change the last bit and with it a rounded sample.
inline float term(const float* w, float r, float g, float b) { return w[2] * b + (w[1] * g + w[0] * r); }

struct Context {
  const RgbWeights* weights;
  const float* table;
};

Ycc fromRgb(float r, float g, float b, const Context& c) {
  // The codes index the table directly, so it needs an entry for every code the layout can
  // deliver: 256 for kArgb, 1024 for the 10-bit words and 65536 for kB64a. Its values must be on
  // the scale of the weights, up to 255 or 1023.
  if (c.table != nullptr) {
    r = c.table[int32_t(r)];
    g = c.table[int32_t(g)];
    b = c.table[int32_t(b)];
  }
  // Only luma has an offset: black gives 0 - 1792, the same as 8-bit code 16.
  return {sat16(proResRoundSat16(term(c.weights->y, r, g, b)) - 1792), proResRoundSat16(term(c.weights->cb, r, g, b)),
          proResRoundSat16(term(c.weights->cr, r, g, b))};
}

// Each layout: bytes per pixel (per half pair for the paired ones) and the
// samples of pixel x of a row.
struct Layout2vuy {
  // Pairs of pixels share four bytes in the order Cb, Y, Cr, Y. Pixel 3 takes its luma from byte 3
  // of the second group and its chroma from bytes 0 and 2.
  static constexpr int kBytes = 2, kPaired = 1, kRgb = 0, kTenBit = 0;
  static Ycc pixel(const uint8_t* row, int x, const Context&) {
    const uint8_t* p = row + 4 * (x >> 1);
    return {code8(p[1 + 2 * (x & 1)]), code8(p[0]), code8(p[2])};
  }
};
struct LayoutYuvs {
  static constexpr int kBytes = 2, kPaired = 1, kRgb = 0, kTenBit = 0;
  static Ycc pixel(const uint8_t* row, int x, const Context&) {
    // The same pairs as the layout above, with luma in the even bytes.
    const uint8_t* p = row + 4 * (x >> 1);
    return {code8(p[2 * (x & 1)]), code8(p[1]), code8(p[3])};
  }
};
struct LayoutV216 {
  static constexpr int kBytes = 4, kPaired = 1, kRgb = 0, kTenBit = 0;
  static Ycc pixel(const uint8_t* row, int x, const Context&) {
    const uint8_t* p = row + 8 * (x >> 1);
    return {code16(proResLittle16(p + 2 + 4 * (x & 1))), code16(proResLittle16(p)), code16(proResLittle16(p + 4))};
  }
};
struct LayoutY408 {
  static constexpr int kBytes = 4, kPaired = 0, kRgb = 0, kTenBit = 0;
  static Ycc pixel(const uint8_t* row, int x, const Context&) {
    const uint8_t* p = row + 4 * x;
    // Byte 0 holds no colour sample and is not read here.
    return {code8(p[1]), code8(p[2]), code8(p[3])};
  }
};
struct LayoutR408 {
  static constexpr int kBytes = 4, kPaired = 0, kRgb = 0, kTenBit = 0;
  static Ycc pixel(const uint8_t* row, int x, const Context&) {
    const uint8_t* p = row + 4 * x;
    // Luma in this layout starts at 0 instead of 16: code 0 gives -1792 and code 219 gives 1712.
    // The limit of 239 keeps the result at or below 2032.
    return {(int32_t(p[1] < 239 ? p[1] : 239) - 112) * 16, code8(p[2]), code8(p[3])};
  }
};
struct LayoutV408 {
  static constexpr int kBytes = 4, kPaired = 0, kRgb = 0, kTenBit = 0;
  static Ycc pixel(const uint8_t* row, int x, const Context&) {
    const uint8_t* p = row + 4 * x;
    return {code8(p[1]), code8(p[0]), code8(p[2])};
  }
};
struct LayoutY416 {
  static constexpr int kBytes = 8, kPaired = 0, kRgb = 0, kTenBit = 0;
  static Ycc pixel(const uint8_t* row, int x, const Context&) {
    const uint8_t* p = row + 8 * x;
    return {code16(proResLittle16(p + 2)), code16(proResLittle16(p + 4)), code16(proResLittle16(p + 6))};
  }
};
struct LayoutR4fl {
  // kRgb is 1 although the samples are Y'CbCr, because readMacroblock uses this flag to set up
  // float rounding, which sample() depends on.
  static constexpr int kBytes = 16, kPaired = 0, kRgb = 1, kTenBit = 0;
  static int32_t sample(const uint8_t* p, int32_t offset) {
    float v;
    std::memcpy(&v, p, sizeof v);
    // Luma 219 / 255 gives 3504 - 1792 = 1712, and chroma 128 / 255 gives 2048 - 2048 = 0. Luma
    // 1.0 would give 2288 and is limited to 2032, the top of the 8-bit range.
    const int32_t s = sat16(proResRoundSat16(v * 4080.0f) - offset);
    return s < -2048 ? -2048 : (s > 2032 ? 2032 : s);
  }
  static Ycc pixel(const uint8_t* row, int x, const Context&) {
    const uint8_t* p = row + 16 * x;
    return {sample(p + 4, 1792), sample(p + 8, 2048), sample(p + 12, 2048)};
  }
};
struct LayoutArgb {
  static constexpr int kBytes = 4, kPaired = 0, kRgb = 1, kTenBit = 0;
  static Ycc pixel(const uint8_t* row, int x, const Context& c) {
    const uint8_t* p = row + 4 * x;
    return fromRgb(p[1], p[2], p[3], c);
  }
};
struct LayoutB64a {
  static constexpr int kBytes = 8, kPaired = 0, kRgb = 1, kTenBit = 1;
  static Ycc pixel(const uint8_t* row, int x, const Context& c) {
    const uint8_t* p = row + 8 * x;
    // Without a table the 16-bit codes are cut to 10 bits to suit the weights for 1023: 65535 >> 6
    // = 1023. With a table all 16 bits serve as the index.
    const int shift = c.table != nullptr ? 0 : 6;
    return fromRgb(float(proResBig16(p + 2) >> shift), float(proResBig16(p + 4) >> shift), float(proResBig16(p + 6) >> shift), c);
  }
};
// Three 10-bit samples in a 32-bit word, red highest. Shift is the number of unused low bits, and
// Read sets the byte order.
template <uint32_t (*Read)(const uint8_t*), int Shift>
struct LayoutTenBit {
  static constexpr int kBytes = 4, kPaired = 0, kRgb = 1, kTenBit = 1;
  static Ycc pixel(const uint8_t* row, int x, const Context& c) {
    const uint32_t w = Read(row + 4 * x);
    return fromRgb(float((w >> (20 + Shift)) & 1023), float((w >> (10 + Shift)) & 1023), float((w >> Shift) & 1023), c);
  }
};
using LayoutR10k = LayoutTenBit<proResBig32, 2>;
using LayoutR210 = LayoutTenBit<proResBig32, 0>;
using LayoutN302 = LayoutTenBit<proResLittle32, 2>;

template <class Layout, int Chroma>
void convertMacroblock(const uint8_t* src, int16_t* blocks, int32_t rowBytes, const Context& context) {
  for (int y = 0; y < 16; ++y) {
    const uint8_t* row = src + int64_t(y) * rowBytes;
    const int inRow = (y & 7) * 8;
    for (int x = 0; x < 16; ++x) {
      const Ycc p = Layout::pixel(row, x, context);
      // Luma fills blocks 0 to 3, left to right and then top to bottom. Pixel x = 3, y = 9 goes to
      // block 2, position 8 + 3 = 11.
      blocks[64 * (2 * (y >> 3) + (x >> 3)) + inRow + (x & 7)] = int16_t(p.y);
      if (Chroma == 2) {
        // Chroma is taken from the even pixel alone, with no averaging across the pair; any
        // filtering has to happen before this point.
        if (x & 1) continue;
        const int cb = 4 + 2 * (y >> 3);
        // Cb goes to blocks 4 and 6 and Cr to 5 and 7, the upper half first.
        blocks[64 * cb + inRow + (x >> 1)] = int16_t(p.cb);
        blocks[64 * (cb + 1) + inRow + (x >> 1)] = int16_t(p.cr);
      } else {
        // Here the chroma blocks run down the left column before the right one, unlike luma: Cb
        // takes 4 and 6 on the left, 8 and 10 on the right, each followed by its Cr block.
        const int cb = 4 + 2 * (2 * (x >> 3) + (y >> 3));
        blocks[64 * cb + inRow + (x & 7)] = int16_t(p.cb);
        blocks[64 * (cb + 1) + inRow + (x & 7)] = int16_t(p.cr);
      }
    }
  }
}

// Copies the rows x columns pixels into a full 16 x 16 area, repeating the
// last pixel (the last whole pair, or a lone half pair) and the last row.
template <class Layout>
void padMacroblock(const uint8_t* src, uint8_t* area, int32_t rows, int32_t columns, int32_t rowBytes) {
  // Expects 1 to 16 rows and columns; with none there would be no last row or pixel to repeat.
  constexpr int32_t pitch = 16 * Layout::kBytes;
  const int32_t copied = columns * Layout::kBytes;
  // Repeating a whole pair keeps Cb and Cr in their places: 6 columns of k2vuy copy 12 bytes, and
  // bytes 8 to 11 are then repeated up to byte 31.
  const int32_t unit = (Layout::kPaired && columns % 2 == 0) ? 2 * Layout::kBytes : Layout::kBytes;
  for (int32_t r = 0; r < 16; ++r) {
    uint8_t* out = area + r * pitch;
    if (r >= rows) {
      // Row rows - 1 has already been widened to the full pitch, because the loop runs downwards
      // from row 0.
      std::memcpy(out, area + (rows - 1) * pitch, pitch);
      continue;
    }
    std::memcpy(out, src + int64_t(r) * rowBytes, size_t(copied));
    for (int32_t at = copied; at < pitch; at += unit) std::memcpy(out + at, out + copied - unit, size_t(unit));
  }
}

template <class Layout, int Chroma>
void readMacroblock(const uint8_t* src, int16_t* blocks, int32_t rows, int32_t columns, int32_t rowBytes,
                    int32_t matrix, const float* lookupTable) {
  const Context context{&rgbWeights(matrix, Layout::kTenBit), lookupTable};
  if (rows == 16 && columns == 16) {
    // Layouts with kRgb 0 use integer arithmetic only, so they skip the rounding scope; for the
    // others it covers the whole macroblock.
    if (Layout::kRgb) {
      ProResRoundingScope nearest;
      convertMacroblock<Layout, Chroma>(src, blocks, rowBytes, context);
    } else {
      convertMacroblock<Layout, Chroma>(src, blocks, rowBytes, context);
    }
    return;
  }
  // Sized for the widest layout, 16 bytes per pixel; narrower ones use only the front with their
  // own pitch.
  alignas(16) uint8_t area[16 * 16 * 16];
  padMacroblock<Layout>(src, area, rows, columns, rowBytes);
  ProResRoundingScope nearest;
  convertMacroblock<Layout, Chroma>(area, blocks, 16 * Layout::kBytes, context);
}

}  // namespace

void proResLumaWeights(int32_t matrix, double* kr, double* kb) {
  if (matrix == 1) {
    *kr = 0.2126;
    *kb = 0.0722;
  } else if (matrix == 9) {
    *kr = 0.2627;
    *kb = 0.0593;
  } else {
    *kr = 0.299;
    *kb = 0.114;
  }
}

// Null means that the pair is not supported, and the encoder's parameter check relies on that
// answer.
ProResMacroblockRoutine proResSelectMacroblockReader(uint32_t readerFormat, int32_t chromaFormat) {
  using namespace ProResFormat;
  if (chromaFormat == 2) {
    switch (readerFormat) {
      case k2vuy: return readMacroblock<Layout2vuy, 2>;
      case kYuvs: return readMacroblock<LayoutYuvs, 2>;
      case kV216: return readMacroblock<LayoutV216, 2>;
      case kY408: return readMacroblock<LayoutY408, 2>;
      case kR408: return readMacroblock<LayoutR408, 2>;
      case kV408: return readMacroblock<LayoutV408, 2>;
      case kY416: return readMacroblock<LayoutY416, 2>;
      case kR4fl: return readMacroblock<LayoutR4fl, 2>;
      case kArgb: return readMacroblock<LayoutArgb, 2>;
      case kB64a: return readMacroblock<LayoutB64a, 2>;
      default: return nullptr;
    }
  }
  // The paired layouts are missing here because they carry one chroma sample for two pixels. The
  // 10-bit RGB words, in turn, are offered for 4:4:4 only.
  if (chromaFormat == 3) {
    switch (readerFormat) {
      case kY408: return readMacroblock<LayoutY408, 3>;
      case kR408: return readMacroblock<LayoutR408, 3>;
      case kV408: return readMacroblock<LayoutV408, 3>;
      case kY416: return readMacroblock<LayoutY416, 3>;
      case kR4fl: return readMacroblock<LayoutR4fl, 3>;
      case kArgb: return readMacroblock<LayoutArgb, 3>;
      case kB64a: return readMacroblock<LayoutB64a, 3>;
      case kR10k: return readMacroblock<LayoutR10k, 3>;
      case kR210: return readMacroblock<LayoutR210, 3>;
      case kN302: return readMacroblock<LayoutN302, 3>;
      default: return nullptr;
    }
  }
  return nullptr;
}

void proResInitMacroblockReader(ProResMacroblockReader* reader, uint32_t readerFormat, int32_t chromaFormat,
                                int32_t matrix, const float* lookupTable) {
  // The routine is null for an unsupported pair, so the format has to be checked before it is
  // called. The lookup table is kept by pointer and must outlive the reader's use.
  reader->routine = proResSelectMacroblockReader(readerFormat, chromaFormat);
  reader->matrix = matrix;
  reader->lookupTable = lookupTable;
}
